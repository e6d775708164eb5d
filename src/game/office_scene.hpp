#pragma once

#include <vector>

#include "calendar/time_manager.hpp"
#include "engine/asset.hpp"
#include "engine/host.hpp"
#include "engine/render.hpp"
#include "engine/ui.hpp"
#include "game/app_scene.hpp"
#include "game/economy_ui.hpp"
#include "game/office_status.hpp"
#include "office/office_manager.hpp"
#include "office/office_panel.hpp"

namespace game {

// Handles on the parts of the office scene that the game, the automatic player and tests use.
struct OfficeScene {
  engine::SceneObject* office = nullptr;  // the root of the 3D office
  // The office levels: one layout per level under "Layouts", of which the manager shows the
  // current one; the panel that sells the next and the bar button that opens it.
  Office::OfficeManager* office_manager = nullptr;
  Office::OfficePanel* office_panel = nullptr;
  engine::ui::Button* office_button = nullptr;
  engine::Camera* camera = nullptr;
  engine::Lighting* lighting = nullptr;

  engine::ui::Canvas* canvas = nullptr;
  OfficeStatus* status = nullptr;
  TopPanel* top_panel = nullptr;
  ClockManager* clock = nullptr;
  engine::ui::Text* date_text = nullptr;  // the day of the month
  engine::ui::Text* time_text = nullptr;
  engine::ui::Text* money_text = nullptr;  // the coin balance
  EconomyUi economy;
  engine::ui::Button* work_button = nullptr;
  engine::ui::Slider* lights_slider = nullptr;
  engine::ui::Button* name_button = nullptr;  // the studio's name: tapping it renames the studio
};

// The first scene, in the host's active scene: the office's layouts (one per office level, each
// with its floor, walls, rows of desks and chairs and its break room; the first one shown), a
// camera looking down over the floor, the lighting, and a canvas (540×960
// reference) with the top panel (the calendar and the coins) and a bottom bar with the studio's
// controls. All of it is built from the prefabs "Office", "Main Camera", "Lighting" and
// "Office Canvas"; the code connects the buttons and the slider to what they do.
// The office manager loads the office level once the persistent data set has loaded and writes it
// back with every save of `app`.
OfficeScene BuildOfficeScene(engine::Host& host, const engine::AssetRegistry& assets,
                             const AppScene& app);

}  // namespace game
