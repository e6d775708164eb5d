#pragma once

// The world's scenes behind the loading screen: every scene a world's scene group names is
// registered with the host (each is built from the prefab of its name), a scene loader loads the
// group of the world in play once the player's data has loaded and again after a prestige, and
// the loading panel covers the screen while it loads. While the panel is up the calendar waits and
// taps stop at the panel.

#include "core/loading_panel_controller.hpp"
#include "core/scene_loader.hpp"
#include "core/shared.hpp"
#include "engine/asset.hpp"
#include "engine/host.hpp"
#include "engine/ui.hpp"
#include "game/app_scene.hpp"
#include "game/world_scene.hpp"

namespace game {

struct LoadingScene {
  SceneLoader* loader = nullptr;
  LoadingPanelController* panel = nullptr;
  engine::ui::ShowHide* panel_show_hide = nullptr;  // null: the game runs without the panel
  // Whether the loading panel covers the screen now.
  bool shown() const { return panel_show_hide != nullptr && panel_show_hide->shown(); }
};

// Registers the scenes, builds the loader and, when `loading_screen` is set, the loading panel
// on a canvas of its own over every other.
LoadingScene BuildLoadingScene(engine::Host& host, const engine::AssetRegistry& assets,
                               const AppScene& app, const WorldScene& worlds, bool loading_screen);

}  // namespace game
