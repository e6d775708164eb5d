#pragma once

// The pause menu on the office canvas ("Pause Menu", opened by "Top Panel/Menu Button"): it
// stops the clocks while open, sets the interface's scale through the given functions, switches
// the sound, and shows the cloud account of the app's backend (its download and unlink).

#include <functional>

#include "core/pause_menu_panel.hpp"
#include "engine/asset.hpp"
#include "game/app_scene.hpp"
#include "game/world_scene.hpp"

namespace game {

PauseMenuPanel* BuildPauseMenu(const engine::AssetRegistry& assets, engine::SceneObject* canvas,
                               const AppScene& app, std::function<float()> ui_scale,
                               std::function<void(float)> set_ui_scale);

// The menu's speed-up toggle ("Speed/Toggle"): a SpeedUpButton with the designer's speed and
// look ("PauseMenuSettings"), shown only in the worlds the settings name. The shared game speed
// it sets is the host's time scale, which the calendar and every game-seconds wait follow.
void AddSpeedUp(const engine::AssetRegistry& assets, PauseMenuPanel* menu,
                const WorldScene& worlds);

}  // namespace game
