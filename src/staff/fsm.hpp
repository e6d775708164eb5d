#pragma once

// Behaviour machines: every staff member is driven by a finite-state machine whose states,
// actions and decisions are designer assets shared by every machine that uses them. The machine
// is event-driven: entering a state starts its actions, each action reports through its
// completion, and once all of them are done the state's transitions are checked in order. Between
// completions the machine does nothing and costs nothing.
//
// Entering a state (FSMController::TransitionToState):
//   1. with `_debug_log` set, log "{0} transitioning to {1}" (controller, state);
//   2. `current_state` becomes the state;
//   3. the state starts its actions on the controller (State::Begin):
//      - the completion table is cleared and `action_index` set to 0;
//      - a state without actions checks its transitions at once;
//      - a sequential state starts its first action; each completion starts the next one, and
//        the last one checks the transitions;
//      - a state in tandem first enters every action in the table as incomplete, then starts
//        them all in array order; the completion that leaves no incomplete entry checks the
//        transitions. So an action completing inside its own Act never lets the transitions be
//        checked before the later actions have started.
// Checking transitions: the first transition whose decision differs from its `invert_decision`
// enters its target, and no later decision is evaluated (decisions may change the machine);
// when none fires the fallback state is entered if there is one; otherwise the machine stays,
// with every action complete, until something calls TransitionToState.
//
// A completion is bound to the state, controller and action that issued it, but the completion
// table and `action_index` belong to the controller. A completion that arrives after the machine
// moved on is applied as it is: it marks its action in the current table and follows the issuing
// state's rule. Whoever forces a transition while actions run stops what would complete them.
//
// Content writes states as
//   "FSM.State": { "Wait": { "actions": ["IdleOneSecond"], "actions_are_sequential": false,
//                            "transitions": [ { "decision": "Always", "invert_decision": false,
//                                               "state": "Walk" } ],
//                            "fallback_state": null, "display_name": "Waiting",
//                            "interruptable": true } }
// and the load refuses a transition or fallback that names no state, a missing action or
// decision, an action twice in a state run in tandem, an action that enters another state beside
// others in a sequential state, and a cycle of states whose actions can
// all complete at once (entering it would never return).

#include <cstddef>
#include <functional>
#include <glm/glm.hpp>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/asset.hpp"
#include "engine/object.hpp"

namespace FSM {

class State;
class FSMController;
class InteractionCollider;

namespace Action {
class Base;
}

// What an action calls when it is done. Made by a state, it is bound to that state, controller
// and action; made from a function (by code outside the machine), it calls that. An empty one
// does nothing. Copying a bound completion allocates nothing.
class ActionOnComplete {
 public:
  ActionOnComplete() = default;
  ActionOnComplete(State& state, FSMController& controller, Action::Base& action)
      : state_(&state), controller_(&controller), action_(&action) {}
  explicit ActionOnComplete(std::function<void()> function) : function_(std::move(function)) {}

  void operator()() const;
  explicit operator bool() const { return state_ != nullptr || function_ != nullptr; }

  const State* state() const { return state_; }
  const Action::Base* action() const { return action_; }

 private:
  State* state_ = nullptr;
  FSMController* controller_ = nullptr;
  Action::Base* action_ = nullptr;
  std::function<void()> function_;
};

namespace Action {

// Whether an action's Act can invoke its completion before it returns. A cycle of states made
// only of actions that complete at once would recurse for ever, so the load refuses it.
enum class Completion { kAtOnce, kLater, kNever };

// An action: one step of a state, shared by every machine that runs the state, so it keeps no
// per-machine data; what it changes lives on the controller.
class Base : public engine::Asset {
 public:
  static constexpr std::string_view kTypeName = "FSM.Action.Base";
  template <class Table>
  static void Describe(Table&) {}

