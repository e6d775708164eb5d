#pragma once

// The worlds and prestige in the office scene: the managers that keep the world in play, end it
// and pay its rewards, the prestige manager with the studio's progress towards a prestige, and
// their panels on the office canvas (the bottom bar's "Prestige" button, the prestige menu with its
// "Worlds" button, its confirm and details panels, the world selection and the results screen).

#include "engine/asset.hpp"
#include "engine/host.hpp"
#include "engine/ui.hpp"
#include "game/app_scene.hpp"
#include "game/office_scene.hpp"
#include "worlds/prestige.hpp"
#include "worlds/world_manager.hpp"

namespace game {

// When the automatic player prestiges: the requirement met and at least this many gems to gain.
struct PrestigeRule {
  double min_gems = 1;
  template <class Table>
  static void Describe(Table& t) {
    t.Field("min_gems", &PrestigeRule::min_gems);
  }
};

struct WorldScene {
  World::WorldManager* manager = nullptr;
  World::WorldConditionsManager* conditions = nullptr;
  World::WorldUnlockManager* unlocks = nullptr;
  World::ReloadManager* reload = nullptr;
  World::PrestigeManager* prestige = nullptr;
  World::PrestigeProgress* progress = nullptr;
  World::PrestigeStartingBonus* starting_bonus = nullptr;
  World::PrestigeMenuPanel* menu = nullptr;
  World::PrestigeConfirmPanel* confirm = nullptr;
  World::PrestigeDetailsPanel* details = nullptr;
  World::WorldSelectionPanel* selection = nullptr;
  World::WorldConditionsPanel* results = nullptr;
  World::WorldNamePanel* name_panel = nullptr;
  engine::ui::Button* prestige_button = nullptr;  // opens the prestige menu
  engine::ui::Button* worlds_button = nullptr;    // in the menu: opens the world selection
  PrestigeRule auto_rule;
  // Set when a world change asks for the scene to be built again from the saves.
  Utilities::Generic::SharedBool* scene_requested = nullptr;
};

// Builds the managers in the host's active scene and the panels under the office canvas, and
// connects the channels between them, the save and the asset state loader.
WorldScene BuildWorldScene(engine::Host& host, const engine::AssetRegistry& assets,
                           const AppScene& app, const OfficeScene& office);

}  // namespace game
