#pragma once

// Studio events in the scene: the events manager on the calendar's day changes, its prompt, its
// contribution summary and the encouragement taps on the office canvas, and the office lights and
// spotlight it dims and points.
//
// What hears what:
//   - the manager's event channel opens the prompt; the prompt's choice goes to the manager;
//   - the manager's pause channel holds the calendar under "events" (and lets it go);
//   - its dim channel fades the office lights to the dimmed level and back to where they were;
//   - its spotlight channels aim the office spotlight over the chosen member, follow the member
//     while it is shown, and put the lamp back as it was afterwards;
//   - its summary channels show the summary (and set the encouragement panel up, which shows it),
//     add each contribution, and end it (which hides the encouragement panel);
//   - the project manager's start channel makes every event possible again.

#include "engine/asset.hpp"
#include "engine/host.hpp"
#include "events/event_panels.hpp"
#include "events/events_manager.hpp"
#include "game/app_scene.hpp"
#include "game/office_scene.hpp"
#include "game/project_scene.hpp"
#include "staff/npc_details.hpp"

namespace game {

// Fades the office lights while an event runs and keeps the spotlight over the event's member.
class EventLights : public engine::Component {
 public:
  template <class Table>
  static void Describe(Table& t) {
    t.Field("dimmed_level", &EventLights::dimmed_level);
    t.Field("fade_seconds", &EventLights::fade_seconds);
    t.Field("spotlight_height", &EventLights::spotlight_height);
    t.Field("spotlight_angle", &EventLights::spotlight_angle);
    t.Field("spotlight_intensity", &EventLights::spotlight_intensity);
    t.Field("spotlight_range", &EventLights::spotlight_range);
  }

  float dimmed_level = 0.35f;
  float fade_seconds = 0.5f;
  float spotlight_height = 4.0f;  // above the member
  float spotlight_angle = 30.0f;
  float spotlight_intensity = 1.6f;
  float spotlight_range = 10.0f;

  engine::Lighting* lighting = nullptr;
  Events::EventsManager* manager = nullptr;

  void Dim(bool on);
  void ShowSpotlight(bool on);
  void Aim(const glm::vec3& target);
  bool dimmed() const { return dimmed_; }
  bool spotlight_on() const { return spotlight_on_; }

  void Update() override;

 private:
  bool dimmed_ = false;
  float level_before_ = 1.0f;
  bool spotlight_on_ = false;
  engine::Spotlight lamp_before_;
};

struct EventsScene {
  Events::EventsManager* manager = nullptr;
  Events::EventPromptPanel* prompt = nullptr;             // "Event Prompt"
  Events::EventsContributionSummaryPanel* summary = nullptr;  // "Event Summary"
  NPC::NPCEncouragementPanel* encouragement = nullptr;    // "Encouragement Panel"
  EventLights* lights = nullptr;
};

// Builds the manager from "EventsSceneSettings", places the three panels on the office canvas
// (a missing prefab is logged and leaves its panel out) and connects them as above.
EventsScene BuildEventsScene(engine::Host& host, const engine::AssetRegistry& assets,
                             const AppScene& app, const OfficeScene& office,
                             const ProjectScene& projects);

}  // namespace game
