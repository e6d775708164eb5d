/*
 * Writes a data set's JSON text to scrambled files and reads it back, and decides what happens to
 * the existing files when that fails. `SaveText` takes the time, serialises the set once and
 * passes the same text to `JSONLoader::Save` for the main file and, when due, the backup. `Get` in
 * the header reads through `JSONLoader::Load` and turns a failed read into the flags that
 * `SaveText` obeys, so reading has to come before the first save for those flags to hold anything
 * back.
 */
#include "persistence/loader.hpp"

#include <fmt/chrono.h>

#include <array>
#include <fstream>
#include <iterator>
#include <system_error>
#include <typeinfo>

#include "core/string_extensions.hpp"
#include "engine/fields.hpp"

namespace User::Data {

using SimpleXOREncryption::EncryptorDecryptor;

std::optional<std::string> JSONLoader::Load(const std::filesystem::path& filePath,
                                            bool encrypted) const {
  engine::Logf("[JSONLoader] Load from {0}", filePath.string());
  std::ifstream file(filePath, std::ios::binary);
  // A missing file is an ordinary result, but one that exists and will not open throws.
  // `Loader::Read` reports that as unreadable, and `Get` then holds the files instead of moving
  // the main one aside as damaged.
  if (!file) {
    if (!std::filesystem::exists(filePath)) {
      engine::LogError(
          fmt::format("[JSONLoader] Cannot load game data from {0}!", filePath.string()));
      return std::nullopt;
    }
    throw std::system_error(errno, std::generic_category(), "cannot open " + filePath.string());
  }
  std::string text;
  std::array<char, 1 << 16> buffer;
  // A short last read sets the fail bit but still delivers bytes, so `gcount` decides whether
  // there is something to append. A file of 70,000 bytes gives 65,536, then 4,464 with the stream
  // failed, and the loop breaks. An empty file gives an empty string, not nullopt.
  while (file.read(buffer.data(), buffer.size()) || file.gcount() > 0) {
    text.append(buffer.data(), static_cast<std::size_t>(file.gcount()));
    if (!file) break;
  }
  if (file.bad()) {
    throw std::system_error(errno, std::generic_category(), "cannot read " + filePath.string());
  }
  if (text.starts_with("\xEF\xBB\xBF")) text.erase(0, 3);  // a byte-order mark is not text
  if (encrypted) return EncryptorDecryptor::EncryptDecrypt(text);
  return text;
}

void JSONLoader::Save(const std::filesystem::path& filePath, const std::string& dataAsJson,
                      bool verbose_logging, bool encrypt) const {
  engine::Logf("[JSONLoader] Save to {0}", filePath.string());
  engine::Logf("[JSONLoader] {0} data:{1}", filePath.string(), dataAsJson);
  if (verbose_logging) {
    for (const std::string& part : Utilities::StringExtensions::SplitInParts(dataAsJson, 350)) {
      engine::LogWarning(part);
    }
  }
  // `Load` makes the same `EncryptDecrypt` call to get the JSON back.
  const std::string text = encrypt ? EncryptorDecryptor::EncryptDecrypt(dataAsJson) : dataAsJson;
  files().Replace(filePath, text, stamp, before_replace);
}

Loader::Loader(std::filesystem::path folder, const std::string& game_key,
               const std::string& data_type_key, const engine::Clock& clock)
    : _filePath((folder / (game_key + "_" + data_type_key)).string()),
      _filePathBackup((folder / (game_key + "_" + data_type_key + "_backup")).string()),
      clock_(&clock) {}

std::string Loader::GetFilePath(bool backup) const {
  return (backup ? _filePathBackup : _filePath) + std::string(_fileExtensionJson);
}

bool Loader::CheckIfShouldSaveBackup(const std::filesystem::path& file_path) const {
  std::error_code error;
  const auto written = std::filesystem::last_write_time(file_path, error);
  if (error) return true;  // no backup yet
  const auto written_utc = std::chrono::file_clock::to_sys(written);
  // The limit is strict: a backup exactly 24 hours old is kept, one of 25 hours is rewritten.
  // `SaveText` stamps files from this same clock, so both times are comparable.
  return clock_->UtcNow() - written_utc > std::chrono::hours(24);
}

void Loader::LogLoadError(const std::exception& e) const {
  const std::string type = engine::fields_detail::Demangle(typeid(e).name());
  const std::string what = CutForLog(e.what());
  engine::LogWarning("[Loader] Load ERROR " + what + " -- " + type + " -- " + what);
}

void Loader::LogUnreadable(const std::filesystem::path& path, const std::exception& e) const {
  engine::LogWarning("[Loader] Cannot read " + path.string() + ": " + CutForLog(e.what()) +
                     "; the file is kept as it is and not written this run");
}

bool Loader::KeepDamaged(const std::filesystem::path& path) const {
  const std::string stamp =
      fmt::format("{:%Y%m%dT%H%M%S}Z", std::chrono::floor<std::chrono::seconds>(clock_->UtcNow()));
  std::filesystem::path kept = path.string() + ".damaged-" + stamp;
  // Two files set aside within the same second would get the same name, so the second ends in
  // "-2", the next in "-3", and no earlier copy is overwritten.
  for (int n = 2; std::filesystem::exists(kept); ++n) {
    kept = path.string() + ".damaged-" + stamp + "-" + std::to_string(n);
  }
  std::error_code error;
  // The error comes back as a code, so a failed move does not stop loading. For a damaged backup,
  // `Get` uses the false result to decide whether to protect it.
  loader.files().Rename(path, kept, error);
  if (error) {
    engine::LogWarning("[Loader] The unreadable file " + path.string() +
                       " could not be kept aside: " + error.message());
    return false;
  }
  engine::LogWarning("[Loader] The unreadable file " + path.string() + " is kept as " +
                     kept.string());
  return true;
}

bool Loader::SaveText(const std::function<std::string()>& to_json, bool verbose_logging) {
  // Must be set before `loader.Save`, which passes it on; the main file and the backup share one
  // stamp.
  loader.stamp = clock_->UtcNow();
  last_save_error_.clear();
  if (hold_files_) {
    last_save_error_ = GetFilePath(false) + " could not be read at start; it is not replaced";
    // The reason is stored on every refused save, but the warning is logged once per `Loader`.
    if (!hold_logged_) engine::LogWarning("[Loader] Not saving: " + last_save_error_);
    hold_logged_ = true;
    return false;
  }
  try {
    const std::string text = to_json();  // once: the backup gets the same text
    loader.Save(GetFilePath(false), text, verbose_logging, true);
    const std::filesystem::path backup = GetFilePath(true);
    // Holding the backup back is not a failure: the main file is written and the result is still
    // true.
    if (protect_backup_) {
      engine::Log("[Loader] Keeping " + backup.string() +
                  " as it is: this run started from defaults");
    } else if (CheckIfShouldSaveBackup(backup)) {
      loader.Save(backup, text, verbose_logging, true);
    }
    return true;
  } catch (const std::exception& e) {
    // A throw from the backup step also ends here, so false can be returned after the main file
    // has already been replaced.
    const std::string type = engine::fields_detail::Demangle(typeid(e).name());
    engine::LogWarning(std::string("[Loader] User Data: Save ERROR ") + e.what() + " " + type +
                       " " + e.what());
    last_save_error_ = e.what();
    return false;
  }
}

}  // namespace User::Data
