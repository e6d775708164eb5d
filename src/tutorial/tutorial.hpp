#pragma once

// The tutorial: a graph of authored steps that guides a new player. A step waits until the steps
// it requires are done, then for its entrance triggers and its least delay; it then shows its
// message window (or nothing, for a pass-through step), runs its start hooks (arrows, panels
// shown or hidden) and waits for its exit triggers. When it exits it is saved as done in the
// persistent data and its follow-ups are armed after its delay. Done steps stay done across
// restarts and worlds: a later start resumes at the first steps that are not done.

#include <functional>
#include <glm/glm.hpp>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "core/game_event.hpp"
#include "economy/reward_alert.hpp"
#include "engine/asset.hpp"
#include "engine/callbacks.hpp"
#include "engine/object.hpp"
#include "engine/prefab.hpp"
#include "engine/routine.hpp"
#include "engine/ui.hpp"
#include "persistence/user_data_containers.hpp"
#include "worlds/world_data.hpp"

namespace Utilities::Tutorial {

class State;
class TutorialManager;

using StateCallback = std::function<void(State&)>;

// What makes a step start (entrance) or end (exit).
class TutorialTrigger : public engine::Asset {
 public:
  virtual void SetupTrigger(TutorialManager& tutorialTutorialManager, State& state,
                            StateCallback on_triggered, bool exit_trigger) = 0;
  // Whether what the trigger hears can end its step before the step's window shows (a game
  // event can: the player may be quicker than the step's delay; a timer or the window's own
  // button cannot).
  virtual bool ends_step_early() const { return true; }
};

// As an exit trigger: the window's button ends the step (the window is opaque and takes taps,
// the background panel blocks the rest). As an entrance trigger it never fires.
class ButtonPressTutorialTrigger : public TutorialTrigger {
 public:
  static constexpr std::string_view kTypeName = "ButtonPressTutorialTrigger";
  template <class Table>
  static void Describe(Table&) {}
  void SetupTrigger(TutorialManager& manager, State& state, StateCallback on_triggered,
                    bool exit_trigger) override;
  bool ends_step_early() const override { return false; }
};

// Fires when the channel is raised, whatever its flag.
class GameEventTutorialTrigger : public TutorialTrigger {
 public:
  static constexpr std::string_view kTypeName = "GameEventTutorialTrigger";
  template <class Table>
  static void Describe(Table& t) {
    t.Field("game_event_to_trigger_on", &GameEventTutorialTrigger::game_event_to_trigger_on);
  }
  GameEvent* game_event_to_trigger_on = nullptr;
  void SetupTrigger(TutorialManager& manager, State& state, StateCallback on_triggered,
                    bool exit_trigger) override;
};

// Fires when the channel is raised, whatever its payload.
class GameEventDataTutorialTrigger : public TutorialTrigger {
 public:
  static constexpr std::string_view kTypeName = "GameEventDataTutorialTrigger";
  template <class Table>
  static void Describe(Table& t) {
    t.Field("game_event_data_to_trigger_on",
            &GameEventDataTutorialTrigger::game_event_data_to_trigger_on);
  }
  GameEventData* game_event_data_to_trigger_on = nullptr;
  void SetupTrigger(TutorialManager& manager, State& state, StateCallback on_triggered,
                    bool exit_trigger) override;
};

// Fires that many seconds after it is set up.
class TimedTutorialTrigger : public TutorialTrigger {
 public:
  static constexpr std::string_view kTypeName = "TimedTutorialTrigger";
  template <class Table>
  static void Describe(Table& t) {
    t.Field("time_until_trigger", &TimedTutorialTrigger::time_until_trigger);
  }
  float time_until_trigger = 0;
  void SetupTrigger(TutorialManager& manager, State& state, StateCallback on_triggered,
                    bool exit_trigger) override;
  bool ends_step_early() const override { return false; }
};

// Decides whether a step's goal was reached already (a player from before the step existed).
class RetroactiveTutorialTrigger : public engine::Asset {
 public:
  // True (after calling on_triggered with the step) when the goal is met.
  virtual bool CheckIfTriggerMet(State& state, const StateCallback& on_triggered) = 0;
};

// Met when the active world's saved data holds `key` in its table `table` ("strings", "ints",
// "bools", "doubles") with a value at least `at_least` (a non-empty string, a true flag).
class SavedValueRetroactiveTutorialTrigger : public RetroactiveTutorialTrigger {
 public:
  static constexpr std::string_view kTypeName = "SavedValueRetroactiveTutorialTrigger";
  template <class Table>
  static void Describe(Table& t) {
    t.Field("world_data", &SavedValueRetroactiveTutorialTrigger::world_data);
    t.Field("table", &SavedValueRetroactiveTutorialTrigger::table);
    t.Field("key", &SavedValueRetroactiveTutorialTrigger::key);
    t.Field("at_least", &SavedValueRetroactiveTutorialTrigger::at_least);
  }
  User::Data::UserDataWorldContainer* world_data = nullptr;
  std::string table;
  std::string key;
  double at_least = 1;
  bool CheckIfTriggerMet(State& state, const StateCallback& on_triggered) override;
};

// Met when the active world's history holds at least `count` finished projects.
class PastProjectsRetroactiveTutorialTrigger : public RetroactiveTutorialTrigger {
 public:
  static constexpr std::string_view kTypeName = "PastProjectsRetroactiveTutorialTrigger";
  template <class Table>
  static void Describe(Table& t) {
    t.Field("world_data", &PastProjectsRetroactiveTutorialTrigger::world_data);
    t.Field("count", &PastProjectsRetroactiveTutorialTrigger::count);
  }
  User::Data::UserDataWorldContainer* world_data = nullptr;
  int count = 1;
  bool CheckIfTriggerMet(State& state, const StateCallback& on_triggered) override;
};

// One step of the tutorial.
class State : public engine::Asset {
 public:
  static constexpr std::string_view kTypeName = "State";
  template <class Table>
  static void Describe(Table& t) {
    t.Field("key", &State::key);
    t.Field("passthrough", &State::passthrough);
    t.Field("entrance_triggers", &State::entrance_triggers);
    t.Field("exit_triggers", &State::exit_triggers);
    t.Field("fallback_triggers", &State::fallback_triggers);
    t.Field("game_event_to_fire_on_completion", &State::game_event_to_fire_on_completion);
    t.Field("game_event_to_fire_on_start", &State::game_event_to_fire_on_start);
    t.Field("delay_before_step", &State::delay_before_step);
    t.Field("delay_after_step", &State::delay_after_step);
    t.Field("title", &State::title);
    t.Field("text", &State::text);
    t.Field("requirements", &State::requirements);
    t.Field("paths", &State::paths);
    t.Field("position_top", &State::position_top);
    t.Field("position_middle", &State::position_middle);
    t.Field("position_bottom", &State::position_bottom);
    t.Field("size_large", &State::size_large);
    t.Field("size_small", &State::size_small);
    t.Field("size_wide", &State::size_wide);
    t.Field("arrow", &State::arrow);
    t.Field("pause_time_on_entry", &State::pause_time_on_entry);
    t.Field("unpause_time_on_exit", &State::unpause_time_on_exit);
    t.Field("notification_game_event", &State::notification_game_event);
    t.Field("notification_title", &State::notification_title);
    t.Field("notification_description", &State::notification_description);
    t.Field("notification_icon", &State::notification_icon);
  }

