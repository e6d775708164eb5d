/*
 * Runs the save-data manager against real files in a test folder and checks what it reads, writes,
 * merges and sends. Start plays one launch: it loads the content, points the manager at the folder
 * and the host's clock, attaches a recorder to its cloud channel and, unless told not to, loads. A
 * second Start in the same test plays the next launch, so progress passes between runs through the
 * files or a cloud record handed in. Results are read from the manager, the decrypted files and
 * the log.
 */
#include "persistence/user_data_manager.hpp"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/game_event.hpp"
#include "engine/asset.hpp"
#include "persistence/encryptor_decryptor.hpp"
#include "persistence/persistence_assets.hpp"
#include "support/fixtures.hpp"

namespace {

namespace fs = std::filesystem;
using namespace User::Data;

// One run of the game: fresh assets from the content folder, files in the test's data folder.
struct GameRun {
  engine::AssetRegistry registry;
  // Points at the asset fetched from the registry above, so it must not be used once the run is
  // gone.
  UserDataManager* manager = nullptr;
  // Scene objects listening to this run's channels; switched off before the channels go.
  std::vector<engine::SceneObject*> listeners;

  // A destructor's body runs before the members are destroyed, so the listeners are switched off
  // while the registry still exists. The objects themselves come from the host, not from this run.
  ~GameRun() {
    for (engine::SceneObject* object : listeners) object->SetActive(false);
  }
};

class UserDataManagerTest : public testing_support::HostTest {
 protected:
  // Pass load = false to change the manager before its first Load, for example to swap the file
  // writer or add a waiter. A null cloud means that the launch has no cloud records to merge.
  std::unique_ptr<GameRun> Start(const CloudSaveData* cloud = nullptr, bool load = true) {
    auto run = std::make_unique<GameRun>();
    run->registry.RegisterType<GameEvent>();
    run->registry.RegisterType<GameEventData>();
    RegisterPersistenceAssets(run->registry);
    run->registry.LoadDirectory(engine::DefaultContentDir() / "persistence");
    run->registry.Finish();
    run->manager = &run->registry.Get<UserDataManager>("UserDataManager");
    run->manager->Configure(data_dir(), host().clock());
    // Listening starts before Load, so a record sent while loading would be kept as well. The
    // first test relies on this when it expects exactly three records after one start and one
    // save.
    Hear(*run);
    if (load) run->manager->Load(false, {}, cloud, false, false);
    return run;
  }

  // Records every cloud record the manager sends.
  void Hear(GameRun& run) {
    engine::SceneObject& object = host().CreateObject("backend");
    object.SetActive(false);  // registers with the channel when switched on below
    GameEventData::CreateComponent(object, run.manager->_send_cloud_save_data,
                                   [this](const engine::Box& payload) {
                                     // A payload of another type gives null here. It is stored as
                                     // an empty record, so the event still counts and the key
                                     // checks fail on it.
                                     const auto* record = payload.As<CloudSaveRecord>();
                                     sent_.push_back(record ? *record : CloudSaveRecord{});
                                   });
    object.SetActive(true);
    run.listeners.push_back(&object);
  }

  fs::path File(const std::string& name) const { return data_dir() / name; }
  // The same call encrypts and decrypts. A file that cannot be opened gives no bytes here instead
  // of an error.
  static std::string Plain(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    return SimpleXOREncryption::EncryptorDecryptor::EncryptDecrypt(bytes);
  }
  // Reads the number from disk, not from the manager, so it shows what was really written. Text
  // that does not parse, or a missing number, throws and fails the test.
  static int Version(const fs::path& path) {
    return nlohmann::json::parse(Plain(path))["Save_Version"]["Value"].get<int>();
  }

