/*
 * Runs tutorials as graphs of steps, showing one window and remembering finished steps in the
 * persistent data. After a load, UpdateState reads the saved flags and arms the open steps; an
 * armed step shows once its entrance trigger has fired and its delay is over. Its exit triggers
 * then lead to Increment, which saves it as done and arms the steps on its paths. Triggers are
 * shared assets, so the listeners, timers and flags for each step live in the manager. Other
 * components follow steps through their start and exit hooks or the saved flags, and the arrow
 * follows its target's rectangle.
 */
#include "tutorial/tutorial.hpp"

#include <algorithm>
#include <cmath>

#include "engine/host.hpp"
#include "engine/log.hpp"
#include "engine/tween.hpp"

namespace Utilities::Tutorial {

// --- Triggers --------------------------------------------------------------------------------

void ButtonPressTutorialTrigger::SetupTrigger(TutorialManager& manager, State& state,
                                              StateCallback /*on_triggered*/, bool exit_trigger) {
  // As an entrance or early-end trigger this does nothing. As an exit trigger it needs no
  // callback, because SetCloseButtonActive binds the button straight to Increment.
  if (!exit_trigger) return;  // only the window's button ends a step
  manager.SetCloseButtonActive(state);
  manager.SetWindowSeeThrough(false);
  manager.SetBackgroundPanelActive(true);
}

namespace {

// Used as exit trigger, an event leaves the window up but lets the player reach the game.
void SeeThrough(TutorialManager& manager, bool exit_trigger) {
  if (!exit_trigger) return;
  manager.SetCloseButtonInactive();
  manager.SetWindowSeeThrough(true);
  manager.SetBackgroundPanelActive(false);
}

}  // namespace

void GameEventTutorialTrigger::SetupTrigger(TutorialManager& manager, State& state,
                                            StateCallback on_triggered, bool exit_trigger) {
  // The look of the window is set before the null check, so a trigger without an event still makes
  // the window see-through.
  SeeThrough(manager, exit_trigger);
  if (game_event_to_trigger_on == nullptr) return;
  GameEventListener& listener = manager.EventListener(state);
  State* step = &state;
  // The listener belongs to the step and is bound anew for each use, so an entrance event is
  // replaced when the exit trigger is set up. The callback keeps a pointer to the step, whose
  // asset must outlive the listener.
  listener.UpdateComponent(game_event_to_trigger_on,
                           [step, on_triggered](bool) { on_triggered(*step); });
  listener.SetEnabled(true);
}

void GameEventDataTutorialTrigger::SetupTrigger(TutorialManager& manager, State& state,
                                                StateCallback on_triggered, bool exit_trigger) {
  SeeThrough(manager, exit_trigger);
  if (game_event_data_to_trigger_on == nullptr) return;
  GameEventDataListener& listener = manager.DataEventListener(state);
  State* step = &state;
  listener.UpdateComponent(game_event_data_to_trigger_on,
                           [step, on_triggered](const engine::Box&) { on_triggered(*step); });
  listener.SetEnabled(true);
}

namespace {

// Both parameters are taken by value because the coroutine resumes after its caller has returned;
// a reference to the caller's function would dangle by then.
engine::Routine WaitThen(float seconds, std::function<void()> then) {
  co_await engine::WaitForSeconds{seconds};
  then();
}

}  // namespace

void TimedTutorialTrigger::SetupTrigger(TutorialManager& manager, State& state,
                                        StateCallback on_triggered, bool /*exit_trigger*/) {
  State* step = &state;
  // The wait runs as one of the manager's routines, so StopAllRoutines in UpdateState, Increment
  // or SkipTutorial cancels it.
  manager.StartRoutine(WaitThen(time_until_trigger, [step, on_triggered] { on_triggered(*step); }));
}

namespace {

// The value under `key` in the world's table `table`, as a number (a string counts 1 when not
// empty, a flag 1 when true); 0 when absent.
double SavedValue(const User::Data::UserDataWorld& world, const std::string& table,
                  const std::string& key) {
  if (table == "strings") return world.strings.Get(key, std::string()).empty() ? 0 : 1;
  if (table == "bools") return world.bools.Get(key, false) ? 1 : 0;
  if (table == "ints") return world.ints.Get(key, 0);
  if (table == "doubles") return world.doubles.Get(key, 0.0);
  // An unknown table name counts as 0, so a trigger with a positive `at_least` is not met, and the
  // log names the table.
  engine::LogWarning("[Tutorial] no saved table \"" + table + "\"");
  return 0;
}

}  // namespace

bool SavedValueRetroactiveTutorialTrigger::CheckIfTriggerMet(State& state,
                                                             const StateCallback& on_triggered) {
  // Before the world has loaded, its tables cannot be judged, so the answer is no and the step
  // keeps its saved flag.
  if (world_data == nullptr || !world_data->data.is_loaded()) return false;
  // Meeting the bound exactly is enough. For a flag or a string, `at_least` 1 asks for true or for
  // any text, since these count as 0 or 1.
  if (SavedValue(world_data->data, table, key) < at_least) return false;
  if (on_triggered) on_triggered(state);
  return true;
}

bool PastProjectsRetroactiveTutorialTrigger::CheckIfTriggerMet(State& state,
                                                               const StateCallback& on_triggered) {
  if (world_data == nullptr || !world_data->data.is_loaded()) return false;
  if (static_cast<int>(world_data->data.projects_past.Value().size()) < count) return false;
  if (on_triggered) on_triggered(state);
  return true;
}

RewardAlertInfo State::notification_contents() const {
  RewardAlertInfo info;
  info.title = notification_title;
  info.description = notification_description;
  info.icon = notification_icon;
  return info;
}

// --- TutorialWindow --------------------------------------------------------------------------

void TutorialWindow::SetActive(bool active, bool immediate) {
  active_ = active;
  if (_canvas_group == nullptr) return;
  _canvas_group->interactable = active;
  _canvas_group->blocks_raycasts = active;
  // Stops the window's running tweens first; otherwise an earlier fade could go on writing alpha
  // over the value set here.
  host().tweens().Kill(object());
  const float alpha = active ? 1.0f : 0.0f;
  if (immediate) {
    _canvas_group->alpha = alpha;
  } else {
    host().tweens().Fade(*_canvas_group, alpha, _fade_seconds);
  }
}

// Keeps the wanted values apart from the fitted ones, so a window squeezed on a small screen gets
// its full size back when there is room again.
void TutorialWindow::Place(glm::vec2 position, glm::vec2 size) {
  wanted_position_ = position;
  wanted_size_ = size;
  placed_ = true;
  Fit();
}

// Shrinks the window to the parent's area less the margin, then moves it inside. With an 800 by
// 600 area and a margin of 10, the room is 780 by 580; a 400 by 200 window may then sit up to 190
// from the centre either way, so a wanted x of 300 becomes 190.
void TutorialWindow::Fit() {
  auto* rect = object().GetComponent<engine::ui::RectTransform>();
  const engine::SceneObject* parent = object().parent();
  const auto* area =
      parent != nullptr ? parent->GetComponent<engine::ui::RectTransform>() : nullptr;
  if (!placed_ || rect == nullptr) return;
  glm::vec2 size = wanted_size_;
  glm::vec2 position = wanted_position_;
  if (area != nullptr && area->rect.width > 0 && area->rect.height > 0) {
    // The floor of 1 keeps the size positive when the margins eat up the area. As size never
    // exceeds room, `spare` is not negative and the clamp's bounds stay in order.
    const glm::vec2 room = glm::max(
        glm::vec2(area->rect.width, area->rect.height) - glm::vec2(2 * _margin), glm::vec2(1));
    size = glm::min(size, room);
    // A centred anchor: the window's centre may move half the spare room either way.
    const glm::vec2 spare = (room - size) * 0.5f;
    position = glm::clamp(position, -spare, spare);
  }
  // LateUpdate calls this every frame while the window is active; without this return the UI
  // layout would be invalidated each time.
  if (rect->size_delta == size && rect->anchored_position == position) return;
  rect->size_delta = size;
  rect->anchored_position = position;
  host().InvalidateUiLayout();
}

void TutorialWindow::LateUpdate() {
  // The screen or the UI scale may have changed since the window was placed.
  if (active_) Fit();
}

// One loop is a leg 30 units out and a leg back. The second ends at the position read here, so
// each loop starts where the last one ended.
void TutorialWindow::Bounce(bool horizontal) {
  auto* rect = object().GetComponent<engine::ui::RectTransform>();
  if (rect == nullptr) return;
  const glm::vec2 home = rect->anchored_position;
  const glm::vec2 away = home + (horizontal ? glm::vec2(30, 0) : glm::vec2(0, 30));
  engine::Sequence bounce = host().tweens().NewSequence();
  bounce.Append(host().tweens().AnchorPos(*rect, away, 1.0f).SetEase(engine::Ease::kOutQuad));
  bounce.Append(host().tweens().AnchorPos(*rect, home, 1.0f).SetEase(engine::Ease::kOutQuad));
  bounce.SetLoops(10);
}

// --- TutorialManager -------------------------------------------------------------------------

User::Data::UserDataPersistent* TutorialManager::persistent() const {
  return _data_persistent != nullptr ? &_data_persistent->data : nullptr;
}

void TutorialManager::Start() {
  listener_ = object().FindChild("Listener");
  if (listener_ == nullptr) listener_ = &object().CreateChild("Listener");
  // The choice is made once here; the methods that show, bind and clear the button work on
  // `window_button_` alone.
  window_button_ = _use_confirm_button_over_close ? _confirm_button : _close_button;
  Button(_close_button, false);
  Button(_confirm_button, false);
  if (_skip_button != nullptr) {
    _skip_button->on_click.Remove({this, "SkipTutorial"});
    _skip_button->on_click.Add({this, "SkipTutorial"}, [this] { SkipTutorial(); });
  }
  SetBackgroundPanelActive(false);
  SetWindowInactive();
  if (_show_hide != nullptr) _show_hide->Hide();
  if (_data_persistent != nullptr) {
    waiting_ = true;
    // Asked for last, because UpdateState relies on the listener child and on the buttons and
    // window being in their resting state.
    _data_persistent->data.IsLoaded({this, "UpdateState"}, [this] { UpdateState(); });
  }
}

// The handlers removed here capture this manager, so leaving one behind would let a later load or
// click call into a destroyed object.
void TutorialManager::OnDestroy() {
  if (waiting_ && _data_persistent != nullptr)
    _data_persistent->data.StopWaiting({this, "UpdateState"});
  waiting_ = false;
  if (_skip_button != nullptr) _skip_button->on_click.Remove({this, "SkipTutorial"});
  if (window_button_ != nullptr) window_button_->on_click.Remove({this, "Increment"});
}

void TutorialManager::Button(engine::ui::Button* button, bool active) {
  if (button != nullptr) button->object().SetActive(active);
}

// Brings the manager to rest, then walks each set valid in the current world. AddStateToDict has
// to run before AddListeners, which decides from the status map what is done. A set that does not
// list the current world is skipped entirely.
void TutorialManager::UpdateState() {
  // A new load (another world, a restart of the graph) starts from the saved flags.
  StopAllRoutines();
  for (auto& [state, listener] : event_listeners_) listener->SetEnabled(false);
  for (auto& [state, listener] : data_event_listeners_) listener->SetEnabled(false);
  SetWindowInactive();
  current_ = nullptr;
  const World::WorldData* world = _current_world != nullptr ? _current_world->world : nullptr;
  for (States* set : _tutorial_state_sets) {
    if (set == nullptr) continue;
    if (std::find(set->valid_worlds.begin(), set->valid_worlds.end(), world) ==
        set->valid_worlds.end())
      continue;
    AddStateToDict(set->list);
    const int prestige =
        _data_world != nullptr ? _data_world->data.analytics.Get("prestige", 0) : 0;
    // Prestige 0 and 1 still run such a set; from 2 on, its root steps are marked done instead of
    // armed. Steps further down the paths keep their saved flags.
    if (!set->disable_after_second_prestige || prestige <= 1) {
      AddListeners(set->list);
    } else {
      for (State* root : set->list) {
        if (root == nullptr) continue;
        _state_status[root->key] = true;
        if (User::Data::UserDataPersistent* data = persistent())
          data->tutorial_states.Set(root->key, true);
      }
    }
  }
  // Raised once all flags are settled, since listeners such as ActionOnTutorialState answer by
  // reading them.
  if (_tutorial_states_updated != nullptr) _tutorial_states_updated->Raise(name(), true);
}

// Copies saved flags into the status map for the steps and, by recursion, for everything on their
// paths. Nothing marks a step as visited, so the paths must not form a loop.
void TutorialManager::AddStateToDict(const std::vector<State*>& states) {
  User::Data::UserDataPersistent* data = persistent();
  for (State* state : states) {
    if (state == nullptr) continue;
    // Fallbacks run before the saved flag is read: one that is met writes true to the saved data,
    // and the lookup below then finds the step done. The first one met ends the search.
    for (RetroactiveTutorialTrigger* fallback : state->fallback_triggers) {
      if (fallback == nullptr) continue;
      const bool met = fallback->CheckIfTriggerMet(*state, [data](State& done) {
        if (data != nullptr) data->tutorial_states.Set(done.key, true);
      });
      if (met) break;
    }
    bool done = false;
    if (data != nullptr) {
      const auto& saved = data->tutorial_states.Value();
      if (auto it = saved.find(state->key); it != saved.end()) {
        done = it->second;
      } else {
        // A step not seen before gets an explicit false in the saved data. Without persistent
        // data, every step simply starts as not done.
        data->tutorial_states.Set(state->key, false);
      }
    }
    _state_status[state->key] = done;
    AddStateToDict(state->paths);
  }
}

// Passes through finished steps to the first open ones and arms those whose requirements are met.
// It goes no deeper, because Increment arms the next steps when an open one ends. In a chain of A
// done, B open and C open, B alone is armed.
void TutorialManager::AddListeners(const std::vector<State*>& states) {
  for (State* state : states) {
    if (state == nullptr) continue;
    if (IsDone(state->key)) {
      AddListeners(state->paths);
    } else if (AreRequirementsMet(*state)) {
      SetupEntranceTrigger(*state);
    }
  }
}

// A key missing from the map counts as not done, so asking about an unknown step adds no entry.
bool TutorialManager::IsDone(const std::string& key) const {
  auto it = _state_status.find(key);
  return it != _state_status.end() && it->second;
}

// An empty list is met, and null entries are ignored.
bool TutorialManager::AreRequirementsMet(const State& state) const {
  return std::all_of(
      state.requirements.begin(), state.requirements.end(),
      [this](const State* required) { return required == nullptr || IsDone(required->key); });
}

engine::Routine TutorialManager::AfterSeconds(float seconds, std::function<void()> then) {
  co_await engine::WaitForSeconds{seconds};
  then();
}

// The flag is cleared before the wait starts, so a step armed again has to sit out its full delay
// once more.
void TutorialManager::StartStateTimer(State& state) {
  _state_timer_finished[state.key] = false;
  State* step = &state;
  StartRoutine(AfterSeconds(state.delay_before_step, [this, step] { StateTimerFinished(*step); }));
}

// Makes the step's listener on first use and returns the same one after that, for entrance and
// exit triggers alike. The holder is switched off while the component is added and disabled, so it
// is not live before a trigger gives it an event.
GameEventListener& TutorialManager::EventListener(State& state) {
  auto it = event_listeners_.find(&state);
  if (it != event_listeners_.end()) return *it->second;
  const bool active = listener_->active_self();
  listener_->SetActive(false);
  auto& made = listener_->AddComponent<GameEventListener>();
  made.SetEnabled(false);
  listener_->SetActive(active);
  event_listeners_[&state] = &made;
  return made;
}

GameEventDataListener& TutorialManager::DataEventListener(State& state) {
  auto it = data_event_listeners_.find(&state);
  if (it != data_event_listeners_.end()) return *it->second;
  const bool active = listener_->active_self();
  listener_->SetActive(false);
  auto& made = listener_->AddComponent<GameEventDataListener>();
  made.SetEnabled(false);
  listener_->SetActive(active);
  data_event_listeners_[&state] = &made;
  return made;
}

// Switches the child that holds every step's listeners. Callers turn it off while they bind
// triggers and on again after, so all listeners pause together for that moment.
void TutorialManager::SetListening(bool on) {
  if (listener_ != nullptr) listener_->SetActive(on);
}

void TutorialManager::DisableListeners(State& state) {
  if (auto it = event_listeners_.find(&state); it != event_listeners_.end())
    it->second->SetEnabled(false);
  if (auto it = data_event_listeners_.find(&state); it != data_event_listeners_.end())
    it->second->SetEnabled(false);
}

// Starts the delay and listens for the entrance at the same time, so the two run side by side
// rather than one after the other. Flags from an earlier arming are cleared first.
void TutorialManager::SetupEntranceTrigger(State& state) {
  StartStateTimer(state);
  _state_triggered[state.key] = false;
  if (listener_ == nullptr) return;
  DisableListeners(state);
  if (state.entrance_triggers.empty()) {
    // The step shows after its delay; its ending events count from now, so that a player
    // quicker than the delay finishes the step instead of waiting for an event that has passed.
    SetListening(false);
    // The last argument is false although these are exit triggers: the window is not up yet, so
    // they must not touch its button, alpha or background.
    for (TutorialTrigger* trigger : state.exit_triggers)
      if (trigger != nullptr && trigger->ends_step_early())
        trigger->SetupTrigger(
            *this, state, [this](State& s) { Increment(s); }, false);
    SetListening(true);
    StateTriggered(state);
    return;
  }
  SetListening(false);
  for (TutorialTrigger* trigger : state.entrance_triggers)
    if (trigger != nullptr)
      trigger->SetupTrigger(
          *this, state, [this](State& s) { StateTriggered(s); }, false);
  SetListening(true);
}

// Trigger and timer each set their flag and ask the same question, so their order does not matter.
// With a delay of 2 seconds, a trigger after 0.5 shows the step at 2, and a trigger after 5 shows
// it at 5.
void TutorialManager::StateTriggered(State& state) {
  _state_triggered[state.key] = true;
  CheckIfStateCanProceed(state);
}

void TutorialManager::StateTimerFinished(State& state) {
  _state_timer_finished[state.key] = true;
  CheckIfStateCanProceed(state);
}

void TutorialManager::CheckIfStateCanProceed(State& state) {
  // A step already shown (or done) does not show again when a late trigger fires.
  if (current_ == &state || IsDone(state.key)) return;
  if (_state_triggered[state.key] && _state_timer_finished[state.key]) SetWindowActive(state);
}

// Puts the step on screen in a fixed order: time is paused, the window placed and filled, then
// shown, then the start events raised, and the exit triggers set up at the end. A step marked
// `passthrough` goes through the same order with the window and skip button hidden.
void TutorialManager::SetWindowActive(State& state) {
  current_ = &state;
  if (state.pause_time_on_entry && _pause_time != nullptr) _pause_time->Raise(name(), true);
  if (tutorialWindow != nullptr) {
    if (tutorialWindow->_arrow != nullptr) tutorialWindow->_arrow->SetActive(state.arrow);
    if (auto* rect = tutorialWindow->object().GetComponent<engine::ui::RectTransform>()) {
      // The present place and size are the defaults, so a step with no position or size flag keeps
      // those of the window as it stands. If several flags are set, the last in the array wins:
      // top and bottom together give bottom.
      glm::vec2 position = rect->anchored_position;
      glm::vec2 size = rect->size_delta;
      const bool positions[] = {state.position_top, state.position_middle, state.position_bottom};
      for (std::size_t i = 0; i < 3 && i < _positions.size(); ++i)
        if (positions[i]) position = _positions[i];
      const bool sizes[] = {state.size_large, state.size_small, state.size_wide};
      for (std::size_t i = 0; i < 3 && i < _sizes.size(); ++i)
        if (sizes[i]) size = _sizes[i];
      // Place fits the window to its parent's rectangle, which has to be current before it is
      // read.
      host().EnsureUiLayout();  // the canvas's rectangle as it is now
      tutorialWindow->Place(position, size);
    }
    PlaceSkipButton();
    if (tutorialWindow->_text != nullptr) tutorialWindow->_text->text = state.text;
    if (tutorialWindow->_title != nullptr) tutorialWindow->_title->text = state.title;
  }
  if (state.passthrough) {
    if (_show_hide != nullptr) _show_hide->Hide();
    if (tutorialWindow != nullptr) tutorialWindow->SetActive(false, true);
  } else {
    if (_show_hide != nullptr) _show_hide->Show();
    if (tutorialWindow != nullptr) tutorialWindow->SetActive(true, false);
  }
  Button(_skip_button, !state.passthrough);
  if (state.game_event_to_fire_on_start != nullptr)
    state.game_event_to_fire_on_start->Raise(name(), true);
  state.OnStateStart.Invoke();
  if (state.has_notification())
    state.notification_game_event->Raise(name(), engine::Box::Of(state.notification_contents()));
  // Comes after SetActive because button and event triggers set alpha, taps and background
  // themselves, ending the fade that SetActive began.
  SetupExitTrigger(state);
}

void TutorialManager::SetupExitTrigger(State& state) {
  // Entrance and exit share the step's listeners, so the entrance event is switched off before the
  // exit triggers bind theirs.
  DisableListeners(state);
  // A step with no exit triggers ends as soon as it has been shown and its start events have been
  // raised.
  if (state.exit_triggers.empty()) {
    Increment(state);
    return;
  }
  SetListening(false);
  // Button and event triggers each set the look of the window, so when a step mixes them the last
  // in the list decides whether it is solid with a button or see-through without one.
  for (TutorialTrigger* trigger : state.exit_triggers)
    if (trigger != nullptr)
      trigger->SetupTrigger(
          *this, state, [this](State& s) { Increment(s); }, true);
  SetListening(true);
}

// Ends a step, saves it and schedules what follows. A step on the paths whose other requirements
// are still open is passed over; finishing another step that leads to it checks it again.
void TutorialManager::Increment(State& state) {
  if (IsDone(state.key)) return;  // a second exit trigger of the same step
  if (state.unpause_time_on_exit && _pause_time != nullptr) _pause_time->Raise(name(), false);
  engine::Log(name() + " Increment " + state.key);
  // Must precede the completion event: the step is not marked done yet, so a listener still bound
  // to that same event would end it a second time.
  DisableListeners(state);
  if (state.game_event_to_fire_on_completion != nullptr)
    state.game_event_to_fire_on_completion->Raise(name(), true);
  // Has to come before the loop below starts its waits, or it would cancel them as well.
  StopAllRoutines();
  state.OnStateExit.Invoke();
  SetCloseButtonInactive();
  SetBackgroundPanelActive(false);
  SetWindowInactive();
  if (current_ == &state) current_ = nullptr;
  // Marked before the paths are checked, since a following step often names this one among its
  // requirements.
  _state_status[state.key] = true;
  SaveState();
  for (State* next : state.paths) {
    if (next == nullptr || IsDone(next->key) || !AreRequirementsMet(*next)) continue;
    // The finished step's delay adds to the next one's own: 1 second after this step and 2 before
    // the next show it after 3 at the earliest. The next step's triggers are not bound until the
    // first wait is over.
    const float delay = state.delay_after_step;
    StartRoutine(AfterSeconds(delay, [this, next, delay] {
      engine::Logf("{0} SetTriggerAfterDelay {1} {2}", name(), next->key, delay);
      SetupEntranceTrigger(*next);
    }));
  }
}

// Writes the whole status map, not just the step that changed, so the saved flags match it after
// each call.
void TutorialManager::SaveState() {
  User::Data::UserDataPersistent* data = persistent();
  if (data == nullptr) return;
  for (const auto& [key, done] : _state_status) data->tutorial_states.Set(key, done);
}

// Marks every step in the status map as done, whether shown or not. The step on screen still gets
// its unpause and exit hook, so time and anything tied to that hook are not left hanging, but its
// completion event is not raised.
void TutorialManager::SkipTutorial() {
  engine::Log(name() + " SkipTutorial");
  StopAllRoutines();
  for (auto& [state, listener] : event_listeners_) listener->SetEnabled(false);
  for (auto& [state, listener] : data_event_listeners_) listener->SetEnabled(false);
  State* shown = current_;
  current_ = nullptr;
  if (shown != nullptr) {
    if (shown->unpause_time_on_exit && _pause_time != nullptr) _pause_time->Raise(name(), false);
    shown->OnStateExit.Invoke();
  }
  // Nothing is armed afterwards, and with the flags saved as done the next load finds no open step
  // among them.
  for (auto& [key, done] : _state_status) done = true;
  SetCloseButtonInactive();
  SetBackgroundPanelActive(false);
  SetWindowInactive();
  SaveState();
  if (_tutorial_states_updated != nullptr) _tutorial_states_updated->Raise(name(), true);
}

void TutorialManager::SetCloseButtonActive(State& state) {
  engine::Logf("{0} SetCloseButton {1} {2}", name(), state.key, true);
  if (window_button_ == nullptr) return;
  State* step = &state;
  // The handler names one step, so the previous one is removed first; otherwise a click could also
  // end the step shown before.
  window_button_->on_click.Remove({this, "Increment"});
  window_button_->on_click.Add({this, "Increment"}, [this, step] { Increment(*step); });
  Button(window_button_, true);
}

void TutorialManager::SetCloseButtonInactive() {
  engine::Logf("{0} SetCloseButton {1}", name(), false);
  if (window_button_ == nullptr) return;
  window_button_->on_click.Remove({this, "Increment"});
  Button(window_button_, false);
}

void TutorialManager::SetWindowSeeThrough(bool status) {
  if (tutorialWindow == nullptr || tutorialWindow->_canvas_group == nullptr) return;
  engine::ui::CanvasGroup& group = *tutorialWindow->_canvas_group;
  // A fade still running from SetActive would overwrite the alpha set on the next line.
  host().tweens().Kill(tutorialWindow->object());
  group.alpha = status ? _alpha_of_persistent_tutorial_messages : 1.0f;
  // While see-through, the window neither reacts to taps nor blocks them, so they reach the game
  // behind it.
  group.interactable = !status;
  group.blocks_raycasts = !status;
}

void TutorialManager::SetBackgroundPanelActive(bool active) {
  if (_background_panel != nullptr) _background_panel->SetShown(active);
}

void TutorialManager::SetWindowInactive() {
  Button(_skip_button, false);
  if (_show_hide != nullptr) _show_hide->Hide();
  if (tutorialWindow != nullptr) tutorialWindow->SetActive(false, true);
}

void TutorialManager::PlaceSkipButton() {
  // Beside the window's right edge, outside its canvas group (the player can skip also while
  // the window lets taps through): below a window in the upper half, above one in the lower.
  if (_skip_button == nullptr || tutorialWindow == nullptr) return;
  auto* skip = _skip_button->object().GetComponent<engine::ui::RectTransform>();
  auto* window = tutorialWindow->object().GetComponent<engine::ui::RectTransform>();
  if (skip == nullptr || window == nullptr) return;
  constexpr float kGap = 4;
  // The y axis points up, so 0 or more means the upper half. For a 400 by 200 window with a
  // centred pivot at (0, 100), `right` is 200 and `edge` is -104, which puts the button's top
  // right corner at (200, -4), just under the window's right corner.
  const bool below = window->anchored_position.y >= 0;
  // Taking over the window's anchor lets the two anchored positions be compared directly, which
  // holds as long as both have the same parent area.
  skip->anchor_min = skip->anchor_max = window->anchor_min;
  skip->pivot = {1, below ? 1.0f : 0.0f};
  const float right = window->size_delta.x * (1 - window->pivot.x);
  const float edge = below ? -window->size_delta.y * window->pivot.y - kGap
                           : window->size_delta.y * (1 - window->pivot.y) + kGap;
  const glm::vec2 at = window->anchored_position + glm::vec2(right, edge);
  // Runs each frame from LateUpdate, so the layout is invalidated only after a real move.
  if (skip->anchored_position == at) return;
  skip->anchored_position = at;
  host().InvalidateUiLayout();
}

void TutorialManager::LateUpdate() {
  // The window refits itself to the screen; the skip button goes with it.
  if (current_ != nullptr && !current_->passthrough) PlaceSkipButton();
}

void TutorialManager::OutputState() const {
  const User::Data::UserDataPersistent* data = persistent();
  if (data == nullptr) return;
  for (const auto& [key, done] : data->tutorial_states.Value())
    engine::Logf("{0} {1} {2}", name(), key, done);
}

// --- ActionOnTutorialState -------------------------------------------------------------------

void ActionOnTutorialState::Setup(std::function<void()> action) {
  actions_.Add({this, "action"}, std::move(action));
  if (set_up_) return;
  set_up_ = true;
  if (_state != nullptr) _state->OnStateStart.Add({this, "DoAction"}, [this] { DoAction(); });
  if (_tutorial_states_updated != nullptr) {
    const bool active = object().active_self();
    // The object is off while the listener is created and gets its event, then returns to its
    // former state. As the listener sits on this object, it depends on the object being active.
    object().SetActive(false);
    listener_ = &GameEventListener::CreateComponent(object(), _tutorial_states_updated,
                                                    [this](bool) { Check(); });
    object().SetActive(active);
  }
  if (_data_persistent != nullptr)
    _data_persistent->data.IsLoaded({this, "Check"}, [this] { Check(); });
}

void ActionOnTutorialState::DoAction() {
  actions_.Invoke();
}

// Covers a step finished before this component was set up, for instance in an earlier session: its
// start hook will not fire, so the saved flag triggers the action. Until the flag is true, nothing
// happens and listening goes on.
void ActionOnTutorialState::Check() {
  if (_state == nullptr || _data_persistent == nullptr) return;
  if (!_data_persistent->data.tutorial_states.Get(_state->key, false)) return;
  DoAction();
  StopListening();
}

// Ends the flag checks but keeps the step's start hook, which OnDestroy removes; a later start of
// the step still runs the actions.
void ActionOnTutorialState::StopListening() {
  if (listener_ != nullptr) listener_->SetEnabled(false);
  if (_data_persistent != nullptr) _data_persistent->data.StopWaiting({this, "Check"});
}

void ActionOnTutorialState::OnDestroy() {
  StopListening();
  if (_state != nullptr) _state->OnStateStart.Remove({this, "DoAction"});
}

// --- ShowOnTutorialState ---------------------------------------------------------------------

void ShowOnTutorialState::Show() {
  if (_show_hide != nullptr) {
    _show_hide->Show();
  } else {
    object().SetActive(true);
  }
}

void ShowOnTutorialState::Hide() {
  if (_show_hide != nullptr) {
    _show_hide->Hide();
  } else {
    object().SetActive(false);
  }
}

void ShowOnTutorialState::Start() {
  if (listening_) return;
  listening_ = true;
  if (_state_to_show_on != nullptr)
    _state_to_show_on->OnStateStart.Add({this, "Show"}, [this] { Show(); });
  if (_state_to_hide_on != nullptr)
    _state_to_hide_on->OnStateStart.Add({this, "Hide"}, [this] { Hide(); });
  if (_tutorial_states_updated != nullptr) {
    // A listener on a child, so that hiding this object by switching it off keeps it hearing.
    engine::SceneObject& holder = object().CreateChild("Listener");
    holder.SetActive(false);
    listener_ = &GameEventListener::CreateComponent(holder, _tutorial_states_updated,
                                                    [this](bool) { Check(); });
    holder.SetActive(true);
  }
  if (_data_persistent != nullptr)
    _data_persistent->data.IsLoaded({this, "Check"}, [this] { Check(); });
}

void ShowOnTutorialState::Check() {
  // The later of the two steps decides. With show first and hide second, a saved hide step means
  // the showing is over as well, so hiding is the final look.
  const State* deciding = _hide_comes_second ? _state_to_hide_on : _state_to_show_on;
  if (deciding == nullptr || _data_persistent == nullptr) return;
  if (!_data_persistent->data.tutorial_states.Get(deciding->key, false)) return;
  if (_hide_comes_second) {
    Hide();
  } else {
    Show();
  }
  // The last change has been made, so both start hooks are dropped along with the flag checks.
  StopListening();
}

void ShowOnTutorialState::StopListening() {
  if (_state_to_show_on != nullptr) _state_to_show_on->OnStateStart.Remove({this, "Show"});
  if (_state_to_hide_on != nullptr) _state_to_hide_on->OnStateStart.Remove({this, "Hide"});
  if (listener_ != nullptr) listener_->SetEnabled(false);
  if (_data_persistent != nullptr) _data_persistent->data.StopWaiting({this, "Check"});
}

void ShowOnTutorialState::OnDestroy() {
  StopListening();
}

// --- ArrowTarget -----------------------------------------------------------------------------

void ArrowTarget::Register() {
  if (registered_ || _state_to_trigger_on == nullptr) return;
  registered_ = true;
  _state_to_trigger_on->OnStateStart.Add({this, "ShowArrow"}, [this] { ShowArrow(); });
  _state_to_trigger_on->OnStateExit.Add({this, "DismissArrow"}, [this] { DismissArrow(); });
}

void ArrowTarget::Start() {
  Register();
}

void ArrowTarget::OnDestroy() {
  if (!registered_ || _state_to_trigger_on == nullptr) return;
  registered_ = false;
  _state_to_trigger_on->OnStateStart.Remove({this, "ShowArrow"});
  _state_to_trigger_on->OnStateExit.Remove({this, "DismissArrow"});
  // A target destroyed while its step is showing takes its arrow down, which no later exit hook
  // would do once unsubscribed.
  if (active_) DismissArrow();
}

// `active_` says the step wants an arrow and `pointed_` that one is up for `last_rect_`. When the
// element is not visible, the first stays set alone and LateUpdate tries again each frame.
void ArrowTarget::ShowArrow() {
  active_ = true;
  pointed_ = false;
  // An element not on screen yet (a panel's button shown later) is pointed at once it is.
  if (!OnScreen()) return;
  auto* rect = object().GetComponent<engine::ui::RectTransform>();
  if (rect == nullptr) return;
  host().EnsureUiLayout();
  last_rect_ = rect->rect;
  // Set even when there is no event to raise, so LateUpdate does not repeat the work for an
  // unchanged rectangle.
  pointed_ = true;
  if (_show_arrow == nullptr) return;
  // Canvas units are y down; the offset is y up, as designers place things.
  ArrowPointer pointer;
  // A rectangle at (100, 200) sized 80 by 40 has its centre at (140, 220); an offset of (0, 50)
  // gives (140, 170), which is 50 units higher on screen.
  pointer.position = rect->rect.center() + glm::vec2(_offset_from_center.x, -_offset_from_center.y);
  pointer.rotation = _arrow_rotation;
  pointer.target = rect->rect;
  _show_arrow->Raise(name(), engine::Box::Of(pointer));
}

void ArrowTarget::DismissArrow() {
  active_ = false;
  pointed_ = false;
  if (_dismiss_arrow != nullptr) _dismiss_arrow->Raise(name(), true);
}

// Judges activity and opacity, not position: an element lying beyond the screen's edge still
// counts.
bool ArrowTarget::OnScreen() const {
  return object().active_in_hierarchy() && engine::ui::EffectiveAlpha(object()) > 0.0f;
}

void ArrowTarget::LateUpdate() {
  if (!active_) return;
  // The element's panel closed (or faded out): the arrow leaves it until it is back.
  if (pointed_ && !OnScreen()) {
    // Only `pointed_` is cleared; `active_` stays, so the arrow comes back when the element does,
    // without a new step start.
    pointed_ = false;
    if (_dismiss_arrow != nullptr) _dismiss_arrow->Raise(name(), true);
    return;
  }
  auto* rect = object().GetComponent<engine::ui::RectTransform>();
  // Once the arrow is up, it is raised again only when the element has moved or changed size.
  if (rect == nullptr || (pointed_ && rect->rect == last_rect_)) return;
  ShowArrow();
}

// --- TutorialArrow ---------------------------------------------------------------------------

void TutorialArrow::Awake() {
  Dismiss();
}

// A box holding some other type is ignored and leaves the arrow as it was.
void TutorialArrow::Show(const engine::Box& pointer) {
  const ArrowPointer* at = pointer.As<ArrowPointer>();
  if (at == nullptr) return;
  shown_ = true;
  object().SetActive(true);
  if (_arrow != nullptr) {
    // The arrow's tip sits at the point; its look is the child nearest the rotation.
    _arrow->anchor_min = _arrow->anchor_max = {0, 1};
    // The anchor is the top left corner with y up, while the pointer's y runs down, hence the
    // minus sign.
    _arrow->anchored_position = {at->position.x, -at->position.y};
    const char* looks[] = {"Down", "Left", "Up", "Right"};
    // Rounds to the nearest quarter turn and wraps it into 0 to 3: 100 degrees gives 1 (Left), -90
    // gives -1 and so 3 (Right), and 450 gives 5 and so 1.
    const int turn = static_cast<int>(std::lround(at->rotation / 90.0f)) & 3;
    for (int i = 0; i < 4; ++i)
      if (engine::SceneObject* look = _arrow->object().FindChild(looks[i]))
        look->SetActive(i == turn);
    // The pivot is the edge where each look has its tip, so that the tip and not the middle lands
    // on the point: bottom for Down, left for Left, top for Up, right for Right.
    _arrow->pivot = turn == 0   ? glm::vec2(0.5f, 0)
                    : turn == 1 ? glm::vec2(0, 0.5f)
                    : turn == 2 ? glm::vec2(0.5f, 1)
                                : glm::vec2(1, 0.5f);
  }
  if (_highlight != nullptr) {
    _highlight->anchor_min = _highlight->anchor_max = {0, 1};
    _highlight->pivot = {0, 1};
    // Grows the target by the margin on every side. For a target at (100, 200) sized 80 by 40 and
    // a margin of 5, the frame starts at (95, -195) and measures 90 by 50.
    _highlight->anchored_position = {at->target.x - _highlight_margin,
                                     -(at->target.y - _highlight_margin)};
    _highlight->size_delta = {at->target.width + 2 * _highlight_margin,
                              at->target.height + 2 * _highlight_margin};
  }
  host().InvalidateUiLayout();
}

void TutorialArrow::Dismiss() {
  shown_ = false;
  object().SetActive(false);
}

// --- Registration ----------------------------------------------------------------------------

void RegisterTutorialAssets(engine::AssetRegistry& registry) {
  registry.RegisterType<ButtonPressTutorialTrigger>();
  registry.RegisterType<GameEventTutorialTrigger>();
  registry.RegisterType<GameEventDataTutorialTrigger>();
  registry.RegisterType<TimedTutorialTrigger>();
  registry.RegisterType<SavedValueRetroactiveTutorialTrigger>();
  registry.RegisterType<PastProjectsRetroactiveTutorialTrigger>();
  registry.RegisterType<State>();
  registry.RegisterType<States>();
}

// The strings are the names the components are registered under, so renaming a class leaves them
// valid while changing a string does not.
void RegisterTutorialComponents(engine::ComponentTypes& types) {
  types.Register<TutorialWindow>("TutorialWindow");
  types.Register<TutorialManager>("TutorialManager");
  types.Register<ActionOnTutorialState>("ActionOnTutorialState");
  types.Register<ShowOnTutorialState>("ShowOnTutorialState");
  types.Register<ArrowTarget>("ArrowTarget");
  types.Register<TutorialArrow>("TutorialArrow");
}

}  // namespace Utilities::Tutorial
