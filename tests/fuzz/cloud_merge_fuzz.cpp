// Fuzz target: the cloud records merged at start and on resume. The input is the text of one
// record (a set's cloud table: a JSON object from entry key to the entry's JSON text); it is
// handed to the data manager as the record of every data set, with the cloud copy forced when
// the input's length is odd. The manager loads with it, refreshes the server-side set from it
// and saves; nothing may crash and every file it wrote must read back as its set.
#include "fuzz_support.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool quiet = (fuzz::QuietLog(), true);
  (void)quiet;
  fuzz::EmptyScratchFolder();
  const std::string record(fuzz::AsText(data, size));
  fuzz::DataRun run;
  User::Data::CloudSaveData cloud;
  for (const std::string& key : run.Keys()) cloud[key] = record;
  run.manager->Load(false, {}, &cloud, false, size % 2 == 1);
  run.manager->RefreshCloudSaveData(&cloud);
  run.manager->Save();
  fuzz::CheckSavedFilesReadBack(run);
  return 0;
}
