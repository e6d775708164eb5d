#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string_view>
#include <system_error>

#include "engine/clock.hpp"

namespace User::Data {

// Called once the temporary file is written and synced, just before it replaces the target.
// Throwing from it aborts the write the way a crash at that moment would: the old file stays.
using BeforeReplaceHook = std::function<void(const std::filesystem::path& temporary,
                                             const std::filesystem::path& target)>;

// Replaces `file` with `bytes` so that a crash at any moment leaves either the old or the new
// file whole: the bytes go to "<file>.tmp-<pid>" in the same folder, which is flushed, synced
// and renamed over the file, and the folder is synced. `modified`, when given, becomes the
// file's last-write time. Throws std::system_error (or what the hook throws) on failure; the
// temporary file is removed then.
void WriteFileAtomically(const std::filesystem::path& file, std::string_view bytes,
                         std::optional<engine::DateTime> modified = std::nullopt,
                         const BeforeReplaceHook& before_replace = {});

// Removes the temporary files of atomic writes that killed runs left in `folder`: files named
// exactly "<name>.tmp-<pid>" whose process no longer runs. Nothing else is touched, and nothing in
// the folder's subfolders. Returns how many were removed.
int RemoveStaleTemporaryFiles(const std::filesystem::path& folder);

// The changes a save makes in the data folder: replacing a file and moving one aside. Saves use
// the real file system; tests hand a loader one that fails the way a full disk or a read-only
// folder does.
class FileWriter {
 public:
  virtual ~FileWriter() = default;
  // Replaces `file` with `bytes` as WriteFileAtomically does; throws on failure.
  virtual void Replace(const std::filesystem::path& file, std::string_view bytes,
                       std::optional<engine::DateTime> modified,
                       const BeforeReplaceHook& before_replace) const;
  // Renames `from` to `to`; a failure is reported through `error`.
  virtual void Rename(const std::filesystem::path& from, const std::filesystem::path& to,
                      std::error_code& error) const;

  // The real file system.
  static const FileWriter& System();
};

}  // namespace User::Data
