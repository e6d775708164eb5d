#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

#include "engine/clock.hpp"
#include "engine/log.hpp"
#include "persistence/encryptor_decryptor.hpp"
#include "persistence/loader.hpp"
#include "persistence/user_data.hpp"
#include "support/fixtures.hpp"

namespace {

namespace fs = std::filesystem;
using SimpleXOREncryption::EncryptorDecryptor;
using User::Data::Loader;
using User::Data::UserDataServerSide;

std::string ReadBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteBytes(const fs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// Files kept aside as damaged copies of `name`.
int DamagedCopies(const fs::path& folder, const std::string& name) {
  int count = 0;
  for (const auto& entry : fs::directory_iterator(folder))
    if (entry.path().filename().string().starts_with(name + ".damaged-")) ++count;
  return count;
}

TEST(ScramblerTest, IsItsOwnInverseAndKeepsEveryCharacterInItsBlock) {
  const std::string texts[] = {"", R"({"coins":1.0})", "Café ∑ 日本", "emoji 😀 and 𝄞 pairs"};
  for (const std::string& text : texts) {
    const std::string scrambled = EncryptorDecryptor::EncryptDecrypt(text);
    EXPECT_EQ(EncryptorDecryptor::EncryptDecrypt(scrambled), text);
    EXPECT_EQ(scrambled.size(), text.size()) << "same UTF-8 lengths: every unit keeps its block";
    if (!text.empty()) {
      EXPECT_NE(scrambled, text);
    }
  }
  // "A" (U+0041) becomes U+0041 ^ key; U+1F600 is the pair D83D DE00, each half XORed.
  const int key = EncryptorDecryptor::key;
  EXPECT_EQ(EncryptorDecryptor::EncryptDecrypt("A"), std::string(1, static_cast<char>(0x41 ^ key)));
  const char32_t high = 0xD83D ^ key, low = 0xDE00 ^ key;
  const char32_t paired = 0x10000 + ((high - 0xD800) << 10) + (low - 0xDC00);
  const std::string expected = {
      static_cast<char>(0xF0 | (paired >> 18)), static_cast<char>(0x80 | ((paired >> 12) & 0x3F)),
      static_cast<char>(0x80 | ((paired >> 6) & 0x3F)), static_cast<char>(0x80 | (paired & 0x3F))};
  EXPECT_EQ(EncryptorDecryptor::EncryptDecrypt("😀"), expected);
}

TEST(ScramblerTest, RejectsTextThatIsNotUtf8) {
  const std::string bad[] = {"\xFF", "ab\xC3", "\xC0\xAF", "\xED\xA0\x80", "\xF4\x90\x80\x80"};
  for (const std::string& text : bad) {
    EXPECT_THROW(EncryptorDecryptor::EncryptDecrypt(text), SimpleXOREncryption::InvalidTextError);
  }
}

// The data folder's writes, failing on demand the way a read-only folder does.
class FailingFileWriter : public User::Data::FileWriter {
 public:
  bool fail_writes = false;
  bool fail_renames = false;

  void Replace(const fs::path& file, std::string_view bytes,
               std::optional<engine::DateTime> modified,
               const User::Data::BeforeReplaceHook& before_replace) const override {
    if (fail_writes)
      throw std::system_error(EROFS, std::generic_category(), "cannot create " + file.string());
    FileWriter::Replace(file, bytes, modified, before_replace);
  }
  void Rename(const fs::path& from, const fs::path& to, std::error_code& error) const override {
    if (fail_renames) {
      error = std::make_error_code(std::errc::read_only_file_system);
      return;
    }
    FileWriter::Rename(from, to, error);
  }
};

class SaveFileTest : public ::testing::Test {
 protected:
  SaveFileTest() : clock_(testing_support::FixedNow()) {}

  Loader MakeLoader() { return Loader(dir_.path(), "velk", "data_server_side", clock_); }
  fs::path Main() const { return dir_.path() / "velk_data_server_side.json"; }
  fs::path Backup() const { return dir_.path() / "velk_data_server_side_backup.json"; }

  static UserDataServerSide Set(double gems) {
    UserDataServerSide set;
    set.key = "data_server_side";
    set.doubles.Set("boost_gems_to_grant", gems);
    return set;
  }
  static double Gems(const std::optional<UserDataServerSide>& set) {
    return set ? set->doubles.Get("boost_gems_to_grant", -1) : -2;
  }

  testing_support::TempDir dir_;
  engine::FixedClock clock_;
  engine::LogCapture log_;
};

TEST_F(SaveFileTest, WritesTheExactScrambledFormWithoutByteOrderMark) {
  UserDataServerSide set = Set(5);
  set.data_download_required.save_to_cloud = true;
  set.Time_last_saved.SetValue(testing_support::FixedNow());
  set.Save_Version.SetValue(2);
  Loader loader = MakeLoader();
  ASSERT_TRUE(loader.Save(set, false));

  const std::string golden =
      R"({"data_download_required":{"save_to_cloud":true,"Value":false,"name":"Data Download Required"},)"
      R"("bools":{"save_to_cloud":false,"Value":{},"name":""},)"
      R"("doubles":{"save_to_cloud":false,"Value":{"boost_gems_to_grant":5.0},"name":""},)"
      R"("key":"data_server_side",)"
      R"("Time_last_saved":{"save_to_cloud":false,"Value":"2026-03-14T09:26:53.0000000Z","name":"Time Last Saved"},)"
      R"("Save_Version":{"save_to_cloud":false,"Value":2,"name":"Save Version"}})";
  const std::string bytes = ReadBytes(Main());
  EXPECT_EQ(EncryptorDecryptor::EncryptDecrypt(bytes), golden);
  EXPECT_FALSE(bytes.starts_with("\xEF\xBB\xBF"));
  EXPECT_FALSE(nlohmann::json::accept(bytes)) << "scrambled text is not JSON";
  EXPECT_EQ(ReadBytes(Backup()), bytes);
  EXPECT_EQ(Gems(MakeLoader().Get<UserDataServerSide>()), 5);
}

TEST_F(SaveFileTest, BackupIsRefreshedAtMostOnceADay) {
  Loader loader = MakeLoader();
  ASSERT_TRUE(loader.Save(Set(1), false));
  ASSERT_TRUE(loader.Save(Set(2), false));
  clock_.Advance(std::chrono::hours(23));
  ASSERT_TRUE(loader.Save(Set(3), false));
  EXPECT_EQ(Gems(loader.loader.LoadDataFromFilePath<UserDataServerSide>(Backup(), true)), 1);
  clock_.Advance(std::chrono::hours(2));
  ASSERT_TRUE(loader.Save(Set(4), false));
  EXPECT_EQ(Gems(loader.loader.LoadDataFromFilePath<UserDataServerSide>(Backup(), true)), 4);
}

TEST_F(SaveFileTest, NoFilesGiveNothingAndAMissingMainReadsTheBackup) {
  EXPECT_FALSE(MakeLoader().Get<UserDataServerSide>());
  ASSERT_TRUE(MakeLoader().Save(Set(8), false));
  fs::remove(Main());
  Loader loader = MakeLoader();
  EXPECT_EQ(Gems(loader.Get<UserDataServerSide>()), 8);
  EXPECT_TRUE(log_.Contains("File Exists (backup) at"));
  EXPECT_FALSE(loader.last_read_failed());
}

// A main file that exists but cannot be used is kept aside and the backup is read instead.
TEST_F(SaveFileTest, DamagedMainIsKeptAsideAndTheBackupLoads) {
  struct Case {
    const char* what;
    std::function<std::string(const std::string&)> damage;
  };
  const Case cases[] = {
      {"truncated", [](const std::string& good) { return good.substr(0, good.size() / 2); }},
      {"garbage", [](const std::string&) { return std::string("\x01\xFFnot a save\x80", 13); }},
      {"unscrambled JSON of another kind", [](const std::string&) { return std::string("[1,2]"); }},
      {"empty", [](const std::string&) { return std::string(); }},
      {"nested 100,000 levels deep",
       [](const std::string&) {
         return EncryptorDecryptor::EncryptDecrypt(std::string(100000, '[') +
                                                   std::string(100000, ']'));
       }},
      {"a huge bad value",
       [](const std::string&) {
         return EncryptorDecryptor::EncryptDecrypt(R"({"doubles":{"Value":[")" +
                                                   std::string(1 << 20, 'x') + R"("]}})");
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (const auto& entry : fs::directory_iterator(dir_.path())) fs::remove(entry.path());
    ASSERT_TRUE(MakeLoader().Save(Set(1), false));  // main and backup
    ASSERT_TRUE(MakeLoader().Save(Set(2), false));  // main only
    const std::string damaged = c.damage(ReadBytes(Main()));
    WriteBytes(Main(), damaged);
    log_.Clear();

    Loader loader = MakeLoader();
    EXPECT_EQ(Gems(loader.Get<UserDataServerSide>()), 1);
    EXPECT_GE(log_.Warnings(), 1);
    for (const auto& line : log_.lines()) {
      if (line.level != engine::LogLevel::kInfo) {
        EXPECT_LT(line.text.size(), 1000u) << "cut";
      }
    }
    EXPECT_FALSE(fs::exists(Main()));
    ASSERT_EQ(DamagedCopies(dir_.path(), Main().filename().string()), 1);
    const fs::path kept = dir_.path() / (Main().filename().string() + ".damaged-20260314T092653Z");
    EXPECT_EQ(ReadBytes(kept), damaged);
  }
}