  std::string key;  // the saved done flag is stored under it
  bool passthrough = false;
  std::vector<TutorialTrigger*> entrance_triggers;
  std::vector<TutorialTrigger*> exit_triggers;
  std::vector<RetroactiveTutorialTrigger*> fallback_triggers;
  GameEvent* game_event_to_fire_on_completion = nullptr;
  GameEvent* game_event_to_fire_on_start = nullptr;
  float delay_before_step = 0;
  float delay_after_step = 0;
  std::string title;
  std::string text;
  std::vector<State*> requirements;
  std::vector<State*> paths;
  bool position_top = false;
  bool position_middle = false;
  bool position_bottom = false;
  bool size_large = false;
  bool size_small = false;
  bool size_wide = false;
  bool arrow = false;
  bool pause_time_on_entry = false;
  bool unpause_time_on_exit = false;
  GameEventData* notification_game_event = nullptr;
  // The alert raised when the step starts (with notification_game_event).
  std::string notification_title;
  std::string notification_description;
  std::string notification_icon;

  engine::CallbackList<> OnStateStart;
  engine::CallbackList<> OnStateExit;

  bool has_notification() const {
    return notification_game_event != nullptr &&
           !(notification_title.empty() && notification_description.empty());
  }
  RewardAlertInfo notification_contents() const;
};

// A set of root steps, valid in some worlds.
class States : public engine::Asset {
 public:
  static constexpr std::string_view kTypeName = "States";
  template <class Table>
  static void Describe(Table& t) {
    t.Field("disable_after_second_prestige", &States::disable_after_second_prestige);
    t.Field("valid_worlds", &States::valid_worlds);
    t.Field("list", &States::list);
  }
  bool disable_after_second_prestige = false;
  std::vector<World::WorldData*> valid_worlds;
  std::vector<State*> list;
};

// The tutorial's message window: title, text, pointer arrow, a canvas group, and a bounce.
class TutorialWindow : public engine::Component {
 public:
  template <class Table>
  static void Describe(Table& t) {
    t.Field("_title", &TutorialWindow::_title);
    t.Field("_text", &TutorialWindow::_text);
    t.Field("_arrow", &TutorialWindow::_arrow);
    t.Field("_canvas_group", &TutorialWindow::_canvas_group);
    t.Field("_fade_seconds", &TutorialWindow::_fade_seconds);
    t.Field("_margin", &TutorialWindow::_margin);
  }
  engine::ui::Text* _title = nullptr;
  engine::ui::Text* _text = nullptr;
  engine::SceneObject* _arrow = nullptr;
  engine::ui::CanvasGroup* _canvas_group = nullptr;
  float _fade_seconds = 0.25f;

