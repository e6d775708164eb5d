#pragma once

// Save files: one scrambled JSON text file per data set in the data folder, plus a backup that is
// refreshed at most once a day.
//
//   <folder>/velk_<file key>.json          the main file
//   <folder>/velk_<file key>_backup.json   the backup
//
// Every write replaces the file atomically (atomic_file.hpp). A main file whose text is not a save
// is kept beside it as "<name>.json.damaged-<UTC time>" and the backup is read instead; when that
// gives nothing either, the game starts from defaults and any backup still in place is left
// untouched for the rest of the run, so it is never replaced by the defaults. A main file that
// cannot be read at all (the disk or the folder fails, not its text) is no damage: it stays where
// it is, the backup is read, and neither file is written for the rest of the run.

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "engine/clock.hpp"
#include "engine/log.hpp"
#include "persistence/atomic_file.hpp"
#include "persistence/encryptor_decryptor.hpp"
#include "persistence/json_forms.hpp"

namespace User::Data {

// Reads and writes JSON text files.
class JSONLoader {
 public:
  // Test seam for the write path: runs between the temporary write and the rename.
  BeforeReplaceHook before_replace;
  // The time the written files are stamped with (the game clock's now); unset: the file system's.
  std::optional<engine::DateTime> stamp;
  // What replaces and moves the files; none: the real file system.
  const FileWriter* writer = nullptr;

  const FileWriter& files() const { return writer != nullptr ? *writer : FileWriter::System(); }

  // The file's whole text, unscrambled when `encrypted`; nullopt when there is no such file.
  // Throws when the file cannot be read or is not valid UTF-8.
  std::optional<std::string> Load(const std::filesystem::path& filePath, bool encrypted) const;

  // A T read from the file; nullopt when the file is missing, empty or not a T.
  template <class T>
  std::optional<T> LoadDataFromFilePath(const std::filesystem::path& dataFilePath,
                                        bool encrypted) const {
    const std::optional<std::string> text = Load(dataFilePath, encrypted);
    engine::Logf("[JSONLoader] {0} data:{1}", dataFilePath.string(), text.value_or(""));
    if (!text || text->empty()) return std::nullopt;
    try {
      T data{};
      FromJsonValue(ParseSaved(*text), data);
      return data;
    } catch (const JsonIn::exception& e) {
      engine::Log("Error Deserializing File " + dataFilePath.string() + " : " +
                  CutForLog(e.what()));
      return std::nullopt;
    }
  }

  // As LoadDataFromFilePath, but any error escapes.
  template <class T>
  T LoadData(const std::filesystem::path& dataFilePath) const {
    T data{};
    FromJsonValue(ParseSaved(Load(dataFilePath, true).value_or("")), data);
    return data;
  }

  template <class T>
  std::optional<T> LoadDataFromString(std::string_view data, bool encrypted) const;

  // The data set's saved text, written straight from its member tables.
  template <class T>
  static std::string ToJson(const T& data) {
    return ToJsonText(data);
  }

  // Writes the text, scrambled when `encrypt`, replacing the file atomically. Throws on failure.
  void Save(const std::filesystem::path& filePath, const std::string& dataAsJson,
            bool verbose_logging, bool encrypt) const;
};

// The files of one data set.
class Loader {
 public:
  static constexpr std::string_view _fileExtensionJson = ".json";

  // Files in `folder` named after the game key and the data set's file key; `clock` dates the
  // backup and the names of damaged files.
  Loader(std::filesystem::path folder, const std::string& game_key,
         const std::string& data_type_key, const engine::Clock& clock);

  JSONLoader loader;

  std::string GetFilePath(bool backup) const;

  // The data set from the main file, or from the backup when the main one is missing or
  // damaged; nullopt when neither gives one.
  template <class T>
  std::optional<T> Get();

  // Replaces `data` with what Get reads, keeping the callbacks that wait on it; leaves it alone
  // when nothing could be read. Returns whether it was replaced.
  template <class T>
  bool Load(T& data) {
    std::optional<T> loaded = Get<T>();
    if (!loaded) return false;
    loaded->KeepWaitersOf(data);
    data = std::move(*loaded);
    return true;
  }

  // A test aid: `data` becomes the set parsed from plain text, or a fresh one when it does not
  // parse.
  template <class T>
  void LoadFromString(T& data, std::string_view dataAsString) {
    T loaded = loader.LoadDataFromString<T>(dataAsString, false).value_or(T{});
    loaded.KeepWaitersOf(data);
    data = std::move(loaded);
  }

