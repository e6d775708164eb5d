#pragma once

#include <filesystem>

namespace engine {

// The folder where the game keeps its saves and settings: `override` when not empty, else
// $XDG_DATA_HOME/studio (when that is an absolute path), else ~/.local/share/studio. It is
// created when missing. An override that cannot be created throws std::runtime_error; when the
// default cannot be created, a warning is logged and a folder under the system's temporary
// folder is used instead.
std::filesystem::path DataFolder(const std::filesystem::path& override_folder = {});

// Where DataFolder looks without an override (not created).
std::filesystem::path DefaultDataFolder();

}  // namespace engine
