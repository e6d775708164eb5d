#pragma once

// What the fuzz targets share: the entry point every target defines (libFuzzer calls it, and so
// does the replay driver of the normal build), a quiet log, and a scratch data folder.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace fuzz {

// Drops every log line: the targets log a lot per input and the log is not what they check.
void QuietLog();

// A folder of its own under the temporary folder, made once per process and emptied for every
// input; removed when the process ends normally.
const std::filesystem::path& ScratchFolder();
void EmptyScratchFolder();

// Writes `bytes` to `file` as they are.
void WriteBytes(const std::filesystem::path& file, std::string_view bytes);

// The bytes of a save file holding `plain` text: the text scrambled as the game scrambles its
// saves, or, when it is not valid UTF-8 (which no save can hold), the bytes as they are.
std::string SaveFileBytes(std::string_view plain);

inline std::string_view AsText(const std::uint8_t* data, std::size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}

// Stops the run the way a sanitizer would: a broken promise of the save code is a finding.
[[noreturn]] void Fail(const std::string& what);

}  // namespace fuzz

#include <memory>
#include <vector>

#include "engine/asset.hpp"
#include "engine/clock.hpp"
#include "persistence/user_data_manager.hpp"

namespace fuzz {

// The data sets as a fresh start of the game has them: the persistence content read into a
// registry of its own and the data manager pointed at the scratch folder, with a fixed clock.
struct DataRun {
  DataRun();
  engine::FixedClock clock;
  engine::AssetRegistry registry;
  User::Data::UserDataManager* manager = nullptr;

  // The data keys of every set: the persistent one, the worlds, the server-side one.
  std::vector<std::string> Keys() const;
};

// Checks what a save wrote: every main file in the scratch folder reads back as its set, and the
// set read back writes the very same text again (nothing is lost or changed by a round trip).
void CheckSavedFilesReadBack(const DataRun& run);

}  // namespace fuzz
