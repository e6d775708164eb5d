#pragma once

// Studio events: designer-authored interruptions at set points of a project's progress. The
// calendar stops, the player picks a staff member, who goes back to the desk and, under a
// spotlight in the dimmed office, makes bursts of bonus contributions to the project, then extra
// ones for each encouragement tier the player reached by tapping. Each event happens at most
// once per project.
//
// An event's road, in order: a day change finds it due (CheckForEvents) → DoEvent pauses the
// calendar and raises the prompt → the prompt's choice (ProcessEvent) lets the calendar run while
// the member walks back to the desk → at the desk StartProcessEvent pauses the calendar again and
// runs the contributing routine → at its end the event is marked handled, the calendar, lights
// and spotlight come back and the summary panel can be closed.

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/game_event.hpp"
#include "core/shared.hpp"
#include "engine/asset.hpp"
#include "engine/fields.hpp"
#include "engine/object.hpp"
#include "engine/prefab.hpp"
#include "engine/routine.hpp"
#include "staff/events_stat.hpp"

struct DateTimeData;

#include "projects/project.hpp"

namespace NPC {
class NPCController;
}  // namespace NPC

template <>
struct engine::EnumNames<Events::Stat> {
  static constexpr std::pair<Events::Stat, std::string_view> kNames[] = {
      {Events::Stat::Animation, "Animation"},
      {Events::Stat::Writing, "Writing"},
      {Events::Stat::VoiceActing, "VoiceActing"},
      {Events::Stat::Sound, "Sound"}};
};

namespace Events {

// One studio event: its prompt's title and question, the share of the project's progress at
// which it is due, and the skill its contributions draw on.
class EventData : public engine::Asset {
 public:
  static constexpr std::string_view kTypeName = "EventData";
  template <class Table>
  static void Describe(Table& t) {
    t.Field("display_name", &EventData::display_name);
    t.Field("key", &EventData::key);
    t.Field("description", &EventData::description);
    t.Field("percentage_completion_to_trigger_at",
            &EventData::percentage_completion_to_trigger_at);
    t.Field("stat_to_use", &EventData::stat_to_use);
  }

  std::string display_name;
  std::string key;
  std::string description;  // "Who do you want to have " + description + "?"
  float percentage_completion_to_trigger_at = 0;  // 0 to 1
  Stat stat_to_use = Stat::Animation;
  bool triggered_this_project = false;  // handled in the current project; not saved
};

// The payload of the prompt's choice: the chosen member and the event.
using EventChoice = std::pair<NPC::NPCController*, EventData*>;
// The payload of one contribution shown on the summary: its kind (null: none) and amount.
using EventContribution = std::pair<Project::ProjectContribution*, int>;

// The skill of `member` that an event drawing on `stat` uses.
float StatValue(const NPC::NPCController& member, Stat stat);
// Contribution cycles of a member with level multiplier `level_multiplier`:
// max(floor(√L), 1) + 1.
int EventCycles(float level_multiplier);
// Whole contributions of a cycle whose drawn count is `count`: the count rounded up.
int ContributionCount(float count);

// Watches the current project's progress at each day change and runs its due events.
class EventsManager : public engine::Component {
 public:
  template <class Table>
  static void Describe(Table& t) {
    t.Field("_current_project", &EventsManager::_current_project);
    t.Field("_events", &EventsManager::_events);
    t.Field("_event_triggered", &EventsManager::_event_triggered);
    t.Field("_set_spotlight_target", &EventsManager::_set_spotlight_target);
    t.Field("_pause_time", &EventsManager::_pause_time);
    t.Field("_dim_lights", &EventsManager::_dim_lights);
    t.Field("_show_spotlight", &EventsManager::_show_spotlight);
    t.Field("_contribution_menu_show", &EventsManager::_contribution_menu_show);
    t.Field("_contribution_menu_handle_done", &EventsManager::_contribution_menu_handle_done);
    t.Field("_contribution_menu_add_contribution",
            &EventsManager::_contribution_menu_add_contribution);
    t.Field("_project_encouragement_bonus", &EventsManager::_project_encouragement_bonus);
    t.Field("_seconds_per_contribution", &EventsManager::_seconds_per_contribution);
  }

  Project::SharedProject* _current_project = nullptr;
  std::vector<EventData*> _events;  // list order is the priority
  GameEventData* _event_triggered = nullptr;       // payload: the EventData
  GameEventData* _set_spotlight_target = nullptr;  // payload: a glm::vec3 world position
  GameEvent* _pause_time = nullptr;
  GameEvent* _dim_lights = nullptr;
  GameEvent* _show_spotlight = nullptr;
  GameEvent* _contribution_menu_show = nullptr;
  GameEvent* _contribution_menu_handle_done = nullptr;
  GameEventData* _contribution_menu_add_contribution = nullptr;  // payload: EventContribution
  Utilities::Generic::SharedInt* _project_encouragement_bonus = nullptr;
  float _seconds_per_contribution = 0.5f;
  bool _event_in_progress = false;

  // At each day change: the first due event in list order, if nothing is in progress.
  void CheckForEvents(const DateTimeData& date_time_data);
  void DoEvent(EventData& event_data);
  // The prompt's choice; anything but an EventChoice with both parts is ignored.
  void ProcessEvent(const engine::Box& event_data_and_npc);
  void StartProcessEvent(NPC::NPCController& npc_controller, EventData& event_data);
  // Every event can happen again (a new project started).
  void ResetEvents();

  // The member handling the current event (null when none).
  NPC::NPCController* focus() const { return focus_; }

  void Start() override;
  void OnDestroy() override;

 private:
  engine::Routine ProcessEvent(NPC::NPCController& npc_controller, EventData& event_data);
  // One event contribution of the member, shown on the summary; returns the wait before the
  // next, in seconds.
  float Contribute(NPC::NPCController& npc_controller, EventData& event_data);
  void RaiseFlag(GameEvent* channel, bool flag);

  NPC::NPCController* focus_ = nullptr;
  bool listening_ = false;
};

// Lets content hold events.
void RegisterEventsAssets(engine::AssetRegistry& registry);
// The events' components, by the names prefabs use.
void RegisterEventsComponents(engine::ComponentTypes& types);

}  // namespace Events
