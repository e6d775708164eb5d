/*
 * Wires the studio events' manager to the calendar, the office lights and three panels through
 * event channels. BuildEventsScene fills the components from the scene settings, places the
 * panels, then subscribes one listener to the channels that exist, so the manager raises a channel
 * and the lambdas here pass it on. EventLights does the light work: it remembers the room's level
 * and the lamp before changing them, and restores both when switched off. Without the settings
 * asset the returned scene holds null pointers and no object is made.
 */
#include "game/events_scene.hpp"

#include <string>

#include "calendar/time_manager.hpp"
#include "core/component_listener.hpp"
#include "engine/log.hpp"
#include "engine/prefab.hpp"
#include "engine/tween.hpp"
#include "game/content.hpp"
#include "game/place_panel.hpp"
#include "staff/npc_controller.hpp"

namespace game {
namespace {

// The channel the prompt's choice arrives on, as the designer named it.
struct EventsChannels {
  GameEventData* choose_npc_for_event = nullptr;
  template <class Table>
  static void Describe(Table& t) {
    t.Field("choose_npc_for_event", &EventsChannels::choose_npc_for_event);
  }
};

}  // namespace

// A repeated call with the same state returns early. That protects level_before_: a second
// Dim(true) would otherwise store the already dimmed level as the one to return to.
void EventLights::Dim(bool on) {
  if (lighting == nullptr || on == dimmed_) return;
  dimmed_ = on;
  engine::Lighting* light = lighting;
  if (on) level_before_ = light->level;
  // With a dimmed_level of 0.35 and the lights at 0.8, the fade goes to 0.28, and switching off
  // fades back to 0.8.
  const float to = on ? dimmed_level * level_before_ : level_before_;
  // The fade reads and writes through a copied Lighting pointer, so the lighting has to live as
  // long as the fade runs.
  host().tweens().To<float>(
      &object(), [light] { return light->level; }, [light](float level) { light->level = level; },
      to, fade_seconds);
}

// Saves the whole lamp on the way in and copies it back on the way out, so position, angle, range
// and the enabled flag return together. The early return keeps a second "on" from saving the
// event's lamp over the original.
void EventLights::ShowSpotlight(bool on) {
  if (lighting == nullptr || on == spotlight_on_) return;
  spotlight_on_ = on;
  if (on) {
    lamp_before_ = lighting->spotlight;
    lighting->spotlight.enabled = true;
    lighting->spotlight.direction = {0.0f, -1.0f, 0.0f};
    lighting->spotlight.angle = spotlight_angle;
    lighting->spotlight.intensity = spotlight_intensity;
    lighting->spotlight.range = spotlight_range;
  } else {
    lighting->spotlight = lamp_before_;
  }
}

void EventLights::Aim(const glm::vec3& target) {
  if (lighting == nullptr) return;
  // Aimed before it is shown: the lamp it replaces is kept when it is shown.
  if (!spotlight_on_) ShowSpotlight(true);
  // Straight above the target, which the downward direction set in ShowSpotlight relies on.
  lighting->spotlight.position = target + glm::vec3(0.0f, spotlight_height, 0.0f);
}

// Follows the focused member each frame. The spotlight_on_ check has to stay: Aim switches a dark
// lamp on, so without it a focus alone would light the lamp.
void EventLights::Update() {
  if (!spotlight_on_ || manager == nullptr || manager->focus() == nullptr) return;
  Aim(manager->focus()->object().position());
}

EventsScene BuildEventsScene(engine::Host& host, const engine::AssetRegistry& assets,
                             const AppScene& app, const OfficeScene& office,
                             const ProjectScene& projects) {
  EventsScene scene;
  const auto* settings = assets.Find<SceneSettings>("EventsSceneSettings");
  if (settings == nullptr) {
    engine::LogWarning("[EventsScene] no \"EventsSceneSettings\": the studio has no events");
    return scene;
  }
  engine::SceneObject& root = host.CreateObject("Events");
  // Held inactive until the settings, pointers and listeners below are in place; switched on at
  // the end.
  root.SetActive(false);
  auto& manager = root.AddComponent<Events::EventsManager>();
  settings->Apply(manager, "Events/EventsManager", assets);
  auto& lights = root.AddComponent<EventLights>();
  settings->Apply(lights, "Events/EventLights", assets);
  lights.lighting = office.lighting;
  lights.manager = &manager;
  // The null checks further down look at channels that these Apply calls fill in, so subscribing
  // has to come after them.
  EventsChannels channels;
  settings->Apply(channels, "Events/Channels", assets);
  scene.manager = &manager;
  scene.lights = &lights;

  // Without an office canvas the panels are requested with a null parent, and the code below copes
  // with panels that come back null.
  engine::SceneObject* canvas = office.canvas != nullptr ? &office.canvas->object() : nullptr;
  scene.prompt =
      PlacePanel<Events::EventPromptPanel>(assets, canvas, "Event Prompt", "EventsScene");
  scene.summary = PlacePanel<Events::EventsContributionSummaryPanel>(
      assets, canvas, "Event Summary", "EventsScene");
  scene.encouragement =
      PlacePanel<NPC::NPCEncouragementPanel>(assets, canvas, "Encouragement Panel", "EventsScene");

  auto& listen = root.AddComponent<ComponentListener>();
  if (Events::EventPromptPanel* prompt = scene.prompt;
      prompt != nullptr && manager._event_triggered != nullptr)
    listen.Add(*manager._event_triggered,
               [prompt](const engine::Box& event) { prompt->ShowEventPrompt(event); });
  if (channels.choose_npc_for_event != nullptr)
    listen.Add(*channels.choose_npc_for_event,
               [&manager](const engine::Box& choice) { manager.ProcessEvent(choice); });
  if (TimeManager* calendar = app.calendar; calendar != nullptr && manager._pause_time != nullptr)
    listen.Add(*manager._pause_time, [calendar](bool pause) { calendar->Pause("events", pause); });
  if (manager._dim_lights != nullptr)
    listen.Add(*manager._dim_lights, [&lights](bool on) { lights.Dim(on); });
  if (manager._show_spotlight != nullptr)
    listen.Add(*manager._show_spotlight, [&lights](bool on) { lights.ShowSpotlight(on); });
  // The position arrives as an untyped box; a payload that is not a vec3 is ignored.
  if (manager._set_spotlight_target != nullptr)
    listen.Add(*manager._set_spotlight_target, [&lights](const engine::Box& position) {
      if (const auto* target = position.As<glm::vec3>()) lights.Aim(*target);
    });
  // Copied into locals so that the lambdas hold the panel pointers themselves: `scene` is a local
  // that is gone once this function returns.
  Events::EventsContributionSummaryPanel* summary = scene.summary;
  NPC::NPCEncouragementPanel* encouragement = scene.encouragement;
  if (manager._contribution_menu_show != nullptr)
    listen.Add(*manager._contribution_menu_show, [summary, encouragement] {
      if (summary != nullptr) summary->Show();
      if (encouragement != nullptr) encouragement->Setup();
    });
  if (summary != nullptr && manager._contribution_menu_add_contribution != nullptr)
    listen.Add(*manager._contribution_menu_add_contribution,
               [summary](const engine::Box& pair) { summary->AddContribution(pair); });
  if (manager._contribution_menu_handle_done != nullptr)
    listen.Add(*manager._contribution_menu_handle_done, [summary, encouragement] {
      if (summary != nullptr) summary->HandleDone();
      if (encouragement != nullptr) encouragement->Hide();
    });
  if (projects.manager != nullptr && projects.manager->_project_started != nullptr)
    listen.Add(*projects.manager->_project_started, [&manager] { manager.ResetEvents(); });

  root.SetActive(true);
  return scene;
}

}  // namespace game
