/*
 * Moves a machine from state to state through callbacks. TransitionToState begins a state, its
 * actions report back through ActionOnComplete, and the completion that satisfies the state's rule
 * runs CheckTransitions, which may call TransitionToState again. When actions finish inside Act,
 * all of this nests on one call stack. States and actions are shared between machines, so progress
 * is kept in the controller's action_is_complete and action_index, which DoActions resets on
 * entry. Validate refuses graphs in which that nesting could go on without end.
 */
#include "staff/fsm.hpp"

#include <fmt/format.h>

#include <algorithm>

#include "engine/log.hpp"

namespace FSM {

namespace {

// Lets log lines name current_state while it is still null, before the first transition.
std::string_view NameOf(const State* state) {
  return state != nullptr ? std::string_view(state->name()) : std::string_view("null");
}

}  // namespace

// --- ActionOnComplete ------------------------------------------------------------------------

void ActionOnComplete::operator()() const {
  // The rule comes from the state that issued the completion, not from the controller's current
  // state. The constructor that sets state_ also sets the other two pointers, so one test covers
  // all three.
  if (state_ != nullptr) {
    if (state_->actions_are_sequential) {
      state_->ActionCompletedSequential(*controller_, *action_);
    } else {
      state_->ActionCompleted(*controller_, *action_);
    }
  } else if (function_) {
    function_();
  }
}

// --- CompletionTable -------------------------------------------------------------------------

void CompletionTable::Set(Action::Base* action, bool complete) {
  // Reusing the entry keeps one per action. A sequential list A, B, A makes two entries, and A
  // goes back to incomplete when its second run starts.
  for (Entry& entry : entries_) {
    if (entry.first == action) {
      entry.second = complete;
      return;
    }
  }
  entries_.emplace_back(action, complete);
}

bool CompletionTable::IsComplete(const Action::Base* action) const {
  return std::any_of(entries_.begin(), entries_.end(),
                     [action](const Entry& e) { return e.first == action && e.second; });
}

bool CompletionTable::Contains(const Action::Base* action) const {
  return std::any_of(entries_.begin(), entries_.end(),
                     [action](const Entry& e) { return e.first == action; });
}

// An empty table counts as complete.
bool CompletionTable::AllComplete() const {
  return std::all_of(entries_.begin(), entries_.end(), [](const Entry& e) { return e.second; });
}

// --- State -----------------------------------------------------------------------------------

void State::DoActions(FSMController& controller) {
  // The reset comes before any action starts, because an Act may complete at once and already
  // write to the table and the index.
  controller.action_is_complete.Clear();
  controller.action_index = 0;
  if (actions.empty()) {
    NoActionsRemaining(controller);
  } else if (actions_are_sequential) {
    DoActionsSequential(controller);
  } else {
    DoActionsInTandem(controller);
  }
}

void State::DoActionsInTandem(FSMController& controller) {
  // Every action is in the table before any starts: one that completes inside its Act then
  // finds the later ones still incomplete.
  for (Action::Base* action : actions) controller.action_is_complete.Set(action, false);
  // The last Act may complete the set and enter the next state before this loop returns. The loop
  // walks the state's own list, since the table can change under it.
  for (Action::Base* action : actions) action->Act(controller, {*this, controller, *action});
}

void State::DoNextAction(FSMController& controller) {
  // The index must be in range here: DoActions sets it to 0 for a non-empty list, and
  // ActionCompletedSequential checks it after each step.
  Action::Base& action = *actions[static_cast<std::size_t>(controller.action_index)];
  // The running action is in the table too, so that Interrupt reaches it.
  controller.action_is_complete.Set(&action, false);
  action.Act(controller, {*this, controller, action});
}

void State::ActionCompleted(FSMController& controller, Action::Base& action) {
  controller.action_is_complete.Set(&action, true);
  // With A and B running, A's completion still finds B false and does nothing more; B's finds no
  // false entry and checks the transitions.
  if (controller.action_is_complete.AllComplete()) CheckTransitions(controller);
}

void State::ActionCompletedSequential(FSMController& controller, Action::Base& action) {
  controller.action_is_complete.Set(&action, true);
  // Progress is counted by the index, not read from the table. With three actions the completions
  // raise it to 1, 2 and 3, and 3 is past the end, so the transitions are checked.
  ++controller.action_index;
  if (controller.action_index >= 0 &&
      static_cast<std::size_t>(controller.action_index) < actions.size()) {
    DoNextAction(controller);
  } else {
    CheckTransitions(controller);
  }
}

void State::CheckTransitions(FSMController& controller) {
  for (const Transition& transition : transitions) {
    if (transition.decision == nullptr) {
      engine::LogWarningf("{0} has a transition without a decision; it is skipped", name());
      continue;
    }
    // The inequality works as an exclusive or: true with invert_decision false fires, true with it
    // set does not. Decide runs in both cases, so its side effects happen even when the transition
    // does not fire.
    if (transition.decision->Decide(controller) != transition.invert_decision) {
      controller.TransitionToState(transition.state);
      return;
    }
  }
  if (fallback_state != nullptr) controller.TransitionToState(fallback_state);
}

void State::Interrupt(FSMController& controller) {
  engine::Logf("{0} Interrupt {1} {2}", name(), controller.name(),
               NameOf(controller.current_state));
  // A snapshot: an interrupted action may complete, or the machine move on, while this runs.
  std::vector<Action::Base*> incomplete;
  // The list comes from the controller's table, not from this state's actions, so it is whatever
  // the machine is running now that gets interrupted.
  for (const auto& [action, complete] : controller.action_is_complete)
    if (!complete) incomplete.push_back(action);
  // Nothing is marked complete here; an interrupted entry stays incomplete unless its action still
  // completes.
  for (Action::Base* action : incomplete) action->Interrupt(controller);
}

// True for a state without actions, which matches DoActions checking its transitions straight
// away. A null action counts as not completing at once.
bool State::CompletesAtOnce() const {
  return std::all_of(actions.begin(), actions.end(), [](const Action::Base* action) {
    return action != nullptr && action->completes() == Action::Completion::kAtOnce;
  });
}

namespace {

// Whether `goal` can be reached from `from` through states that all complete at once, writing
// the states passed on the way into `path`.
bool ReachesAtOnce(const State* from, const State* goal, std::vector<const State*>& path,
                   std::vector<const State*>& seen) {
  // A state with an action that completes later ends the search, because entering it returns to
  // the caller and the stack unwinds.
  if (from == nullptr || !from->CompletesAtOnce()) return false;
  // Must come before the seen test: Validate puts the goal into seen at the start, so the other
  // order would never find a cycle.
  if (from == goal) return true;
  if (std::find(seen.begin(), seen.end(), from) != seen.end()) return false;
  seen.push_back(from);
  path.push_back(from);
  for (const Transition& transition : from->transitions)
    if (ReachesAtOnce(transition.state, goal, path, seen)) return true;
  if (ReachesAtOnce(from->fallback_state, goal, path, seen)) return true;
  // Only path is undone. A state that failed stays in seen, so it is not searched again by another
  // route.
  path.pop_back();
  return false;
}

}  // namespace

void State::Validate() const {
  // The first problem found throws, so each check can rely on those before it: actions are
  // non-null when their methods are called.
  for (std::size_t i = 0; i < actions.size(); ++i) {
    const std::string field = fmt::format("actions[{}]", i);
    if (actions[i] == nullptr) throw engine::AssetProblem(field, "a state's action cannot be null");
    // Only earlier entries are searched, so A, B, A is reported at actions[2]. In tandem both
    // would share one table entry, and the first completion would mark both done.
    if (!actions_are_sequential &&
        std::find(actions.begin(), actions.begin() + static_cast<std::ptrdiff_t>(i), actions[i]) !=
            actions.begin() + static_cast<std::ptrdiff_t>(i)) {
      throw engine::AssetProblem(
          field, fmt::format("action \"{}\" is listed twice in a state whose actions run at once",
                             actions[i]->name()));
    }
    // For a list H, X where H enters state S, S resets the index to 0, then H's completion raises
    // it to 1 and would start X while S is current.
    if (actions_are_sequential && actions.size() > 1 && actions[i]->HandsOver()) {
      throw engine::AssetProblem(
          field, fmt::format("action \"{}\" enters another state, so it must be the only action "
                             "of a sequential state (the others would run in the state it enters)",
                             actions[i]->name()));
    }
  }
  for (std::size_t i = 0; i < transitions.size(); ++i) {
    if (transitions[i].decision == nullptr) {
      throw engine::AssetProblem(fmt::format("transitions[{}].decision", i),
                                 "a transition needs a decision");
    }
    if (transitions[i].state == nullptr) {
      throw engine::AssetProblem(fmt::format("transitions[{}].state", i),
                                 "a transition needs a target state");
    }
  }

  // A cycle through this state whose actions can all complete at once never returns.
  if (!CompletesAtOnce()) return;
  // The path leaves out this state, so its name is added at both ends: A to B to C and back reads
  // "A -> B -> C -> A", and a state leading to itself reads "A -> A".
  const auto refuse = [this](const std::string& field, const std::vector<const State*>& path) {
    std::string cycle = name();
    for (const State* state : path) cycle += " -> " + state->name();
    cycle += " -> " + name();
    throw engine::AssetProblem(
        field, "a cycle of states whose actions can all complete at once would never return: " +
                   cycle);
  };
  // Each transition gets a fresh search so that the error names the field that starts the cycle.
  // Decisions are not considered: a cycle is refused even if its decisions would seldom fire.
  for (std::size_t i = 0; i < transitions.size(); ++i) {
    std::vector<const State*> path, seen{this};
    if (ReachesAtOnce(transitions[i].state, this, path, seen)) {
      refuse(fmt::format("transitions[{}].state", i), path);
    }
  }
  std::vector<const State*> path, seen{this};
  if (ReachesAtOnce(fallback_state, this, path, seen)) refuse("fallback_state", path);
}

// --- FSMController ---------------------------------------------------------------------------

NotImplemented::NotImplemented(std::string_view operation)
    : std::logic_error(fmt::format("FSMController::{} is not implemented", operation)) {}

void FSMController::TransitionToState(State* state) {
  if (state == nullptr) {
    engine::LogWarningf("{0} cannot transition to no state; it stays in {1}", name(),
                        NameOf(current_state));
    return;
  }
  if (_debug_log) engine::Logf("{0} transitioning to {1}", name(), state->name());
  // Set before Begin, which may enter further states before it returns; setting it afterwards
  // would overwrite the newer state with this one.
  current_state = state;
  state->Begin(*this);
}

void FSMController::Setup() {
  current_target = nullptr;
  path_to_target.clear();
  ResetFinishedActions();
  interrupt_soft = false;
  interrupt_hard = false;
  ResetIsActions();
}

// These throw without invoking the completion, so the action that called them stays incomplete in
// the table.
void FSMController::Move(ActionOnComplete) { throw NotImplemented("Move"); }
void FSMController::MoveExact(ActionOnComplete) { throw NotImplemented("MoveExact"); }
void FSMController::Teleport(ActionOnComplete) { throw NotImplemented("Teleport"); }
void FSMController::Idle(ActionOnComplete) { throw NotImplemented("Idle"); }
void FSMController::SlackOff(ActionOnComplete) { throw NotImplemented("SlackOff"); }
void FSMController::StartWorking(ActionOnComplete) { throw NotImplemented("StartWorking"); }
void FSMController::StopWorking() { throw NotImplemented("StopWorking"); }
void FSMController::ReduceStamina(float, ActionOnComplete, bool) {
  throw NotImplemented("ReduceStamina");
}
void FSMController::RecoupStamina(float, ActionOnComplete, bool) {
  throw NotImplemented("RecoupStamina");
}
void FSMController::Hide(ActionOnComplete) { throw NotImplemented("Hide"); }
void FSMController::Show(ActionOnComplete) { throw NotImplemented("Show"); }
void FSMController::StopMoving() { throw NotImplemented("StopMoving"); }
void FSMController::Destroy() { throw NotImplemented("Destroy"); }
void FSMController::HandleClick() { throw NotImplemented("HandleClick"); }

void FSMController::SetTarget(engine::SceneObject* target) {
  // Stored first, so an override of CalculatePathToTarget can already read it. A null target has
  // no position to work from and skips the calculation.
  current_target = target;
  if (target != nullptr) CalculatePathToTarget(target->position());
}

// Does nothing instead of throwing, so SetTarget works on a controller that has no path finding.
void FSMController::CalculatePathToTarget(glm::vec3) {}

void FSMController::InterruptSoft(State* state_to_transition_to) {
  // The flag is what InterruptionWaiting tests; the state is what MoveToInterruptionState enters.
  // A second call replaces the recorded state, and State::interruptable is not consulted here.
  interrupt_soft = true;
  interruption_state = state_to_transition_to;
}

// With no state recorded this passes null, which TransitionToState refuses with a warning.
void FSMController::MoveToInterruptionState() { TransitionToState(interruption_state); }

}  // namespace FSM
