#pragma once

// The staff's own actions and decisions: the steps of a staff member's state graph that need a
// staff member (NPCController) rather than any behaviour machine. Almost all call one operation
// of the member, which does the work. Actions that need a member complete at once on any other
// machine; decisions that need one answer no.

#include <string_view>

#include "staff/fsm_actions.hpp"

namespace NPC {
class NPCController;
}

namespace FSM {

// The staff member that runs the machine, or null.
NPC::NPCController* AsStaff(FSMController& fsm_controller);

namespace Action {

// Hands the member back to its pool (stops its routines first); never completes.
class Despawn : public Simple<Despawn, Completion::kNever, true> {
 public:
  static constexpr std::string_view kTypeName = "FSM.Action.Despawn";
  void Act(FSMController& fsm_controller, ActionOnComplete) override { fsm_controller.Destroy(); }
};

// The same as Despawn.
class Destroy : public Simple<Destroy, Completion::kNever, true> {
 public:
  static constexpr std::string_view kTypeName = "FSM.Action.Destroy";
  void Act(FSMController& fsm_controller, ActionOnComplete) override { fsm_controller.Destroy(); }
};

// Stands up from the member's break spot (0.5 s); at once without a spot.
class NPCBreakLocationDisengage
    : public Simple<NPCBreakLocationDisengage, Completion::kAtOnce, false> {
 public:
  static constexpr std::string_view kTypeName = "FSM.Action.NPCBreakLocationDisengage";
  void Act(FSMController& fsm_controller, ActionOnComplete action_on_complete) override;
};

// Settles into the member's break spot (0.5 s); at once without a spot.
class NPCBreakLocationInteract
    : public Simple<NPCBreakLocationInteract, Completion::kAtOnce, false> {
 public:
  static constexpr std::string_view kTypeName = "FSM.Action.NPCBreakLocationInteract";
  void Act(FSMController& fsm_controller, ActionOnComplete action_on_complete) override;
};

// Waits seated at the desk until the studio has a project or an interrupt is pending (tested at
// once, then every second).
class NPCIdleAtDesk : public Simple<NPCIdleAtDesk, Completion::kAtOnce, false> {
 public:
  static constexpr std::string_view kTypeName = "FSM.Action.NPCIdleAtDesk";
  void Act(FSMController& fsm_controller, ActionOnComplete action_on_complete) override;
};

// With a target, keeps the completion as the member's pending one (nothing here invokes it);
// without one, completes at once.
class NPCInteractWithNode : public Simple<NPCInteractWithNode, Completion::kAtOnce, true> {
 public:
  static constexpr std::string_view kTypeName = "FSM.Action.NPCInteractWithNode";
  void Act(FSMController& fsm_controller, ActionOnComplete action_on_complete) override;
};

// The four targets: the member's break spot, desk seat, seat entry point and the entrance.
class NPCSetTargetBreakRoom : public Simple<NPCSetTargetBreakRoom, Completion::kAtOnce, true> {
 public:
  static constexpr std::string_view kTypeName = "FSM.Action.NPCSetTargetBreakRoom";
  void Act(FSMController& fsm_controller, ActionOnComplete action_on_complete) override;
};
class NPCSetTargetDesk : public Simple<NPCSetTargetDesk, Completion::kAtOnce, true> {
 public:
  static constexpr std::string_view kTypeName = "FSM.Action.NPCSetTargetDesk";
  void Act(FSMController& fsm_controller, ActionOnComplete action_on_complete) override;
};
class NPCSetTargetDeskEntryPoint
    : public Simple<NPCSetTargetDeskEntryPoint, Completion::kAtOnce, true> {
 public:
  static constexpr std::string_view kTypeName = "FSM.Action.NPCSetTargetDeskEntryPoint";
  void Act(FSMController& fsm_controller, ActionOnComplete action_on_complete) override;
};
class NPCSetTargetExit : public Simple<NPCSetTargetExit, Completion::kAtOnce, true> {
 public:
  static constexpr std::string_view kTypeName = "FSM.Action.NPCSetTargetExit";
  void Act(FSMController& fsm_controller, ActionOnComplete action_on_complete) override;
};
// Clears the member's new-rally-point flag; sets no target.
class NPCSetTargetRallyPoint : public Simple<NPCSetTargetRallyPoint, Completion::kAtOnce, true> {
 public:
  static constexpr std::string_view kTypeName = "FSM.Action.NPCSetTargetRallyPoint";
  void Act(FSMController& fsm_controller, ActionOnComplete action_on_complete) override;
};

// Rests until the break ends (the member completes it a second after).
class NPCTakeABreak : public Simple<NPCTakeABreak, Completion::kLater, false> {
 public:
  static constexpr std::string_view kTypeName = "FSM.Action.NPCTakeABreak";
  void Act(FSMController& fsm_controller, ActionOnComplete action_on_complete) override;
};

// Adds or takes stamina (an amount, or that share of the maximum); completes 0.5 s later.
template <class Self>
class StaminaAction : public Simple<Self, Completion::kLater, false> {
 public:
  template <class Table>
  static void Describe(Table& t) {
    t.Field("amount", &StaminaAction::amount);
    t.Field("is_percent", &StaminaAction::is_percent);
  }
  float amount = 0;
  bool is_percent = false;
};
class RecoupStamina : public StaminaAction<RecoupStamina> {
 public:
  static constexpr std::string_view kTypeName = "FSM.Action.RecoupStamina";
  void Act(FSMController& fsm_controller, ActionOnComplete action_on_complete) override {
    fsm_controller.RecoupStamina(amount, std::move(action_on_complete), is_percent);
  }
};
class ReduceStamina : public StaminaAction<ReduceStamina> {
 public:
  static constexpr std::string_view kTypeName = "FSM.Action.ReduceStamina";
  void Act(FSMController& fsm_controller, ActionOnComplete action_on_complete) override {
    fsm_controller.ReduceStamina(amount, std::move(action_on_complete), is_percent);
  }
};

// Jumps to the desk seat, faces the desk and sits (1 s).
class SitAtDesk : public Simple<SitAtDesk, Completion::kLater, false> {
 public:
  static constexpr std::string_view kTypeName = "FSM.Action.SitAtDesk";
  void Act(FSMController& fsm_controller, ActionOnComplete action_on_complete) override;
};

// Slacks off until a tap forces the way back; never completes.
class SlackOff : public Simple<SlackOff, Completion::kNever, false> {
 public:
  static constexpr std::string_view kTypeName = "FSM.Action.SlackOff";
  void Act(FSMController& fsm_controller, ActionOnComplete action_on_complete) override {
    fsm_controller.SlackOff(std::move(action_on_complete));
  }
};

// Stands up (1 s).
class Stand : public Simple<Stand, Completion::kLater, false> {
 public:
  static constexpr std::string_view kTypeName = "FSM.Action.Stand";
  void Act(FSMController& fsm_controller, ActionOnComplete action_on_complete) override;
};

// Trains the member in its active training; completes when the player collects the finished
// training. Without an active training it completes at once.
class Train : public Simple<Train, Completion::kAtOnce, false> {
 public:
  static constexpr std::string_view kTypeName = "FSM.Action.Train";
  void Act(FSMController& fsm_controller, ActionOnComplete action_on_complete) override;
};

// Jumps to the contractor waiting area (0.5 s).
class WarpToContractorWaitingArea
    : public Simple<WarpToContractorWaitingArea, Completion::kLater, false> {
 public:
  static constexpr std::string_view kTypeName = "FSM.Action.WarpToContractorWaitingArea";
  void Act(FSMController& fsm_controller, ActionOnComplete action_on_complete) override;
};

// Jumps to the entrance; completes after a random 0 to 1.5 s, so arrivals are staggered.
class WarpToEntrance : public Simple<WarpToEntrance, Completion::kLater, false> {
 public:
  static constexpr std::string_view kTypeName = "FSM.Action.WarpToEntrance";
  void Act(FSMController& fsm_controller, ActionOnComplete action_on_complete) override;
};

// Works on the project day by day until the member stops working; interrupted, it stops.
class Work : public Base {
 public:
  static constexpr std::string_view kTypeName = "FSM.Action.Work";
  void Act(FSMController& fsm_controller, ActionOnComplete action_on_complete) override {
    fsm_controller.StartWorking(std::move(action_on_complete));
  }
  void Interrupt(FSMController& fsm_controller) override { fsm_controller.StopWorking(); }
  Completion completes() const override { return Completion::kLater; }
};

}  // namespace Action

namespace Decision {

// A decision about the staff member running the machine; no on any other machine.
template <class Self>
class StaffDecision : public Base {
 public:
  bool Decide(FSMController& fsm_controller) override {
    NPC::NPCController* member = AsStaff(fsm_controller);
    return member != nullptr && Self::Holds(*member);
  }
};

// An active training type is assigned.
class HasTrainingWaiting : public StaffDecision<HasTrainingWaiting> {
 public:
  static constexpr std::string_view kTypeName = "FSM.Decision.HasTrainingWaiting";
  static bool Holds(const NPC::NPCController& member);
};
// A contractor taken on by a studio event.
class NPCContractorIsHired : public StaffDecision<NPCContractorIsHired> {
 public:
  static constexpr std::string_view kTypeName = "FSM.Decision.NPCContractorIsHired";
  static bool Holds(const NPC::NPCController& member);
};
// The member has a desk location, and it has a desk.
class NPCHasDesk : public StaffDecision<NPCHasDesk> {
 public:
  static constexpr std::string_view kTypeName = "FSM.Decision.NPCHasDesk";
  static bool Holds(const NPC::NPCController& member);
};
// A new rally point waits.
class NPCHasNewRallyPoint : public StaffDecision<NPCHasNewRallyPoint> {
 public:
  static constexpr std::string_view kTypeName = "FSM.Decision.NPCHasNewRallyPoint";
  static bool Holds(const NPC::NPCController& member);
};
// The studio's project exists and is not completed.
class NPCHasProject : public StaffDecision<NPCHasProject> {
 public:
  static constexpr std::string_view kTypeName = "FSM.Decision.NPCHasProject";
  static bool Holds(const NPC::NPCController& member);
};
// The member is a contractor.
class NPCIsContractor : public StaffDecision<NPCIsContractor> {
 public:
  static constexpr std::string_view kTypeName = "FSM.Decision.NPCIsContractor";
  static bool Holds(const NPC::NPCController& member);
};
// The carried amount is 0 or less.
class NPCIsEmpty : public StaffDecision<NPCIsEmpty> {
 public:
  static constexpr std::string_view kTypeName = "FSM.Decision.NPCIsEmpty";
  static bool Holds(const NPC::NPCController& member);
};
// The carried amount reaches the sound stat's current value.
class NPCIsFull : public StaffDecision<NPCIsFull> {
 public:
  static constexpr std::string_view kTypeName = "FSM.Decision.NPCIsFull";
  static bool Holds(const NPC::NPCController& member);
};
// The member is on a break.
class NPCIsOnBreak : public StaffDecision<NPCIsOnBreak> {
 public:
  static constexpr std::string_view kTypeName = "FSM.Decision.NPCIsOnBreak";
  static bool Holds(const NPC::NPCController& member);
};
// Stamina is at its maximum.
class NPCIsStaminaFull : public StaffDecision<NPCIsStaminaFull> {
 public:
  static constexpr std::string_view kTypeName = "FSM.Decision.NPCIsStaminaFull";
  static bool Holds(const NPC::NPCController& member);
};

}  // namespace Decision

// Lets content hold the staff's actions and decisions.
void RegisterStaffBehaviourAssets(engine::AssetRegistry& registry);

}  // namespace FSM