  // Interactive and blocking when active; alpha to 1 or 0, at once or over the fade.
  void SetActive(bool active, bool immediate);
  // 30 units right (or up) over a second and back, ten times.
  void Bounce(bool horizontal);
  bool active() const { return active_; }
  // Where the step wants the window (anchored position and size, canvas units). The window keeps
  // inside its parent's rectangle with a margin, at every UI scale, shrinking when it must.
  void Place(glm::vec2 position, glm::vec2 size);
  float _margin = 8;

  void LateUpdate() override;

 private:
  void Fit();

  bool active_ = false;
  bool placed_ = false;
  glm::vec2 wanted_position_{0, 0};
  glm::vec2 wanted_size_{0, 0};
};

// Runs the tutorial's step graph (see the file comment); a panel with show and hide.
//
// A step's road: AddListeners arms it when its requirements are done (SetupEntranceTrigger:
// its least delay starts and its entrance triggers are set up) → when both the delay and a
// trigger are through, SetWindowActive shows it and sets up its exit triggers → Increment ends
// it: every pending delay and timer stops, the window hides, the step is saved as done, and
// each follow-up whose requirements are all done is armed after the step's delay_after_step.
class TutorialManager : public engine::Component {
 public:
  template <class Table>
  static void Describe(Table& t) {
    t.Field("_tutorial_state_sets", &TutorialManager::_tutorial_state_sets);
    t.Field("tutorialWindow", &TutorialManager::tutorialWindow);
    t.Field("_close_button", &TutorialManager::_close_button);
    t.Field("_confirm_button", &TutorialManager::_confirm_button);
    t.Field("_skip_button", &TutorialManager::_skip_button);
    t.Field("_use_confirm_button_over_close", &TutorialManager::_use_confirm_button_over_close);
    t.Field("_background_panel", &TutorialManager::_background_panel);
    t.Field("_show_hide", &TutorialManager::_show_hide);
    t.Field("_data_persistent", &TutorialManager::_data_persistent);
    t.Field("_data_world", &TutorialManager::_data_world);
    t.Field("_current_world", &TutorialManager::_current_world);
    t.Field("_tutorial_states_updated", &TutorialManager::_tutorial_states_updated);
    t.Field("_pause_time", &TutorialManager::_pause_time);
    t.Field("_alpha_of_persistent_tutorial_messages",
            &TutorialManager::_alpha_of_persistent_tutorial_messages);
    t.Field("_positions", &TutorialManager::_positions);
    t.Field("_sizes", &TutorialManager::_sizes);
  }