  // Writes the main file and, when due, the backup. A failure is logged as a warning and leaves
  // the previous files as they were; returns whether everything was written.
  template <class T>
  bool Save(const T& data, bool verbose_logging) {
    return SaveText([&data] { return JSONLoader::ToJson(data); }, verbose_logging);
  }

  // True when the backup does not exist or was written more than a day ago.
  bool CheckIfShouldSaveBackup(const std::filesystem::path& file_path) const;

  // Whether the backup is held back this run because the game started from defaults after an
  // unreadable main file.
  bool backup_protected() const { return protect_backup_; }
  // Whether this run leaves both files alone because the main one could not be read (an error
  // of the disk or the folder, not of its text).
  bool files_held() const { return hold_files_; }
  // Whether the last Get found a save file but could read none.
  bool last_read_failed() const { return last_read_failed_; }
  // Why the last Save failed; empty when it wrote everything.
  const std::string& last_save_error() const { return last_save_error_; }
  // Whether the last Get read the main file (not the backup, and not nothing).
  bool last_read_main() const { return last_read_main_; }

 private:
  // The set in `path`; none with `unreadable` false when the file's text is not a save of it.
  template <class T>
  std::optional<T> Read(const std::filesystem::path& path, bool& unreadable);
  void LogLoadError(const std::exception& e) const;
  void LogUnreadable(const std::filesystem::path& path, const std::exception& e) const;
  // Moves an unreadable file aside; returns whether the path is free now.
  bool KeepDamaged(const std::filesystem::path& path) const;
  bool SaveText(const std::function<std::string()>& to_json, bool verbose_logging);

  std::string _filePath;        // without the extension
  std::string _filePathBackup;  // without the extension
  const engine::Clock* clock_;
  bool protect_backup_ = false;
  bool hold_files_ = false;  // the main file exists but could not be read: write neither file
  bool hold_logged_ = false;
  bool last_read_failed_ = false;
  std::string last_save_error_;
  bool last_read_main_ = false;
};

template <class T>
std::optional<T> JSONLoader::LoadDataFromString(std::string_view data, bool encrypted) const {
  try {
    const std::string text = encrypted
                                 ? SimpleXOREncryption::EncryptorDecryptor::EncryptDecrypt(data)
                                 : std::string(data);
    T loaded{};
    FromJsonValue(ParseSaved(text), loaded);
    return loaded;
  } catch (const std::exception&) {
    engine::Log("[JSONLoader] Unable to convert this string to Data");
    return std::nullopt;
  }
}

template <class T>
std::optional<T> Loader::Read(const std::filesystem::path& path, bool& unreadable) {
  unreadable = false;
  try {
    std::optional<T> data = loader.LoadDataFromFilePath<T>(path, true);
    if (data) data->SetCreationTime(clock_->UtcNow());
    return data;  // none: the text is not a save of this set
  } catch (const SimpleXOREncryption::InvalidTextError& e) {
    LogLoadError(e);  // not text: damaged like text that does not parse
    return std::nullopt;
  } catch (const std::exception& e) {
    // Reading failed (the disk, the folder, memory): the file may well be sound.
    LogUnreadable(path, e);
    unreadable = true;
    return std::nullopt;
  }
}

template <class T>
std::optional<T> Loader::Get() {
  const std::filesystem::path main = GetFilePath(false);
  const std::filesystem::path backup = GetFilePath(true);
  bool main_damaged = false;
  bool unreadable = false;
  last_read_failed_ = false;
  last_read_main_ = false;
  if (std::filesystem::exists(main)) {
    engine::Logf("[Loader] File Exists at {0}", main.string());
    if (std::optional<T> data = Read<T>(main, unreadable)) {
      last_read_main_ = true;
      return data;
    }
    if (unreadable) {
      // Only text that cannot be parsed is damage. A file that could not be read stays where it
      // is, and neither file of the set is written this run, so nothing replaces it: the game
      // plays from the backup (or its defaults) and the next start reads the file again.
      hold_files_ = true;
    } else {
      main_damaged = true;
      KeepDamaged(main);
    }
  }
  std::optional<T> data;
  if (std::filesystem::exists(backup)) {
    engine::Logf("[Loader] File Exists (backup) at {0}", backup.string());
    bool backup_unreadable = false;
    data = Read<T>(backup, backup_unreadable);
    if (!data) {
      last_read_failed_ = true;
      if (backup_unreadable || (!KeepDamaged(backup) && main_damaged)) protect_backup_ = true;
    }
  }
  if ((main_damaged || unreadable) && !data) {
    last_read_failed_ = true;
    engine::LogWarning("[Loader] No readable copy of " + main.string() +
                       "; starting from defaults");
  }
  return data;
}

}  // namespace User::Data
