/*
 * Starts studio events as a project progresses and plays them out. A day change leads to
 * CheckForEvents, which picks a due event; DoEvent pauses time and announces it. The choice of a
 * member comes back through ProcessEvent, which lets the member walk to the desk and then starts
 * the coroutine that makes contributions in timed cycles. _event_in_progress spans all of this,
 * from DoEvent to the end of the coroutine, and blocks further events meanwhile. The other parts
 * of the game are reached mainly by raising event channels, each skipped when null.
 */
#include "events/events_manager.hpp"

#include <algorithm>
#include <cmath>
#include <glm/glm.hpp>

#include "calendar/time_manager.hpp"
#include "engine/host.hpp"
#include "engine/log.hpp"
#include "events/event_panels.hpp"
#include "projects/project.hpp"
#include "staff/npc_animator.hpp"
#include "staff/npc_controller.hpp"

namespace Events {

// The least contributions a cycle adds to its cycle count before the random draw.
constexpr int kMinimumContributions = 3;
// How long the thinking bubbles and the victory pose last, and the pauses around them.
constexpr float kBubbleSeconds = 1.75f;
// Longer than kBubbleSeconds, leaving a quarter of a second after the bubble before contributions
// begin.
constexpr float kAfterBubbleSeconds = 2.0f;
constexpr float kAfterCycleSeconds = 0.15f;
// Used twice per cycle: once while the look is on and once after it is switched off.
constexpr float kSitLookSeconds = 1.0f;

float StatValue(const NPC::NPCController& member, Stat stat) {
  const NPC::NPCData& data = member.npc_data();
  switch (stat) {
    case Stat::Animation: return data.animation;
    case Stat::Writing: return data.writing;
    case Stat::VoiceActing: return data.voice_acting;
    case Stat::Sound: return data.sound;
  }
  // Reached only by a value outside the four cases.
  return 0;
}

// Cycles grow with the square root of the multiplier: 10 has a root of 3.16, floored to 3, giving
// 4 cycles. Anything below 4 gives 2, and clamping at zero keeps a negative value out of sqrt.
int EventCycles(float level_multiplier) {
  const int root = static_cast<int>(std::floor(std::sqrt(std::max(level_multiplier, 0.0f))));
  return std::max(root, 1) + 1;
}

// Rounds up, so a fractional draw such as 7.2 makes 8 contributions.
int ContributionCount(float count) { return static_cast<int>(std::ceil(count)); }

void EventsManager::Start() {
  // listening_ keeps a repeated Start from subscribing twice and tells OnDestroy whether there is
  // anything to undo.
  if (listening_) return;
  listening_ = true;
  TimeManager::OnDayChanged.Add({this, "CheckForEvents"},
                                [this](const DateTimeData& date) { CheckForEvents(date); });
}

void EventsManager::OnDestroy() {
  if (!listening_) return;
  listening_ = false;
  // OnDayChanged belongs to the TimeManager class, not to this object, so the handler capturing
  // this has to be removed before the manager goes away.
  TimeManager::OnDayChanged.Remove({this, "CheckForEvents"});
}

void EventsManager::RaiseFlag(GameEvent* channel, bool flag) {
  if (channel != nullptr) channel->Raise(name(), flag);
}

void EventsManager::CheckForEvents(const DateTimeData& /*date_time_data*/) {
  if (_current_project == nullptr || _event_in_progress) return;
  const Project::Project* project = _current_project->Value().get();
  // Completion is a fraction, with 1.0 meaning finished. A project without a type, or one already
  // complete, gets no events.
  if (project == nullptr || project->settings.type == nullptr || project->completed ||
      project->completion_percentage >= 1.0f)
    return;
  // The first due event in list order wins, and at most one starts per call. At 0.6 completion
  // with untriggered events set for 0.25 and 0.5, the earlier one in the list starts now and the
  // other waits for a later day change. A threshold equal to the completion counts as due.
  for (EventData* event : _events) {
    if (event == nullptr || event->triggered_this_project ||
        event->percentage_completion_to_trigger_at > project->completion_percentage)
      continue;
    DoEvent(*event);
    return;
  }
}

void EventsManager::DoEvent(EventData& event_data) {
  // Set before anything is raised, so a day change during the prompt or the walk cannot start a
  // second event.
  _event_in_progress = true;
  RaiseFlag(_pause_time, true);
  // Passed by reference because the prompt keeps a pointer to the payload and hands it back in its
  // choice; triggered_this_project must later be set on this same object.
  if (_event_triggered != nullptr) _event_triggered->Raise(name(), engine::Box::Ref(event_data));
}

void EventsManager::ProcessEvent(const engine::Box& event_data_and_npc) {
  const EventChoice* choice = event_data_and_npc.As<EventChoice>();
  if (choice == nullptr || choice->first == nullptr || choice->second == nullptr) {
    engine::LogWarning("[EventsManager] ProcessEvent | not a staff member and an event");
    return;
  }
  NPC::NPCController* member = choice->first;
  EventData* event = choice->second;
  focus_ = member;
  // The member walks back to the desk on the running clock.
  RaiseFlag(_pause_time, false);
  // The rest continues in the callback, where StartProcessEvent pauses time again before starting
  // the coroutine.
  member->FocusOfEvent([this, member, event] { StartProcessEvent(*member, *event); });
}

void EventsManager::StartProcessEvent(NPC::NPCController& npc_controller, EventData& event_data) {
  RaiseFlag(_pause_time, true);
  StartRoutine(ProcessEvent(npc_controller, event_data));
}

// Makes one contribution, announces it and returns how many seconds the coroutine should wait
// before the next. With _seconds_per_contribution at 0.4 the wait falls between 0.2 and 0.6.
float EventsManager::Contribute(NPC::NPCController& npc_controller, EventData& event_data) {
  // Stays a null kind with amount 0 when the member has no contribution controller. It is raised
  // all the same, and the summary panel ignores it.
  EventContribution made{nullptr, 0};
  if (npc_controller.contribution_controller != nullptr)
    made = npc_controller.contribution_controller->ContributeToProjectForEvent(
        event_data.stat_to_use);
  if (made.second == 0) engine::Log("[EventsManager] ProcessEvent | Contribution count: none");
  if (_contribution_menu_add_contribution != nullptr)
    _contribution_menu_add_contribution->Raise(name(), engine::Box::Of(made));
  return host().random().Range(0.5f * _seconds_per_contribution, 1.5f * _seconds_per_contribution);
}

// The coroutine keeps its parameters as references, so the member and the event must stay alive
// across every co_await until it finishes.
engine::Routine EventsManager::ProcessEvent(NPC::NPCController& npc_controller,
                                            EventData& event_data) {
  if (_set_spotlight_target != nullptr)
    _set_spotlight_target->Raise(name(), engine::Box::Of(npc_controller.object().position()));
  RaiseFlag(_dim_lights, true);
  RaiseFlag(_show_spotlight, true);
  RaiseFlag(_contribution_menu_show, true);
  if (npc_controller.contribution_controller != nullptr)
    npc_controller.contribution_controller->StopOnFire();
  engine::Log("[EventsManager] ProcessEvent " + std::string(npc_controller.member_name()) + ": " +
              event_data.key);

  // Computed once, so a level change during the event does not alter the number of cycles.
  const int cycles = EventCycles(npc_controller.GetLevelMultiplier());
  int cycles_done = 0;
  while (cycles > cycles_done) {
    npc_controller.ShowThinking(kBubbleSeconds);
    co_await engine::WaitForSeconds{kAfterBubbleSeconds};
    // With 3 cycles the draw lies between 6 and 12 for each cycle, so a higher level brings both
    // more cycles and more contributions in each.
    const float count = host().random().Range(static_cast<float>(kMinimumContributions + cycles),
                                              2.0f * (kMinimumContributions + cycles));
    engine::Logf(
        "[EventsManager] ProcessEvent | ContributeToProjectForEvent count: {0}/{1} "
        "num_contributions: {2}",
        cycles_done, cycles, count);
    for (int i = 0; i < ContributionCount(count); ++i)
      co_await engine::WaitForSeconds{Contribute(npc_controller, event_data)};
    co_await engine::WaitForSeconds{kAfterCycleSeconds};
    if (npc_controller.npc_animator != nullptr) npc_controller.npc_animator->TriggerSitLook(true);
    co_await engine::WaitForSeconds{kSitLookSeconds};
    if (npc_controller.npc_animator != nullptr) npc_controller.npc_animator->TriggerSitLook(false);
    co_await engine::WaitForSeconds{kSitLookSeconds};
    ++cycles_done;
  }

  // Read after the cycles, so a bonus that changed while they ran still counts. A value of 2 adds
  // two contributions; below 1 the whole bonus scene is skipped.
  const int bonus = _project_encouragement_bonus != nullptr ? _project_encouragement_bonus->Value()
                                                            : 0;
  engine::Logf("[EventsManager] ProcessEvent | BONUS!? count: {0}", bonus);
  if (bonus >= 1) {
    npc_controller.ShowThinkingBonus(kBubbleSeconds);
    co_await engine::WaitForSeconds{kAfterBubbleSeconds};
    npc_controller.ShowConfettiBurstEffect();
    engine::Logf(
        "[EventsManager] ProcessEvent | ContributeToProjectForEvent count: {0}/{1} "
        "bonus_contributions: {2}",
        cycles_done, cycles, bonus);
    for (int i = 0; i < bonus; ++i)
      co_await engine::WaitForSeconds{Contribute(npc_controller, event_data)};
    if (npc_controller.npc_animator != nullptr)
      npc_controller.npc_animator->AnimatorSitVictory(kBubbleSeconds);
  }

  // Marked as triggered before _event_in_progress is cleared, so the next check cannot pick this
  // event again. There is no co_await from here on, so the clean-up runs in one go.
  event_data.triggered_this_project = true;
  RaiseFlag(_pause_time, false);
  RaiseFlag(_dim_lights, false);
  RaiseFlag(_show_spotlight, false);
  RaiseFlag(_contribution_menu_handle_done, true);
  _event_in_progress = false;
  focus_ = nullptr;
  // Comes after the flag and focus_ are cleared, so whatever this call leads to finds the manager
  // free.
  npc_controller.DoneWithEvent();
  engine::Log("[EventsManager] ProcessEvent | Completed");
}

// The flag lives on the EventData objects, so clearing it makes the listed events available again
// for another project.
void EventsManager::ResetEvents() {
  for (EventData* event : _events)
    if (event != nullptr) event->triggered_this_project = false;
}

void RegisterEventsAssets(engine::AssetRegistry& registry) { registry.RegisterType<EventData>(); }

// Covers the panel components as well as the manager, which is why the panels' header is included.
void RegisterEventsComponents(engine::ComponentTypes& types) {
  types.Register<EventsManager>("EventsManager");
  types.Register<EventPromptPanel>("EventPromptPanel");
  types.Register<EventStaffRow>("EventStaffRow");
  types.Register<EventsContributionSummaryPanel>("EventsContributionSummaryPanel");
}

}  // namespace Events