  std::vector<States*> _tutorial_state_sets;
  TutorialWindow* tutorialWindow = nullptr;
  engine::ui::Button* _close_button = nullptr;
  engine::ui::Button* _confirm_button = nullptr;
  engine::ui::Button* _skip_button = nullptr;  // ends the whole tutorial
  bool _use_confirm_button_over_close = true;
  engine::ui::ShowHide* _background_panel = nullptr;
  engine::ui::ShowHide* _show_hide = nullptr;
  User::Data::UserDataPersistentContainer* _data_persistent = nullptr;
  User::Data::UserDataWorldContainer* _data_world = nullptr;
  World::WorldContainer* _current_world = nullptr;
  GameEvent* _tutorial_states_updated = nullptr;
  GameEvent* _pause_time = nullptr;
  float _alpha_of_persistent_tutorial_messages = 0.8f;
  // The window's anchored positions for top, middle and bottom, and its sizes for large, small
  // and wide.
  std::vector<glm::vec2> _positions{{0, 650}, {0, 0}, {0, -600}};
  std::vector<glm::vec2> _sizes{{800, 450}, {500, 300}, {900, 300}};

  void UpdateState();
  void AddStateToDict(const std::vector<State*>& states);
  void AddListeners(const std::vector<State*>& states);
  bool AreRequirementsMet(const State& state) const;
  void SetupEntranceTrigger(State& state);
  void StartStateTimer(State& state);
  void StateTriggered(State& state);
  void StateTimerFinished(State& state);
  void CheckIfStateCanProceed(State& state);
  void SetWindowActive(State& state);
  void SetupExitTrigger(State& state);
  void Increment(State& state);
  void SaveState();
  void SetCloseButtonActive(State& state);
  void SetCloseButtonInactive();
  void SetWindowSeeThrough(bool status);
  void SetBackgroundPanelActive(bool active);
  void SetWindowInactive();
  void OutputState() const;
  // The player knows the game: every step of every set is done, saved, and nothing is armed.
  void SkipTutorial();

  // Listener slots of a step, on the "Listener" child (made on first use).
  GameEventListener& EventListener(State& state);
  GameEventDataListener& DataEventListener(State& state);
  // Switches the "Listener" child off while triggers are set up, and on again afterwards.
  void SetListening(bool on);

  bool IsDone(const std::string& key) const;
  State* current() const { return current_; }  // the step shown; null when none

  void Start() override;
  void LateUpdate() override;
  void OnDestroy() override;

 private:
  void DisableListeners(State& state);
  void PlaceSkipButton();
  void Button(engine::ui::Button* button, bool active);
  engine::Routine AfterSeconds(float seconds, std::function<void()> then);
  User::Data::UserDataPersistent* persistent() const;

  engine::SceneObject* listener_ = nullptr;
  std::map<std::string, bool> _state_status;
  std::map<std::string, bool> _state_triggered;
  std::map<std::string, bool> _state_timer_finished;
  std::map<const State*, GameEventListener*> event_listeners_;
  std::map<const State*, GameEventDataListener*> data_event_listeners_;
  engine::ui::Button* window_button_ = nullptr;
  State* current_ = nullptr;
  bool waiting_ = false;
};

// Runs an action once its step is saved as done (at load, or at a states update), or when the
// step starts.
class ActionOnTutorialState : public engine::Component {
 public:
  template <class Table>
  static void Describe(Table& t) {
    t.Field("_state", &ActionOnTutorialState::_state);
    t.Field("_tutorial_states_updated", &ActionOnTutorialState::_tutorial_states_updated);
    t.Field("_data_persistent", &ActionOnTutorialState::_data_persistent);
  }
  State* _state = nullptr;
  GameEvent* _tutorial_states_updated = nullptr;
  User::Data::UserDataPersistentContainer* _data_persistent = nullptr;

  void Setup(std::function<void()> action);
  void DoAction();
  void Check();
  void OnDestroy() override;

