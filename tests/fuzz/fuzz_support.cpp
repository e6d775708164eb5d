/*
 * Gives the fuzz targets a throwaway folder, a data manager working in it, and a check that the
 * save files there survive being read and written again. A target empties the folder, runs game
 * code on its input and hands a DataRun to the check, which derives the file names from Keys(). A
 * broken round trip ends in Fail(), which aborts the process.
 */
#include "fuzz_support.hpp"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <system_error>

#include "engine/log.hpp"
#include "persistence/encryptor_decryptor.hpp"

namespace fuzz {

namespace fs = std::filesystem;

void QuietLog() {
  engine::SetLogSink([](const engine::LogLine&) {});
}

namespace {

struct Scratch {
  Scratch() {
    std::random_device device;
    // The process id and a random number keep fuzz processes running side by side out of each
    // other's folder.
    path = fs::temp_directory_path() /
           ("studio-fuzz-" + std::to_string(::getpid()) + "-" + std::to_string(device()));
    fs::create_directories(path);
  }
  ~Scratch() {
    std::error_code ignored;
    fs::remove_all(path, ignored);
  }
  fs::path path;
};

}  // namespace

const fs::path& ScratchFolder() {
  // Built on the first call and destroyed at normal exit; an abort skips the destructor, so the
  // files behind a finding stay on disk.
  static const Scratch scratch;
  return scratch.path;
}

void EmptyScratchFolder() {
  std::error_code ignored;
  // Deletes only the contents, because the folder itself is created just once per process.
  for (const auto& entry : fs::directory_iterator(ScratchFolder(), ignored))
    fs::remove_all(entry.path(), ignored);
}

void WriteBytes(const fs::path& file, std::string_view bytes) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string SaveFileBytes(std::string_view plain) {
  try {
    return SimpleXOREncryption::EncryptorDecryptor::EncryptDecrypt(plain);
  } catch (const SimpleXOREncryption::InvalidTextError&) {
    return std::string(plain);
  }
}

void Fail(const std::string& what) {
  std::fprintf(stderr, "fuzz finding: %s\n", what.c_str());
  std::fflush(stderr);
  std::abort();
}

}  // namespace fuzz

#include <nlohmann/json.hpp>

#include "core/game_event.hpp"
#include "persistence/loader.hpp"
#include "persistence/persistence_assets.hpp"

namespace fuzz {

DataRun::DataRun() : clock(engine::MakeUtc(2026, 3, 14, 9, 26, 53)) {
  // Types are registered before the content that uses them is loaded, and Finish() resolves the
  // references before the manager is fetched.
  registry.RegisterType<GameEvent>();
  registry.RegisterType<GameEventData>();
  User::Data::RegisterPersistenceAssets(registry);
  registry.LoadDirectory(engine::DefaultContentDir() / "persistence");
  registry.Finish();
  manager = &registry.Get<User::Data::UserDataManager>("UserDataManager");
  manager->Configure(ScratchFolder(), clock);
}

// The order is a contract: CheckSavedFilesReadBack picks the set type by position. With two
// worlds, index 0 is the persistent set, 1 and 2 are worlds and 3 is the server-side set; null
// worlds are left out without disturbing this.
std::vector<std::string> DataRun::Keys() const {
  std::vector<std::string> keys{manager->_persistent_container->data.key};
  for (const auto* world : manager->_data_world_containers)
    if (world != nullptr) keys.push_back(world->data.key);
  keys.push_back(manager->_server_side_container->data.key);
  return keys;
}

namespace {

// Works on its own copy and erases "name" only from objects one level down, so names elsewhere
// still count.
nlohmann::json WithoutNames(nlohmann::json set) {
  for (auto& [member, value] : set.items())
    if (value.is_object()) value.erase("name");
  return set;
}

template <class Set>
void CheckReadsBack(const fs::path& file) {
  // A set or backup that was not written is no finding.
  if (!fs::exists(file)) return;
  std::ifstream in(file, std::ios::binary);
  const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  const User::Data::JSONLoader loader;
  const std::optional<Set> read = loader.LoadDataFromString<Set>(bytes, true);
  if (!read) Fail("the game wrote " + file.string() + " and cannot read it back");
  // A container's name comes from the designer's template, not from the file; everything else
  // must survive the trip.
  const std::string plain = SimpleXOREncryption::EncryptorDecryptor::EncryptDecrypt(bytes);
  const std::string again = User::Data::JSONLoader::ToJson(*read);
  // Comparing parsed JSON keeps spacing and member order from counting as changes.
  if (WithoutNames(nlohmann::json::parse(again)) != WithoutNames(nlohmann::json::parse(plain))) {
    Fail("reading " + file.string() + " back and writing it again changes it:\n" + plain +
         "\n---\n" + again);
  }
}

}  // namespace

void CheckSavedFilesReadBack(const DataRun& run) {
  const fs::path& folder = ScratchFolder();
  const auto keys = run.Keys();
  for (std::size_t i = 0; i < keys.size(); ++i) {
    if (keys[i].empty()) continue;
    const fs::path file = folder / ("velk_" + keys[i] + ".json");
    const fs::path backup = folder / ("velk_" + keys[i] + "_backup.json");
    if (i == 0) {
      CheckReadsBack<User::Data::UserDataPersistent>(file);
      CheckReadsBack<User::Data::UserDataPersistent>(backup);
    } else if (i + 1 == keys.size()) {
      CheckReadsBack<User::Data::UserDataServerSide>(file);
      CheckReadsBack<User::Data::UserDataServerSide>(backup);
    } else {
      CheckReadsBack<User::Data::UserDataWorld>(file);
      CheckReadsBack<User::Data::UserDataWorld>(backup);
    }
  }
}

}  // namespace fuzz
