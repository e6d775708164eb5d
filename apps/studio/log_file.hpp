#pragma once

#include <filesystem>

namespace studio {

// Sends the game's log to `file` (started afresh each run); warnings and errors also go to
// stderr, and with `echo_all` every line does. When the file cannot be opened the log stays on
// stderr and says so.
void LogToFile(const std::filesystem::path& file, bool echo_all);

}  // namespace studio
