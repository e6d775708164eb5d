/*
 * Puts the tutorial on the office canvas and ties its steps to widgets, panels and the calendar.
 * The settings fill a TutorialWiring, whose values are copied into one ArrowTarget per usable
 * placement and one ShowOnTutorialState per usable panel entry. The targets and the arrow share
 * the show and dismiss channels: a target is given both, and the listener here passes what is
 * raised on them to the arrow. The manager's pause channel drives the calendar in the same way.
 * Missing settings, prefab or canvas give an empty scene; a bad placement is logged and skipped.
 */
#include "game/tutorial_scene.hpp"

#include "calendar/time_manager.hpp"
#include "core/component_listener.hpp"
#include "engine/log.hpp"
#include "engine/prefab.hpp"
#include "game/content.hpp"

namespace game {
namespace {

namespace tutorial = Utilities::Tutorial;

// Lives only while the scene is built: SceneSettings fills it through Describe, and the components
// take copies of its pointers.
struct TutorialWiring {
  GameEventData* show_arrow = nullptr;
  GameEvent* dismiss_arrow = nullptr;
  std::vector<TutorialArrowPlacement> arrow_targets;
  std::vector<TutorialPanelOnStep> panels_on_steps;
  GameEvent* states_updated = nullptr;
  User::Data::UserDataPersistentContainer* data_persistent = nullptr;
  template <class Table>
  static void Describe(Table& t) {
    t.Field("show_arrow", &TutorialWiring::show_arrow);
    t.Field("dismiss_arrow", &TutorialWiring::dismiss_arrow);
    t.Field("arrow_targets", &TutorialWiring::arrow_targets);
    t.Field("panels_on_steps", &TutorialWiring::panels_on_steps);
    t.Field("states_updated", &TutorialWiring::states_updated);
    t.Field("data_persistent", &TutorialWiring::data_persistent);
  }
};

}  // namespace

TutorialScene BuildTutorialScene(engine::Host& host, const engine::AssetRegistry& assets,
                                 const AppScene& app, const OfficeScene& office) {
  TutorialScene scene;
  const auto* settings = assets.Find<SceneSettings>("TutorialSceneSettings");
  const auto* prefab = assets.Find<engine::Prefab>("Tutorial");
  engine::SceneObject* canvas = office.canvas != nullptr ? &office.canvas->object() : nullptr;
  // Tested together before anything is made, so the scene comes back with its members empty rather
  // than half built.
  if (settings == nullptr || prefab == nullptr || canvas == nullptr) {
    engine::LogWarning("[TutorialScene] no tutorial settings, prefab or canvas: no tutorial");
    return scene;
  }
  TutorialWiring wiring;
  settings->Apply(wiring, "Tutorial/Wiring", assets);

  // The window over everything else on the canvas, and the arrow over the window.
  engine::SceneObject& made = prefab->Instantiate(*canvas);
  scene.manager = made.GetComponent<tutorial::TutorialManager>();
  // The arrow is optional: without its prefab the targets are still registered, but no listener is
  // attached to draw it.
  if (const auto* arrow = assets.Find<engine::Prefab>("Tutorial Arrow"))
    scene.arrow = arrow->Instantiate(*canvas).GetComponent<tutorial::TutorialArrow>();

  // The arrow targets on the widgets they point at; each listens to its step from its start.
  for (const TutorialArrowPlacement& placement : wiring.arrow_targets) {
    engine::SceneObject* widget = engine::FindByPath(*canvas, *canvas, placement.path);
    // A placement needs both its widget and its state; the warning names the path in either case.
    if (widget == nullptr || placement.state == nullptr) {
      engine::LogWarning("[TutorialScene] no arrow target \"" + placement.path + "\"");
      continue;
    }
    // The component sits on the widget itself. Register comes last, once the state, offset,
    // rotation and channels are in place.
    auto& target = widget->AddComponent<tutorial::ArrowTarget>();
    target._state_to_trigger_on = placement.state;
    target._offset_from_center = placement.offset;
    target._arrow_rotation = placement.rotation;
    target._show_arrow = wiring.show_arrow;
    target._dismiss_arrow = wiring.dismiss_arrow;
    target.Register();
    scene.targets.push_back(&target);
  }

  engine::SceneObject& root = host.CreateObject("Tutorial Wiring");
  root.SetActive(false);
  // Panels a step opens itself (the studio's name at the first step: the welcome notice that
  // asks for it may have timed out before the player read it). Their controllers live on this
  // object, which stays on while the panels come and go.
  for (const TutorialPanelOnStep& placement : wiring.panels_on_steps) {
    engine::SceneObject* panel = engine::FindByPath(*canvas, *canvas, placement.path);
    auto* show_hide = panel != nullptr ? panel->GetComponent<engine::ui::ShowHide>() : nullptr;
    if (show_hide == nullptr) {
      engine::LogWarning("[TutorialScene] no panel with a show/hide controller at \"" +
                         placement.path + "\"");
      continue;
    }
    // One controller per placement, so a panel listed twice gets two, each with its own show and
    // hide steps.
    auto& on_step = root.AddComponent<tutorial::ShowOnTutorialState>();
    on_step._state_to_show_on = placement.show_on;
    on_step._state_to_hide_on = placement.hide_on;
    on_step._tutorial_states_updated = wiring.states_updated;
    on_step._data_persistent = wiring.data_persistent;
    on_step._show_hide = show_hide;
  }

  auto& listen = root.AddComponent<ComponentListener>();
  // Pause is called with the same "tutorial" key for both values: true stops the calendar, false
  // lifts that pause.
  if (TimeManager* calendar = app.calendar;
      calendar != nullptr && scene.manager != nullptr && scene.manager->_pause_time != nullptr)
    listen.Add(*scene.manager->_pause_time,
               [calendar](bool pause) { calendar->Pause("tutorial", pause); });
  if (tutorial::TutorialArrow* arrow = scene.arrow; arrow != nullptr) {
    if (wiring.show_arrow != nullptr)
      listen.Add(*wiring.show_arrow, [arrow](const engine::Box& at) { arrow->Show(at); });
    if (wiring.dismiss_arrow != nullptr)
      listen.Add(*wiring.dismiss_arrow, [arrow] { arrow->Dismiss(); });
  }
  root.SetActive(true);
  return scene;
}

}  // namespace game