// A main file that cannot be read, and a backup that cannot be read nor moved aside: the game
// starts from defaults, and its saves never replace that backup, however old it gets.
TEST_F(SaveFileTest, DefaultsAfterADamagedMainNeverReplaceTheBackup) {
  ASSERT_TRUE(MakeLoader().Save(Set(1), false));
  const std::string stuck_backup = ReadBytes(Backup()) + "\xFF";  // one stray byte at the end
  WriteBytes(Backup(), stuck_backup);
  WriteBytes(Main(), "{");
  FailingFileWriter files;
  files.fail_renames = true;
  Loader loader = MakeLoader();
  loader.loader.writer = &files;
  EXPECT_FALSE(loader.Get<UserDataServerSide>());
  EXPECT_TRUE(loader.backup_protected());
  EXPECT_TRUE(log_.Contains("could not be kept aside"));
  clock_.Advance(std::chrono::hours(48));  // the backup would be due
  EXPECT_TRUE(loader.Save(Set(0), false));
  EXPECT_EQ(Gems(MakeLoader().Get<UserDataServerSide>()), 0);
  EXPECT_EQ(ReadBytes(Backup()), stuck_backup);
  EXPECT_TRUE(log_.Contains("this run started from defaults"));
}

// Only text that is not a save is damage. A log that cannot be written while the file is read is
// no damage at all; a file that cannot be read (here: a folder in its place) is kept, and the set
// is not written for the rest of the run, so the next start reads it again.
TEST_F(SaveFileTest, ErrorsOfTheDiskAreNoDamage) {
  ASSERT_TRUE(MakeLoader().Save(Set(1), false));  // main and backup
  ASSERT_TRUE(MakeLoader().Save(Set(2), false));  // main only
  {
    engine::LogCapture restores;  // the fixture's capture comes back at the end of the block
    engine::SetLogSink([](const engine::LogLine&) {
      throw std::system_error(ENOSPC, std::generic_category(), "log");
    });
    EXPECT_EQ(Gems(MakeLoader().Get<UserDataServerSide>()), 2);
    EXPECT_EQ(DamagedCopies(dir_.path(), Main().filename().string()), 0);
  }

  const std::string backup_before = ReadBytes(Backup());
  fs::rename(Main(), dir_.path() / "moved");
  fs::create_directories(Main());
  log_.Clear();
  Loader loader = MakeLoader();
  EXPECT_EQ(Gems(loader.Get<UserDataServerSide>()), 1) << "the game plays from the backup";
  EXPECT_TRUE(loader.files_held());
  EXPECT_EQ(DamagedCopies(dir_.path(), Main().filename().string()), 0);
  clock_.Advance(std::chrono::hours(48));  // the backup would be due
  EXPECT_FALSE(loader.Save(Set(3), false));
  EXPECT_FALSE(loader.Save(Set(3), false));
  EXPECT_EQ(log_.Count("Not saving"), 1) << "said once";
  EXPECT_TRUE(fs::is_directory(Main()));
  EXPECT_EQ(ReadBytes(Backup()), backup_before);
}

