#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string_view>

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

}  // namespace User::Data
