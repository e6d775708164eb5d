#pragma once

#include <filesystem>
#include <string>

namespace engine {

// The folder where the game keeps its saves and settings: `override` when not empty, else
// $XDG_DATA_HOME/studio (when that is an absolute path), else ~/.local/share/studio. It is
// created when missing. An override that cannot be created throws std::runtime_error; when the
// default cannot be created, a warning is logged and a folder under the system's temporary
// folder is used instead.
std::filesystem::path DataFolder(const std::filesystem::path& override_folder = {});

// Where DataFolder looks without an override (not created).
std::filesystem::path DefaultDataFolder();

// This device's identifier: a random identifier made on first start and kept in the file
// "device_id" of the data folder. It names the player's account on the cloud-save service, so
// it comes from the operating system's random source, not the game's seeded one. A file that
// cannot be read or written is logged; the game then goes on with a fresh identifier.
std::string DeviceId(const std::filesystem::path& data_folder);

}  // namespace engine