TEST_F(SaveFileTest, DamagedMainAndDamagedBackupAreBothKept) {
  WriteBytes(Main(), "garbage");
  WriteBytes(Backup(), "{\"also\":");
  Loader loader = MakeLoader();
  EXPECT_FALSE(loader.Get<UserDataServerSide>());
  EXPECT_TRUE(loader.last_read_failed());
  EXPECT_EQ(DamagedCopies(dir_.path(), Main().filename().string()), 1);
  EXPECT_EQ(DamagedCopies(dir_.path(), Backup().filename().string()), 1);
  EXPECT_TRUE(log_.Contains("starting from defaults"));
}

// A crash between the temporary write and the rename leaves the old file whole.
TEST_F(SaveFileTest, CrashBeforeTheRenameLeavesTheOldFile) {
  Loader loader = MakeLoader();
  ASSERT_TRUE(loader.Save(Set(1), false));
  const std::string before = ReadBytes(Main());
  fs::path temporary;
  loader.loader.before_replace = [&](const fs::path& temp, const fs::path& target) {
    temporary = temp;
    EXPECT_EQ(temp.parent_path(), target.parent_path());
    EXPECT_EQ(
        EncryptorDecryptor::EncryptDecrypt(ReadBytes(temp)).find("\"boost_gems_to_grant\":2.0") !=
            std::string::npos,
        true);
    WriteBytes(temp.string() + ".left-over", ReadBytes(temp));  // what a real crash leaves
    throw std::runtime_error("power cut");
  };
  EXPECT_FALSE(loader.Save(Set(2), false));
  EXPECT_TRUE(log_.Contains("User Data: Save ERROR power cut"));
  EXPECT_EQ(ReadBytes(Main()), before);
  EXPECT_FALSE(fs::exists(temporary));
  EXPECT_EQ(Gems(MakeLoader().Get<UserDataServerSide>()), 1) << "stray files are ignored";

  loader.loader.before_replace = nullptr;  // the next save tries again
  EXPECT_TRUE(loader.Save(Set(3), false));
  EXPECT_EQ(Gems(MakeLoader().Get<UserDataServerSide>()), 3);
}

