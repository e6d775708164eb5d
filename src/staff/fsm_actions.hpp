#pragma once

// The actions and decisions that need nothing but a behaviour machine (and its proximity
// sensor): designers place them in states. Actions that move or show the character call the
// controller's operation of that name, which the staff member supplies.
//
// Most actions cannot be stopped once started: their Interrupt logs the asset's name followed by
// " Cannot interrupt" (those that finish at once or hand control away) or " Interrupt not
// implemented". Move and MoveExact stop the walk instead.

#include <string_view>

#include "engine/asset.hpp"
#include "engine/log.hpp"
#include "staff/fsm.hpp"

namespace FSM {

// Lets content hold states, every action and decision below, and the staff's own assets.
void RegisterBehaviourAssets(engine::AssetRegistry& registry);

namespace Action {

// An action without fields whose Interrupt only logs; `kHandsOver` for those that finish at
// once or hand control away.
template <class Self, Completion kCompletes, bool kHandsOver>
class Simple : public Base {
 public:
  void Interrupt(FSMController&) override {
    engine::Log(name() + (kHandsOver ? " Cannot interrupt" : " Interrupt not implemented"));
  }
  Completion completes() const override { return kCompletes; }
};

// Nothing to do; completes at once.
class AddPointOfInterest : public Simple<AddPointOfInterest, Completion::kAtOnce, true> {
 public:
  static constexpr std::string_view kTypeName = "FSM.Action.AddPointOfInterest";
  void Act(FSMController&, ActionOnComplete action_on_complete) override { action_on_complete(); }
};

// Nothing to do; completes at once.
class AdvanceToNextPointOfInterest
    : public Simple<AdvanceToNextPointOfInterest, Completion::kAtOnce, true> {
 public:
  static constexpr std::string_view kTypeName = "FSM.Action.AdvanceToNextPointOfInterest";
  void Act(FSMController&, ActionOnComplete action_on_complete) override { action_on_complete(); }
};

// Clears the pending soft interrupt (its target stays recorded); completes at once.
class HandleInterruption : public Simple<HandleInterruption, Completion::kAtOnce, true> {
 public:
  static constexpr std::string_view kTypeName = "FSM.Action.HandleInterruption";
  void Act(FSMController& fsm_controller, ActionOnComplete action_on_complete) override;
};

// Enters the state the last soft interrupt recorded, then completes: the completion reaches the
// new state's table under this state's rule.
class MoveToInterruptionState
    : public Simple<MoveToInterruptionState, Completion::kAtOnce, true> {
 public:
  static constexpr std::string_view kTypeName = "FSM.Action.MoveToInterruptionState";
  void Act(FSMController& fsm_controller, ActionOnComplete action_on_complete) override;
  bool HandsOver() const override { return true; }
};

// Hides the character model.
class Hide : public Simple<Hide, Completion::kAtOnce, false> {
 public:
  static constexpr std::string_view kTypeName = "FSM.Action.Hide";
  void Act(FSMController& fsm_controller, ActionOnComplete action_on_complete) override {
    fsm_controller.Hide(std::move(action_on_complete));
  }
};

// Shows the character model.
class Show : public Simple<Show, Completion::kAtOnce, false> {
 public:
  static constexpr std::string_view kTypeName = "FSM.Action.Show";
  void Act(FSMController& fsm_controller, ActionOnComplete action_on_complete) override {
    fsm_controller.Show(std::move(action_on_complete));
  }
};

// Stands still for a moment.
class Idle : public Simple<Idle, Completion::kLater, false> {
 public:
  static constexpr std::string_view kTypeName = "FSM.Action.Idle";
  void Act(FSMController& fsm_controller, ActionOnComplete action_on_complete) override {
    fsm_controller.Idle(std::move(action_on_complete));
  }
};

// Jumps to the current target.
class Teleport : public Simple<Teleport, Completion::kLater, false> {
 public:
  static constexpr std::string_view kTypeName = "FSM.Action.Teleport";
  void Act(FSMController& fsm_controller, ActionOnComplete action_on_complete) override {
    fsm_controller.Teleport(std::move(action_on_complete));
  }
};

// Walks to the current target; completes on arrival. Interrupted, the walk stops and the action
// never completes.
class Move : public Base {
 public:
  static constexpr std::string_view kTypeName = "FSM.Action.Move";
  void Act(FSMController& fsm_controller, ActionOnComplete action_on_complete) override {
    fsm_controller.Move(std::move(action_on_complete));
  }
  void Interrupt(FSMController& fsm_controller) override { fsm_controller.StopMoving(); }
  Completion completes() const override { return Completion::kLater; }
};

// As Move, with the walking animation's speed refreshed first.
class MoveExact : public Base {
 public:
  static constexpr std::string_view kTypeName = "FSM.Action.MoveExact";
  void Act(FSMController& fsm_controller, ActionOnComplete action_on_complete) override {
    fsm_controller.MoveExact(std::move(action_on_complete));
  }
  void Interrupt(FSMController& fsm_controller) override { fsm_controller.StopMoving(); }
  Completion completes() const override { return Completion::kLater; }
};

}  // namespace Action

namespace Decision {

class AlwaysTrue : public Base {
 public:
  static constexpr std::string_view kTypeName = "FSM.Decision.AlwaysTrue";
  bool Decide(FSMController&) override { return true; }
};

// A soft interrupt has recorded a target state.
class HasInterruptionState : public Base {
 public:
  static constexpr std::string_view kTypeName = "FSM.Decision.HasInterruptionState";
  bool Decide(FSMController& fsm_controller) override {
    return fsm_controller.interruption_state != nullptr;
  }
};

// A soft or hard interrupt is pending.
class InterruptionWaiting : public Base {
 public:
  static constexpr std::string_view kTypeName = "FSM.Decision.InterruptionWaiting";
  bool Decide(FSMController& fsm_controller) override {
    return fsm_controller.interrupt_soft || fsm_controller.interrupt_hard;
  }
};

// The proximity sensor has a candidate. Before answering yes it makes the nearest candidate the
// machine's target, so a following Move walks there.
class HasNextPointOfInterest : public Base {
 public:
  static constexpr std::string_view kTypeName = "FSM.Decision.HasNextPointOfInterest";
  bool Decide(FSMController& fsm_controller) override;
};

// Nothing is inside the sensor's sphere (the list is taken as it is, not pruned first). Without a
// sensor the answer is no.
class HasReachedEnd : public Base {
 public:
  static constexpr std::string_view kTypeName = "FSM.Decision.HasReachedEnd";
  bool Decide(FSMController& fsm_controller) override;
};

}  // namespace Decision
}  // namespace FSM
