#pragma once

// The tutorial in the scene: the "Tutorial" prefab (its manager, window, background panel and
// arrow) on top of the office canvas, the arrow targets put on the canvas's widgets as the
// designer lists them, the manager's pause channel holding the calendar under "tutorial", and
// the arrow channels moving the arrow and the highlight.

#include <glm/glm.hpp>
#include <string>
#include <vector>

#include "engine/asset.hpp"
#include "engine/host.hpp"
#include "game/app_scene.hpp"
#include "game/office_scene.hpp"
#include "tutorial/tutorial.hpp"

namespace game {

// One arrow target the scene adds: the widget (a path under the canvas) and its step.
struct TutorialArrowPlacement {
  std::string path;
  Utilities::Tutorial::State* state = nullptr;
  glm::vec2 offset{0, 0};
  float rotation = 0;
  template <class Table>
  static void Describe(Table& t) {
    t.Field("path", &TutorialArrowPlacement::path);
    t.Field("state", &TutorialArrowPlacement::state);
    t.Field("offset", &TutorialArrowPlacement::offset);
    t.Field("rotation", &TutorialArrowPlacement::rotation);
  }
};

// A panel the tutorial opens when one step starts (and closes when another does): the path of
// its object on the office canvas, which carries its show/hide controller.
struct TutorialPanelOnStep {
  std::string path;
  Utilities::Tutorial::State* show_on = nullptr;
  Utilities::Tutorial::State* hide_on = nullptr;
  template <class Table>
  static void Describe(Table& t) {
    t.Field("path", &TutorialPanelOnStep::path);
    t.Field("show_on", &TutorialPanelOnStep::show_on);
    t.Field("hide_on", &TutorialPanelOnStep::hide_on);
  }
};

struct TutorialScene {
  Utilities::Tutorial::TutorialManager* manager = nullptr;
  Utilities::Tutorial::TutorialArrow* arrow = nullptr;
  std::vector<Utilities::Tutorial::ArrowTarget*> targets;
};

// Builds the tutorial from "TutorialSceneSettings" (a missing prefab or settings is logged and
// leaves the game without a tutorial).
TutorialScene BuildTutorialScene(engine::Host& host, const engine::AssetRegistry& assets,
                                 const AppScene& app, const OfficeScene& office);

}  // namespace game