TEST_F(SaveFileTest, WriteErrorsAreWarningsAndKeepThePreviousFile) {
  Loader loader = MakeLoader();
  ASSERT_TRUE(loader.Save(Set(1), false));
  const std::string before = ReadBytes(Main());
  const UserDataServerSide unsaved = Set(2);

  // A full disk while writing the temporary file.
  loader.loader.before_replace = [](const fs::path&, const fs::path&) {
    throw std::system_error(ENOSPC, std::generic_category(), "write");
  };
  log_.Clear();
  EXPECT_FALSE(loader.Save(unsaved, false));
  EXPECT_EQ(log_.Warnings(), 1);
  EXPECT_EQ(ReadBytes(Main()), before);
  EXPECT_EQ(unsaved.doubles.Get("boost_gems_to_grant", 0), 2) << "memory is unchanged";
  loader.loader.before_replace = nullptr;

  // The rename itself fails: the main file's place is taken by a folder.
  fs::rename(Main(), dir_.path() / "moved");
  fs::create_directories(Main() / "inside");
  EXPECT_FALSE(loader.Save(unsaved, false));
  EXPECT_TRUE(log_.Contains("cannot replace"));
  fs::remove_all(Main());
  fs::rename(dir_.path() / "moved", Main());

  EXPECT_TRUE(loader.Save(unsaved, false)) << "the next save tries again";
  EXPECT_EQ(Gems(MakeLoader().Get<UserDataServerSide>()), 2);
}

// A folder that refuses writes (read-only, or a full disk): every save fails with one warning
// and leaves the files as they were, until the folder takes writes again.
TEST_F(SaveFileTest, AFolderThatRefusesWritesFailsTheSaveUntilItTakesThemAgain) {
  Loader loader = MakeLoader();
  FailingFileWriter files;
  loader.loader.writer = &files;
  ASSERT_TRUE(loader.Save(Set(1), false));
  const std::string main_before = ReadBytes(Main());
  const std::string backup_before = ReadBytes(Backup());
  files.fail_writes = true;
  clock_.Advance(std::chrono::hours(48));  // the backup is due as well
  for (int attempt = 0; attempt < 2; ++attempt) {
    log_.Clear();
    EXPECT_FALSE(loader.Save(Set(2), false));
    EXPECT_EQ(log_.Warnings(), 1);
    EXPECT_TRUE(log_.Contains("Read-only file system"));
  }
  EXPECT_EQ(ReadBytes(Main()), main_before);
  EXPECT_EQ(ReadBytes(Backup()), backup_before);
  files.fail_writes = false;
  EXPECT_TRUE(loader.Save(Set(2), false));
  EXPECT_EQ(Gems(MakeLoader().Get<UserDataServerSide>()), 2);
  EXPECT_EQ(Gems(loader.loader.LoadDataFromFilePath<UserDataServerSide>(Backup(), true)), 2);
}

}  // namespace