 private:
  void StopListening();
  engine::CallbackList<> actions_;
  GameEventListener* listener_ = nullptr;
  bool set_up_ = false;
};

// Shows its object when one step starts and hides it when another starts; once the deciding
// step is saved as done it stays as that step leaves it.
class ShowOnTutorialState : public engine::Component {
 public:
  template <class Table>
  static void Describe(Table& t) {
    t.Field("_state_to_show_on", &ShowOnTutorialState::_state_to_show_on);
    t.Field("_state_to_hide_on", &ShowOnTutorialState::_state_to_hide_on);
    t.Field("_hide_comes_second", &ShowOnTutorialState::_hide_comes_second);
    t.Field("_tutorial_states_updated", &ShowOnTutorialState::_tutorial_states_updated);
    t.Field("_data_persistent", &ShowOnTutorialState::_data_persistent);
    t.Field("_show_hide", &ShowOnTutorialState::_show_hide);
  }
  State* _state_to_show_on = nullptr;
  State* _state_to_hide_on = nullptr;
  bool _hide_comes_second = true;
  GameEvent* _tutorial_states_updated = nullptr;
  User::Data::UserDataPersistentContainer* _data_persistent = nullptr;
  engine::ui::ShowHide* _show_hide = nullptr;  // empty: the object is switched on and off

  void Show();
  void Hide();
  void Check();
  void Start() override;
  void OnDestroy() override;

 private:
  void StopListening();
  GameEventListener* listener_ = nullptr;
  bool listening_ = false;
};

// The payload of the arrow channel: where the arrow points (canvas units, the element's
// centre plus the offset) and its rotation in degrees (0 points down).
struct ArrowPointer {
  glm::vec2 position{0, 0};
  float rotation = 0;
  engine::ui::Rect target;  // the element's rectangle, in canvas units, for its highlight
};

// On a screen element: points the tutorial's arrow at it while its step is shown, and again
// every frame in which the element has moved.
class ArrowTarget : public engine::Component {
 public:
  template <class Table>
  static void Describe(Table& t) {
    t.Field("_state_to_trigger_on", &ArrowTarget::_state_to_trigger_on);
    t.Field("_offset_from_center", &ArrowTarget::_offset_from_center);
    t.Field("_arrow_rotation", &ArrowTarget::_arrow_rotation);
    t.Field("_show_arrow", &ArrowTarget::_show_arrow);
    t.Field("_dismiss_arrow", &ArrowTarget::_dismiss_arrow);
  }
  State* _state_to_trigger_on = nullptr;
  glm::vec2 _offset_from_center{0, 0};  // canvas units, y up
  float _arrow_rotation = 0;
  GameEventData* _show_arrow = nullptr;  // payload: ArrowPointer
  GameEvent* _dismiss_arrow = nullptr;

  // Listens to its step; Start does it too, but an element that starts switched off (a panel's
  // button shown later) is registered by whoever adds the target.
  void Register();
  void ShowArrow();
  void DismissArrow();
  bool active() const { return active_; }

  void Start() override;
  void LateUpdate() override;
  void OnDestroy() override;

 private:
  bool OnScreen() const;  // active and not faded out
  bool active_ = false;
  bool pointed_ = false;  // the arrow points at the element's last rectangle
  bool registered_ = false;
  engine::ui::Rect last_rect_;
};

// The arrow and the highlight the tutorial draws over the interface: shown at an ArrowPointer,
// hidden when dismissed. The arrow's four looks are its children "Down", "Left", "Up", "Right",
// picked by the rotation.
class TutorialArrow : public engine::Component {
 public:
  template <class Table>
  static void Describe(Table& t) {
    t.Field("_arrow", &TutorialArrow::_arrow);
    t.Field("_highlight", &TutorialArrow::_highlight);
    t.Field("_highlight_margin", &TutorialArrow::_highlight_margin);
  }
  engine::ui::RectTransform* _arrow = nullptr;
  engine::ui::RectTransform* _highlight = nullptr;
  float _highlight_margin = 6;

  void Show(const engine::Box& pointer);
  void Dismiss();
  bool shown() const { return shown_; }

  void Awake() override;

 private:
  bool shown_ = false;
};

void RegisterTutorialAssets(engine::AssetRegistry& registry);
void RegisterTutorialComponents(engine::ComponentTypes& types);

}  // namespace Utilities::Tutorial
