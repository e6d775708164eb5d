/*
 * Picks the folder for saved data and keeps a random device identifier in it. DataFolder tries the
 * caller's folder, or else one from the environment with a temporary folder behind it, and returns
 * only a folder that exists. DeviceId does not create its folder, so on a new device DataFolder
 * has to run first or the identifier cannot be kept.
 */
#include "engine/platform.hpp"

#include <cstdlib>
#include <fstream>
#include <random>
#include <stdexcept>
#include <system_error>

#include "engine/log.hpp"

namespace engine {
namespace fs = std::filesystem;

namespace {

fs::path FromEnvironment(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? fs::path(value) : fs::path();
}

// An existing folder counts as success although create_directories then returns false, so its
// result is not used. False with a clear `error` means the path is not a folder.
bool MakeFolder(const fs::path& folder, std::error_code& error) {
  fs::create_directories(folder, error);
  return !error && fs::is_directory(folder);
}

}  // namespace

fs::path DefaultDataFolder() {
  // A relative XDG_DATA_HOME is invalid and ignored, as the base-directory rules require.
  if (fs::path xdg = FromEnvironment("XDG_DATA_HOME"); xdg.is_absolute()) return xdg / "studio";
  if (fs::path home = FromEnvironment("HOME"); !home.empty())
    return home / ".local" / "share" / "studio";
  return fs::temp_directory_path() / "studio";
}

fs::path DataFolder(const fs::path& override_folder) {
  std::error_code error;
  if (!override_folder.empty()) {
    if (!MakeFolder(override_folder, error))
      throw std::runtime_error("cannot use the data folder " + override_folder.string() + ": " +
                               (error ? error.message() : "not a folder"));
    return override_folder;
  }
  const fs::path folder = DefaultDataFolder();
  if (MakeFolder(folder, error)) return folder;
  const fs::path fallback = fs::temp_directory_path() / "studio";
  LogWarningf("Cannot create the data folder {} ({}); using {}", folder.string(),
              error ? error.message() : "not a folder", fallback.string());
  if (!MakeFolder(fallback, error))
    throw std::runtime_error("cannot create the data folder " + fallback.string());
  return fallback;
}

namespace {

std::string NewDeviceId() {
  std::random_device device;
  std::uniform_int_distribution<int> hex(0, 15);
  std::string id(32, '0');
  for (char& c : id) c = "0123456789abcdef"[hex(device)];
  return id;
}

// Exactly 32 lowercase hex digits, as NewDeviceId writes them; a trailing carriage return makes 33
// characters and fails.
bool IsDeviceId(const std::string& text) {
  return text.size() == 32 && text.find_first_not_of("0123456789abcdef") == std::string::npos;
}

}  // namespace

std::string DeviceId(const std::filesystem::path& data_folder) {
  const std::filesystem::path file = data_folder / "device_id";
  std::string id;
  if (std::ifstream in(file); in && std::getline(in, id) && IsDeviceId(id)) return id;
  if (std::filesystem::exists(file))
    LogWarning("[Platform] " + file.string() +
               " does not hold a device identifier; making a new one");
  id = NewDeviceId();
  std::ofstream out(file, std::ios::trunc);
  out << id << '\n';
  // Flushing brings a failed open or write to light while it can still be logged; this run uses
  // the identifier all the same.
  if (!out.flush()) LogWarning("[Platform] cannot keep the device identifier in " + file.string());
  return id;
}

}  // namespace engine