  // Belongs to the fixture, not to a run, so records of several runs in one test add up in the
  // order they were sent.
  std::vector<CloudSaveRecord> sent_;
};

TEST_F(UserDataManagerTest, FirstStartWritesWorldsAndASaveWritesAndSendsEverySet) {
  auto run = Start();
  UserDataManager& manager = *run->manager;
  EXPECT_TRUE(manager.is_user_data_loaded());
  // No save has happened yet: the start itself creates the world files and their backups.
  EXPECT_TRUE(fs::exists(File("velk_world_1.json")));
  EXPECT_TRUE(fs::exists(File("velk_world_2_backup.json")));
  EXPECT_EQ(manager.world().key, "world_1");
  EXPECT_EQ(manager.world().doubles.Get("coins_default", 0), 500) << "designer defaults";
  EXPECT_TRUE(manager.world().is_loaded());

  manager.world().doubles.Set("coins", 1234.5);
  manager.Save();
  // Three records, although there are four sets: the inactive world 2 is not sent.
  ASSERT_EQ(sent_.size(), 3u);
  EXPECT_EQ(sent_[0].first, "data_persistent");
  EXPECT_EQ(sent_[1].first, "data_server_side");
  EXPECT_EQ(sent_[2].first, "world_1");
  // A record's second part is JSON text whose values are JSON text again. The doubles are
  // therefore a string inside the parsed table, which is why the coins are looked for as a
  // substring.
  const auto table = nlohmann::json::parse(sent_[2].second);
  EXPECT_EQ(
      table["world_1_doubles"].get<std::string>().find("\"coins\":1234.5") != std::string::npos,
      true);
  // World positions are kept in the local file and left out of the cloud record.
  EXPECT_FALSE(table.contains("world_1_world_positions"));
  for (const char* name :
       {"velk_data_persistent", "velk_data_server_side", "velk_world_1", "velk_world_2"}) {
    SCOPED_TRACE(name);
    EXPECT_TRUE(fs::exists(File(std::string(name) + ".json")));
    EXPECT_TRUE(fs::exists(File(std::string(name) + "_backup.json")));
    EXPECT_FALSE(nlohmann::json::accept(Plain(File(std::string(name) + ".json")) + "x"));
  }
  // The world started at version 0 and the one save raised it to 1.
  EXPECT_EQ(Version(File("velk_world_1.json")), 1);
}

TEST_F(UserDataManagerTest, ASecondRunResumesAndRaisesEachSavedSetsVersion) {
  {
    // The inner block ends the first run before the second starts, so the values below can have
    // come only from the files.
    auto first = Start();
    first->manager->world().doubles.Set("coins", 77);
    first->manager->persistent().ints.Set("tutorial_state", 3);
    first->manager->Save();
  }
  auto second = Start();
  EXPECT_EQ(second->manager->world().doubles.Get("coins", 0), 77);
  EXPECT_EQ(second->manager->persistent().ints.Get("tutorial_state", 0), 3);
  second->manager->Save();
  // The first run's save took these sets from 0 to 1, and this one takes them from 1 to 2. World 2
  // keeps the 0 it was created with.
  EXPECT_EQ(Version(File("velk_data_persistent.json")), 2);
  EXPECT_EQ(Version(File("velk_data_server_side.json")), 2);
  EXPECT_EQ(Version(File("velk_world_1.json")), 2);
  EXPECT_EQ(Version(File("velk_world_2.json")), 0) << "inactive worlds are not saved";
}

// A start reads every save file once and writes only the files that no longer hold what was
// loaded; the first save then writes each saved set once, one version higher.
TEST_F(UserDataManagerTest, AStartReadsEachFileOnceAndWritesOnlyWhatLoadingChanged) {
  const std::array<std::string, 4> files = {"velk_data_persistent.json",
                                            "velk_data_server_side.json", "velk_world_1.json",
                                            "velk_world_2.json"};
  using Counts = std::array<int, 4>;  // in the order of `files`
  // Takes the log as the record of file access. The full path ends in the main file's name, so a
  // backup such as velk_world_1_backup.json is not counted.
  const auto count = [&](const char* what) {
    Counts counts{};
    for (std::size_t i = 0; i < files.size(); ++i)
      counts[i] = log().Count(std::string("[JSONLoader] ") + what + " " + File(files[i]).string());
    return counts;
  };
  // The log grows through the whole test, so a step is measured by subtracting the counts taken
  // before it.
  const auto since = [](Counts now, const Counts& before) {
    for (std::size_t i = 0; i < now.size(); ++i) now[i] -= before[i];
    return now;
  };
  // Version 7 beats the version 1 that the first run saves, so this record replaces the world's
  // coins. The world file is then out of date, which accounts for its one write.
  const CloudSaveData newer_world_1{
      {"world_1", R"({"world_1_Save Version":"7","world_1_doubles":"{\"coins\":4000.0}"})"}};
  struct Case {
    const char* what;
    std::function<void(UserDataManager&)> first_run;  // none: a first start
    std::function<void()> then;                       // done to the files before the start
    const CloudSaveData* cloud;
    Counts reads, writes;
  };
  // An empty lambda differs from nullptr: it still makes a first run that saves, while nullptr
  // leaves the folder empty. Without files there is nothing to read, and the start writes just the
  // two worlds.
  const Case cases[] = {
      {"a first start", nullptr, nullptr, nullptr, {0, 0, 0, 0}, {0, 0, 1, 1}},
      {"an ordinary start", [](UserDataManager&) {}, nullptr, nullptr, {1, 1, 1, 1}, {0, 0, 0, 0}},
      {"queued gems",
       [](UserDataManager& manager) {
         // One queue is meant for a world that is not active, the other for the persistent set, so
         // one start has to make both kinds of grant. World 1 gets nothing and is not written.
         manager.server_side().doubles.Set("world_2_prestige_gems_to_grant", 10);
         manager.server_side().doubles.Set("boost_gems_to_grant", 4);
       },
       nullptr,
       nullptr,
       {1, 1, 1, 1},
       {2, 1, 0, 2}},  // the gems with their receipts, the zeroed queue, the sets without receipts
      {"a newer cloud record",
       [](UserDataManager&) {},
       nullptr,
       &newer_world_1,
       {1, 1, 1, 1},
       {0, 0, 1, 0}},
      {"a damaged world file",
       [](UserDataManager&) {},
       [&] { std::ofstream(File("velk_world_1.json"), std::ios::trunc) << "{\"bro"; },
       nullptr,
       {1, 1, 1, 1},
       {0, 0, 1, 0}},
      {"a day later",
       [](UserDataManager&) {},
       [&] { clock().Advance(std::chrono::hours(25)); },
       nullptr,
       {1, 1, 1, 1},
       {0, 0, 1, 1}},  // their backups are due
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The cases share one folder, so it is emptied for each. The log and the clock are not reset;
    // the case that moves the clock comes last.
    for (const auto& entry : fs::directory_iterator(data_dir())) fs::remove_all(entry.path());
    if (c.first_run) {
      auto first = Start();
      c.first_run(*first->manager);
      first->manager->Save();
    }
    if (c.then) c.then();
    // Counted after the first run and the change to the files, so that only the start under test
    // is measured.
    const Counts reads = count("Load from"), writes = count("Save to");
    auto run = Start(c.cloud);
    EXPECT_EQ(since(count("Load from"), reads), c.reads);
    EXPECT_EQ(since(count("Save to"), writes), c.writes);

    // The loaded version depends on the case: 0 after a first start, 1 after an ordinary one, 7
    // with the cloud record. The checks below are therefore relative to it; with the cloud record
    // the two saves give 8 and 9.
    const int version = run->manager->world().Save_Version.Value();
    const Counts saved = count("Save to");
    run->manager->Save();
    // The persistent set, the server-side set and the active world are written once each. World 2
    // is inactive and is skipped.
    EXPECT_EQ(since(count("Save to"), saved), (Counts{1, 1, 1, 0}));
    EXPECT_EQ(Version(File("velk_world_1.json")), version + 1);
    run->manager->Save();
    EXPECT_EQ(Version(File("velk_world_1.json")), version + 2);
  }
}

TEST_F(UserDataManagerTest, ADamagedMainFileResumesFromItsBackupAndIsKept) {
  {
    auto first = Start();
    first->manager->world().doubles.Set("coins", 55);
    // Without this step the backup would still be the copy made by the first start, before the
    // coins were set, and the fallback could not give 55.
    clock().Advance(std::chrono::hours(25));
    first->manager->Save();  // the backup is a day old: it is refreshed and holds 55 too
  }
  // Overwrites the main file with text that does not decrypt to a save. The backup stays as it
  // was.
  std::ofstream(File("velk_world_1.json"), std::ios::binary | std::ios::trunc) << "{\"bro";
  auto second = Start();
  EXPECT_EQ(second->manager->world().doubles.Get("coins", 0), 55);
  // The damaged file is renamed with the time of the start that found it: 2026-03-14 09:26:53 plus
  // the 25 hours above is 2026-03-15 10:26:53.
  EXPECT_TRUE(fs::exists(File("velk_world_1.json.damaged-20260315T102653Z")));
  EXPECT_TRUE(log().Contains("is kept as"));
}

TEST_F(UserDataManagerTest, QueuedGemsReachTheirWorldAtStart) {
  {
    auto first = Start();
    first->manager->server_side().doubles.Set("world_2_prestige_gems_to_grant", 10);
    first->manager->server_side().doubles.Set("boost_gems_to_grant", 4);
    first->manager->Save();
  }
  auto second = Start();
  UserDataManager& manager = *second->manager;
  // The fallback of -1 tells a queue set to zero from one that is missing.
  EXPECT_EQ(manager.server_side().doubles.Get("world_2_prestige_gems_to_grant", -1), 0);
  EXPECT_EQ(manager.persistent().doubles.Get("premium_gems", 0), 4);
  // World 2 is not the active world, so its gems are checked in its file and not through the
  // manager.
  const auto world_2 = nlohmann::json::parse(Plain(File("velk_world_2.json")));
  EXPECT_EQ(world_2["doubles"]["Value"]["gems"], 10.0);
  EXPECT_EQ(world_2["doubles"]["Value"]["gems_lifetime"], 10.0);
  EXPECT_EQ(manager.world().doubles.Get("gems", 0), 0) << "world 1 is untouched";
}

// A start killed at any of its writes: the next start grants the queued gems exactly once.
TEST_F(UserDataManagerTest, QueuedGemsAreGrantedOnceWhereverTheStartIsKilled) {
  struct Killed {};  // not a std::exception: nothing catches it, as nothing runs after a kill
  // Behaves like the normal writer until the nth write of one named file, then throws in place of
  // that write.
  struct KillingWriter : FileWriter {
    std::string file;
    int nth = 0;
    // Mutable because Replace is const but has to count.
    mutable int seen = 0;
    void Replace(const fs::path& path, std::string_view bytes,
                 std::optional<engine::DateTime> modified,
                 const BeforeReplaceHook& before_replace) const override {
      // The count goes up only when the name matches, so other files and the backups do not
      // disturb it. Throwing before the base call leaves the old file untouched, as if the process
      // had died just before the write.
      if (path.filename() == file && ++seen == nth) throw Killed{};
      FileWriter::Replace(path, bytes, modified, before_replace);
    }
  };
  // These are the five writes of the queued-gems case above: two of world 2, two of the persistent
  // set and one of the server-side set. The gems go out with their receipts first, then the queue
  // is zeroed, then the receipts are removed.
  const std::pair<const char*, int> kills[] = {
      {"velk_world_2.json", 1},         {"velk_data_persistent.json", 1},
      {"velk_data_server_side.json", 1}, {"velk_data_persistent.json", 2},
      {"velk_world_2.json", 2},
  };
  for (const auto& [file, nth] : kills) {
    SCOPED_TRACE(std::string(file) + " #" + std::to_string(nth));
    for (const auto& entry : fs::directory_iterator(data_dir())) fs::remove_all(entry.path());
    {
      auto first = Start();
      first->manager->server_side().doubles.Set("world_2_prestige_gems_to_grant", 10);
      first->manager->server_side().doubles.Set("boost_gems_to_grant", 4);
      first->manager->Save();
    }
    {
      // Declared before the run, so it is destroyed after it and the manager's pointer stays valid
      // for the run's whole life.
      KillingWriter writer;
      writer.file = file;
      writer.nth = nth;
      // Started without loading, because the writer has to be in place before Load makes its first
      // write.
      auto killed = Start(nullptr, false);
      killed->manager->SetFileWriter(&writer);
      EXPECT_THROW(killed->manager->Load(), Killed);
      // Shows that the kill struck at the intended write and not at some earlier one.
      EXPECT_EQ(writer.seen, nth) << "the start makes that write";
    }
    auto next = Start();
    UserDataManager& manager = *next->manager;
    EXPECT_EQ(manager.server_side().doubles.Get("world_2_prestige_gems_to_grant", -1), 0);
    EXPECT_EQ(manager.server_side().doubles.Get("boost_gems_to_grant", -1), 0);
    // The exact number matters: a lost grant would leave 0 and a repeated one would give 8.
    EXPECT_EQ(manager.persistent().doubles.Get("premium_gems", 0), 4);
    EXPECT_EQ(manager.persistent().doubles.Get("premium_gems_lifetime", 0), 4);
    // Receipts mark a grant that is under way. Once the start has finished the grant they must be
    // gone, here and in world 2.
    EXPECT_FALSE(manager.persistent().doubles.Value().contains("boost_gems_granted"));
    const auto world_2 = nlohmann::json::parse(Plain(File("velk_world_2.json")))["doubles"]["Value"];
    EXPECT_EQ(world_2["gems"], 10.0);
    EXPECT_EQ(world_2["gems_lifetime"], 10.0);
    EXPECT_FALSE(world_2.contains("prestige_gems_granted"));
    // The zeroed queue has to be on disk as well; if it were zero in memory alone, a later start
    // would find the gems queued again.
    const auto server = nlohmann::json::parse(Plain(File("velk_data_server_side.json")));
    EXPECT_EQ(server["doubles"]["Value"]["boost_gems_to_grant"], 0.0);
  }
}

TEST_F(UserDataManagerTest, RefreshedServerDataWaitsForTheNextStartInTheActiveWorld) {
  {
    auto first = Start();
    // The active world is chosen by this string in the persistent set, which the next start reads.
    first->manager->persistent().strings.Set("curr_user_data_world", "world_2");
    first->manager->Save();
  }
  auto run = Start();
  UserDataManager& manager = *run->manager;
  ASSERT_EQ(manager.world().key, "world_2");
  int refreshed = 0;
  engine::SceneObject& object = host().CreateObject("listener");
  // Switched off while the channel and the response are filled in, so that the listener registers
  // with both in place.
  object.SetActive(false);
  auto& listener = object.AddComponent<GameEventListener>();
  listener.Event = manager._server_side_data_refreshed;
  listener.Response.Add({nullptr, "count"}, [&](bool) { ++refreshed; });
  object.SetActive(true);
  run->listeners.push_back(&object);

  // The record's version 0 is not above the saved 1, so the version rule alone would refuse it.
  // The download flag forces it in.
  const CloudSaveData cloud{
      {"data_server_side",
       R"({"data_server_side_Data Download Required":"true","data_server_side_Save Version":"0",)"
       R"("data_server_side_doubles":"{\"world_2_prestige_gems_to_grant\":10.0}"})"}};
  manager.RefreshCloudSaveData(&cloud);
  EXPECT_EQ(refreshed, 1);
  EXPECT_EQ(manager.server_side().doubles.Get("world_2_prestige_gems_to_grant", 0), 10);
  // World 2 is active and has 10 gems queued, yet a refresh does not pay them out during play.
  EXPECT_EQ(manager.world().doubles.Get("gems", 0), 0);
}

TEST_F(UserDataManagerTest, CloudRecordsMergeAtLoadUnderTheVersionRule) {
  // On a first start both local sets are at version 0. The world record's 7 is higher and wins;
  // the persistent record's 0 is merely equal and loses, so its 9 is not taken.
  const CloudSaveData cloud{
      {"world_1", R"({"world_1_Save Version":"7","world_1_doubles":"{\"coins\":4000.0}",)"
                  R"("world_1_world_positions":"{\"desk\":{\"x\":1.0,\"y\":1.0,\"z\":1.0}}"})"},
      {"data_persistent", R"({"data_persistent_Save Version":"0",)"
                          R"("data_persistent_ints":"{\"tutorial_state\":9}"})"}};
  auto run = Start(&cloud);
  EXPECT_EQ(run->manager->world().doubles.Get("coins", 0), 4000);
  // The record carries a desk position, but positions from the cloud are ignored.
  EXPECT_TRUE(run->manager->world().world_positions.Value().empty());
  EXPECT_EQ(run->manager->world().Save_Version.Value(), 7);
  EXPECT_EQ(run->manager->persistent().ints.Get("tutorial_state", -1), 0)
      << "the persistent set takes only a newer cloud copy";
}

// Records and entries nested a million deep are refused, each alone, with a short warning.
TEST_F(UserDataManagerTest, DeeplyNestedCloudRecordsAreRefused) {
  // The brackets balance, so the text is well formed and its depth is the reason to refuse it.
  const std::string deep = std::string(1000000, '[') + std::string(1000000, ']');
  // In the world record the deep text sits inside a string, so the record itself parses and one
  // entry is lost. In the persistent record it is nested directly, so the whole record is refused.
  const CloudSaveData cloud{
      {"world_1", R"({"world_1_Save Version":"7","world_1_doubles":")" + deep + R"(",)"
                  R"("world_1_ints":"{\"day\":3}"})"},
      {"data_persistent", R"({"a":)" + deep + "}"}};
  auto run = Start(&cloud);
  EXPECT_EQ(run->manager->world().Save_Version.Value(), 7);
  EXPECT_EQ(run->manager->world().ints.Get("day", 0), 3) << "the other entries still load";
  EXPECT_TRUE(log().Contains("The cloud record data_persistent is not a table"));
  for (const auto& line : log().lines()) {
    if (line.level != engine::LogLevel::kInfo) {
      // The refused text is two million characters long, so a warning that quoted it in full would
      // break this limit.
      EXPECT_LT(line.text.size(), 1000u);
    }
  }
}

// A save or a cloud record naming a world the game does not have: the default world is played and
// saved, with one warning, and the other world's file is left alone.
TEST_F(UserDataManagerTest, AnUnknownWorldFallsBackToTheDefaultWorldAndKeepsSaving) {
  // Version 99 is above the 1 in the save file, so the cloud's choice of world replaces the saved
  // one.
  const CloudSaveData cloud{{"data_persistent",
                             R"({"data_persistent_Save Version":"99",)"
                             R"("data_persistent_strings":"{\"curr_user_data_world\":\"world_9\"}"})"}};
  const struct {
    const char* what;
    bool in_file;
    const CloudSaveData* cloud;
  } cases[] = {{"in the save file", true, nullptr}, {"in a cloud record", false, &cloud}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    for (const auto& entry : fs::directory_iterator(data_dir())) fs::remove_all(entry.path());
    {
      auto first = Start();
      first->manager->world().doubles.Set("coins", 70);
      if (c.in_file) first->manager->persistent().strings.Set("curr_user_data_world", "world_9");
      first->manager->Save();
    }
    const std::string world_2 = Plain(File("velk_world_2.json"));
    // The log is shared by both cases, so the warnings already there are subtracted. The start
    // under test must add exactly one.
    const int warned = log().Count("No world data set has the key world_9");
    auto run = Start(c.cloud);
    UserDataManager& manager = *run->manager;
    EXPECT_EQ(manager.world().key, "world_1");
    EXPECT_EQ(manager.world().doubles.Get("coins", 0), 70) << "not the defaults";
    EXPECT_EQ(log().Count("No world data set has the key world_9") - warned, 1);
    manager.world().doubles.Set("coins", 80);
    manager.Save();
    EXPECT_TRUE(manager.save_error().empty()) << manager.save_error();
    EXPECT_EQ(nlohmann::json::parse(Plain(File("velk_world_1.json")))["doubles"]["Value"]["coins"],
              80.0);
    // World 2's file is compared as a whole with its text from before the start, so a change to
    // any value in it would show.
    EXPECT_EQ(Plain(File("velk_world_2.json")), world_2);
  }
}

// A start removes what the atomic writes of killed runs left behind, and only that.
TEST_F(UserDataManagerTest, AStartRemovesTemporaryFilesOfRunsThatAreGone) {
  // Forking and waiting gives a process id that was real and is now free. Without the wait the
  // ended child would remain as a zombie, and its id would still count as existing.
  const pid_t gone = fork();
  // _exit ends the child at once, without running the exit handlers or flushing the buffers it
  // copied from the test program.
  if (gone == 0) _exit(0);
  ASSERT_GT(gone, 0);
  ASSERT_EQ(waitpid(gone, nullptr, 0), gone);
  const std::string dead = std::to_string(gone), alive = "1";  // the first process always runs
  // The flag says whether the file must survive. Kept are names with a running process's id, with
  // a letter after the id, with no id and with nothing before the suffix.
  const std::pair<std::string, bool> files[] = {
      {"velk_world_1.json.tmp-" + dead, false},  // removed
      {"velk_world_2.json.tmp-" + alive, true},  // a running process's
      {"notes.tmp-" + dead + "x", true},
      {"velk_world_1.json.tmp-", true},
      {".tmp-" + dead, true},
      {"sub/velk_world_1.json.tmp-" + dead, true},  // not in the data folder itself
  };
  // An output stream does not create folders, so this one must exist before the files are written.
  fs::create_directories(File("sub"));
  for (const auto& [name, kept] : files) std::ofstream(File(name)) << "partial";
  auto run = Start();
  for (const auto& [name, kept] : files) EXPECT_EQ(fs::exists(File(name)), kept) << name;
}

TEST_F(UserDataManagerTest, PrestigeResetsOnlyThePrestigeContainers) {
  auto run = Start();
  UserDataWorld& world = run->manager->world();
  world.doubles_prestige.Set("tier", 3);
  world.ints_prestige.Set("furthest_wave_reached", 12);
  // Despite its name, which does not mention prestige, this container is cleared along with the
  // prestige ones.
  world.Saved_game_objects.Set("desks", {SavedSceneObject("desk", {1, 2, 3})});
  world.doubles.Set("coins", 99);
  run->manager->PrestigeUserDataWorld();
  // Reset means back to the designer's default keys, not to an empty table; the wave below returns
  // as 0.
  EXPECT_EQ(world.doubles_prestige.Value(), world.doubles_prestige.default_keys());
  EXPECT_EQ(world.ints_prestige.Value(),
            (std::map<std::string, std::int32_t>{{"furthest_wave_reached", 0}}));
  EXPECT_TRUE(world.Saved_game_objects.Value().empty());
  EXPECT_EQ(world.doubles.Get("coins", 0), 99);
}

TEST_F(UserDataManagerTest, WorldWaitersRunAtLoadAndAfterEveryWorldSwitch) {
  auto run = Start(nullptr, false);
  UserDataManager& manager = *run->manager;
  std::vector<std::string> seen;
  // Added to the first world before anything is loaded. The key is read when the callback runs, so
  // it names the world that is active by then.
  manager.world().IsLoaded({nullptr, "seen"}, [&] { seen.push_back(manager.world().key); });
  manager.Load(false, {}, nullptr, false, false);
  manager.persistent().strings.Set("curr_user_data_world", "world_2");
  // Loads the world named by the string just set. The waiter was added to world 1 and must carry
  // over to world 2.
  manager.LoadUserDataWorld(false);
  EXPECT_EQ(seen, (std::vector<std::string>{"world_1", "world_2"}));
}

}  // namespace
