// Fuzz target: a save file read at start. The input is the plain text of a save; it is scrambled
// the way the game scrambles its files (input that is not valid UTF-8 goes to the file as it is)
// and written as the main file of every data set. Then the game's data manager loads all of them,
// grants what the server-side set queues and saves; whatever it read, nothing may crash, and
// every file it wrote must read back as its set and write the same text again.
#include "fuzz_support.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool quiet = (fuzz::QuietLog(), true);
  (void)quiet;
  fuzz::EmptyScratchFolder();
  const std::string bytes = fuzz::SaveFileBytes(fuzz::AsText(data, size));
  fuzz::DataRun run;
  for (const std::string& key : run.Keys()) {
    if (!key.empty()) fuzz::WriteBytes(fuzz::ScratchFolder() / ("velk_" + key + ".json"), bytes);
  }
  run.manager->Load();
  run.manager->Save();
  fuzz::CheckSavedFilesReadBack(run);
  return 0;
}