  // Starts the action on that machine; it must invoke `action_on_complete` exactly once when
  // done (some actions never are).
  virtual void Act(FSMController& fsm_controller, ActionOnComplete action_on_complete) = 0;
  // Asks the action running on that machine to stop.
  virtual void Interrupt(FSMController& fsm_controller) = 0;
  // When Act's completion can come. Unless an action says otherwise it may come at once, which
  // is the safe assumption for the cycle check.
  virtual Completion completes() const { return Completion::kAtOnce; }
  // Whether Act enters another state before completing. Its completion then lands in that
  // state's run, so in a sequential state the shared index would restart the issuing state's
  // list there: such an action must be alone in a sequential state, which the load checks.
  virtual bool HandsOver() const { return false; }
};

}  // namespace Action

namespace Decision {

// A test of a transition; shared like actions, keeping no per-machine data.
class Base : public engine::Asset {
 public:
  static constexpr std::string_view kTypeName = "FSM.Decision.Base";
  template <class Table>
  static void Describe(Table&) {}

  virtual bool Decide(FSMController& fsm_controller) = 0;
};

}  // namespace Decision

// A way out of a state: fires when its decision's result differs from `invert_decision`.
struct Transition {
  Decision::Base* decision = nullptr;
  bool invert_decision = false;
  State* state = nullptr;  // the target

  template <class Table>
  static void Describe(Table& t) {
    t.Field("decision", &Transition::decision);
    t.Field("invert_decision", &Transition::invert_decision);
    t.Field("state", &Transition::state);
  }
};

// A state of a behaviour machine: the actions started on entry, run one after another or all at
// once, and the transitions checked in order once every action is complete.
class State : public engine::Asset {
 public:
  static constexpr std::string_view kTypeName = "FSM.State";
  template <class Table>
  static void Describe(Table& t) {
    t.Field("actions", &State::actions);
    t.Field("actions_are_sequential", &State::actions_are_sequential);
    t.Field("transitions", &State::transitions);
    t.Field("fallback_state", &State::fallback_state);
    t.Field("display_name", &State::display_name);
    t.Field("interruptable", &State::interruptable);
  }

  std::vector<Action::Base*> actions;
  bool actions_are_sequential = false;
  std::vector<Transition> transitions;
  State* fallback_state = nullptr;  // entered when no transition fires
  std::string display_name;         // shown in the staff member's details; never read here
  bool interruptable = true;        // whether a distraction may break in

  // Starts the state's actions on the machine without recording the state as current.
  void Begin(FSMController& fsm_controller) { DoActions(fsm_controller); }
  // Interrupts the actions of the machine's completion table that are still incomplete.
  void Interrupt(FSMController& fsm_controller);

  // Whether entering the state can run all its actions to completion before returning.
  bool CompletesAtOnce() const;
  void Validate() const override;

 private:
  friend class ActionOnComplete;

  void DoActions(FSMController& controller);
  void DoActionsSequential(FSMController& controller) { DoNextAction(controller); }
  void DoActionsInTandem(FSMController& controller);
  void DoNextAction(FSMController& controller);
  void ActionCompleted(FSMController& controller, Action::Base& action);
  void ActionCompletedSequential(FSMController& controller, Action::Base& action);
  void NoActionsRemaining(FSMController& controller) { CheckTransitions(controller); }
  void CheckTransitions(FSMController& controller);
};

// The completion table of the state a machine runs: each action with whether it is done, in the
// order the actions were entered. Its room is kept across states, so running a machine allocates
// nothing once the table has grown to its largest state.
class CompletionTable {
 public:
  using Entry = std::pair<Action::Base*, bool>;

  // Marks an action, entering it when it is not in the table yet.
  void Set(Action::Base* action, bool complete);
  // Whether the action is in the table and marked complete.
  bool IsComplete(const Action::Base* action) const;
  bool Contains(const Action::Base* action) const;
  bool AllComplete() const;
  void Clear() { entries_.clear(); }

  std::size_t size() const { return entries_.size(); }
  bool empty() const { return entries_.empty(); }
  auto begin() const { return entries_.begin(); }
  auto end() const { return entries_.end(); }

