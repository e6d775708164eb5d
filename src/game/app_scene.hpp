#pragma once

// The part of the scene that starts, ticks and saves the game: the application component with
// the cloud backend component, the calendar, the asset state loader, and the channels that
// connect them to the data manager.

#include <string>

#include "calendar/time_manager.hpp"
#include "core/app_manager.hpp"
#include "engine/asset.hpp"
#include "engine/host.hpp"
#include "persistence/asset_state_loader.hpp"
#include "persistence/backend_manager.hpp"
#include "persistence/user_data_manager.hpp"
#include "services/cloud_backend.hpp"

namespace game {

struct AppScene {
  AppManager* app = nullptr;
  BackendManager* backend = nullptr;
  PauseGameManager* pause_game = nullptr;
  TimeManager* calendar = nullptr;
  User::Data::UserDataManager* data_manager = nullptr;
  AssetStateLoader* asset_loader = nullptr;  // currencies, categories and play time
};

// Builds the objects in the host's active scene. `backend` may be null (no service: the login
// fails at once and the game loads its local files); it must outlive the scene. The data manager
// must already know its folder and clock.
AppScene BuildAppScene(engine::Host& host, const engine::AssetRegistry& assets,
                       services::CloudBackend* backend, const std::string& device_id);

}  // namespace game