 private:
  std::vector<Entry> entries_;
};

// What runs a state graph: whatever can be told to enter a state.
class IFiniteStateMachine {
 public:
  virtual ~IFiniteStateMachine() = default;
  virtual void TransitionToState(State* state) = 0;
};

// An operation a derived controller must supply, called on a controller that does not.
struct NotImplemented : std::logic_error {
  explicit NotImplemented(std::string_view operation);
};

// The component that runs a behaviour machine; the staff member derives from it and supplies the
// movement, work, stamina and display operations that actions call. The base supplies none of
// them: each throws NotImplemented, and the machine does not catch it.
class FSMController : public engine::Component, public IFiniteStateMachine {
 public:
  template <class Table>
  static void Describe(Table& t) {
    t.Field("_debug_log", &FSMController::_debug_log);
    t.Field("_state_to_return_to", &FSMController::_state_to_return_to);
  }

  // 1. Enters a state (see the top of this file). A null state is refused with a warning.
  void TransitionToState(State* state) override;
  // 2. Clears the target, the path and every activity, completion and interrupt flag; the
  //    current, interruption and return states stay.
  virtual void Setup();
  virtual bool CanMove() { return false; }
  virtual void Move(ActionOnComplete action_on_complete);
  virtual void MoveExact(ActionOnComplete action_on_complete);
  virtual void Teleport(ActionOnComplete action_on_complete);
  virtual void Idle(ActionOnComplete action_on_complete);
  virtual void SlackOff(ActionOnComplete action_on_complete);
  virtual void StartWorking(ActionOnComplete action_on_complete);
  virtual void StopWorking();
  virtual void ReduceStamina(float amount, ActionOnComplete action_on_complete, bool is_percent);
  virtual void RecoupStamina(float amount, ActionOnComplete action_on_complete, bool is_percent);
  virtual void Hide(ActionOnComplete action_on_complete);
  virtual void Show(ActionOnComplete action_on_complete);
  virtual bool IsMoving() { return is_moving; }
  virtual bool IsWaiting() { return is_waiting; }
  virtual bool FinishedMoving() { return finished_moving; }
  virtual bool FinishedWaiting() { return finished_waiting; }
  virtual void StopMoving();
  virtual void Destroy();
  // Sets `current_target` and works out the path to its world position (null: no target).
  virtual void SetTarget(engine::SceneObject* target);
  // What a tap on the character does.
  virtual void HandleClick();
  // Records a soft interrupt towards `state_to_transition_to`; no transition happens now.
  virtual void InterruptSoft(State* state_to_transition_to);
  // Enters the state the last soft interrupt recorded.
  virtual void MoveToInterruptionState();

  void ResetIsActions() { is_idling = is_moving = is_waiting = false; }
  void ResetFinishedActions() { finished_moving = finished_waiting = false; }

  State* current_state = nullptr;       // the state last entered; unset until the first
  State* interruption_state = nullptr;  // recorded by the last soft interrupt; never cleared
  bool is_idling = false;
  bool is_moving = false;
  bool is_waiting = false;
  bool finished_moving = false;
  bool finished_waiting = false;
  bool interrupt_soft = false;  // a soft interrupt is pending
  bool interrupt_hard = false;  // nothing here sets it; interrupt tests accept either flag
  engine::SceneObject* current_target = nullptr;  // where movement actions go
  std::vector<glm::vec3> path_to_target;          // way points towards the target
  InteractionCollider* interaction_collider = nullptr;
  CompletionTable action_is_complete;  // of the state being run
  int action_index = 0;                // of the running action in a sequential state
  bool _debug_log = false;             // logs every transition
  State* _state_to_return_to = nullptr;  // where a distracted staff member goes back to

 protected:
  // Works out `path_to_target` towards a world position; nothing in the base.
  virtual void CalculatePathToTarget(glm::vec3 target);
};

}  // namespace FSM
