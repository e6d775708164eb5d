/*
 * Connects the actions and decisions of a behaviour machine to the staff member running it. Each
 * action here casts the controller to a member, then either hands its completion to an operation
 * of the member or its break room location, or runs it on the spot. Where there is no member, the
 * completion still runs, so no path drops it. The decisions only read the member's state, and the
 * registration at the end announces the types to the asset registry.
 */
#include "staff/npc_actions.hpp"

#include "office/office_locations.hpp"
#include "staff/break_room.hpp"
#include "staff/npc_controller.hpp"

namespace FSM {

// Answers null when the machine is not a staff member, because a pointer dynamic_cast does not
// throw. Callers have to test the result before using it.
NPC::NPCController* AsStaff(FSMController& fsm_controller) {
  return dynamic_cast<NPC::NPCController*>(&fsm_controller);
}

namespace Action {

namespace {

// Runs the member's operation of that name with the completion; on any other machine the action
// completes at once.
void OnStaff(FSMController& fsm_controller, ActionOnComplete& action_on_complete,
             void (NPC::NPCController::*operation)(ActionOnComplete)) {
  // The completion comes in by reference and is moved from only on the member's path, so it is
  // still whole when the early exit calls it.
  NPC::NPCController* member = AsStaff(fsm_controller);
  if (member == nullptr) {
    action_on_complete();
    return;
  }
  (member->*operation)(std::move(action_on_complete));
}

}  // namespace

void NPCBreakLocationDisengage::Act(FSMController& fsm_controller,
                                    ActionOnComplete action_on_complete) {
  NPC::NPCController* member = AsStaff(fsm_controller);
  // The member is tested first because the second test reads through it. A member without a break
  // room location has nothing to leave, so the action ends at once.
  if (member == nullptr || member->break_room_location == nullptr) {
    action_on_complete();
    return;
  }
  member->break_room_location->Disengage(std::move(action_on_complete), member);
}

void NPCBreakLocationInteract::Act(FSMController& fsm_controller,
                                   ActionOnComplete action_on_complete) {
  NPC::NPCController* member = AsStaff(fsm_controller);
  if (member == nullptr || member->break_room_location == nullptr) {
    action_on_complete();
    return;
  }
  // The location now owns the completion and decides when the action ends; nothing may call
  // action_on_complete here after the move.
  member->break_room_location->Interact(std::move(action_on_complete));
}

// When this action ends is up to the member's IdleAtDesk, which receives the completion. On any
// other machine it ends before Act returns.
void NPCIdleAtDesk::Act(FSMController& fsm_controller, ActionOnComplete action_on_complete) {
  OnStaff(fsm_controller, action_on_complete, &NPC::NPCController::IdleAtDesk);
}

// Starts nothing itself: the completion joins the member through AddActionOnComplete, and the
// action lasts until the member runs it. Without a current target there is nothing to wait for, so
// it completes immediately.
void NPCInteractWithNode::Act(FSMController& fsm_controller, ActionOnComplete action_on_complete) {
  NPC::NPCController* member = AsStaff(fsm_controller);
  if (member == nullptr || fsm_controller.current_target == nullptr) {
    action_on_complete();
    return;
  }
  member->AddActionOnComplete(std::move(action_on_complete));
}

namespace {

// Sets the target (null when the member lacks that place) and completes.
template <class Where>
void SetStaffTarget(FSMController& fsm_controller, ActionOnComplete& action_on_complete,
                    Where where) {
  // The target is set before the completion runs, so whatever the completion sets off already sees
  // the new one. The lookup receives a member known to exist and has to check only the places that
  // member may lack.
  if (NPC::NPCController* member = AsStaff(fsm_controller)) member->SetTarget(where(*member));
  action_on_complete();
}

}  // namespace

// Passing the operation as a member pointer leaves the cast and the fallback for other machines to
// OnStaff, as in the other actions that only forward.
void Train::Act(FSMController& fsm_controller, ActionOnComplete action_on_complete) {
  OnStaff(fsm_controller, action_on_complete, &NPC::NPCController::Train);
}

void NPCSetTargetBreakRoom::Act(FSMController& fsm_controller,
                                ActionOnComplete action_on_complete) {
  SetStaffTarget(fsm_controller, action_on_complete, [](NPC::NPCController& member) {
    // Without a break room location the target becomes null instead of keeping the earlier one, so
    // a later action cannot head for a stale place.
    return member.break_room_location != nullptr ? member.break_room_location->position : nullptr;
  });
}

void NPCSetTargetDesk::Act(FSMController& fsm_controller, ActionOnComplete action_on_complete) {
  SetStaffTarget(fsm_controller, action_on_complete, [](NPC::NPCController& member) {
    return member.office_staff_location != nullptr ? member.office_staff_location->seat : nullptr;
  });
}

void NPCSetTargetDeskEntryPoint::Act(FSMController& fsm_controller,
                                     ActionOnComplete action_on_complete) {
  SetStaffTarget(fsm_controller, action_on_complete, [](NPC::NPCController& member) {
    // Uses the same location as NPCSetTargetDesk but its seat_entry, so a machine can send the
    // member to the entry and to the seat as separate steps.
    return member.office_staff_location != nullptr ? member.office_staff_location->seat_entry
                                                   : nullptr;
  });
}

void NPCSetTargetExit::Act(FSMController& fsm_controller, ActionOnComplete action_on_complete) {
  // Passes on spawn_transform as it stands; there is no location object to check first.
  SetStaffTarget(fsm_controller, action_on_complete,
                 [](NPC::NPCController& member) { return member.spawn_transform; });
}

void NPCSetTargetRallyPoint::Act(FSMController& fsm_controller,
                                 ActionOnComplete action_on_complete) {
  // The flag is lowered before the completion runs, so NPCHasNewRallyPoint no longer holds for
  // whatever the completion sets off.
  if (NPC::NPCController* member = AsStaff(fsm_controller)) member->has_new_rally_point = false;
  action_on_complete();
}

void NPCTakeABreak::Act(FSMController& fsm_controller, ActionOnComplete action_on_complete) {
  OnStaff(fsm_controller, action_on_complete, &NPC::NPCController::TakeABreak);
}

void SitAtDesk::Act(FSMController& fsm_controller, ActionOnComplete action_on_complete) {
  OnStaff(fsm_controller, action_on_complete, &NPC::NPCController::SitAtDesk);
}

void Stand::Act(FSMController& fsm_controller, ActionOnComplete action_on_complete) {
  OnStaff(fsm_controller, action_on_complete, &NPC::NPCController::Stand);
}

// Like WarpToEntrance, leaves both the move and the moment of completion to the member.
void WarpToContractorWaitingArea::Act(FSMController& fsm_controller,
                                      ActionOnComplete action_on_complete) {
  OnStaff(fsm_controller, action_on_complete, &NPC::NPCController::WarpToContractorWaitingArea);
}

void WarpToEntrance::Act(FSMController& fsm_controller, ActionOnComplete action_on_complete) {
  OnStaff(fsm_controller, action_on_complete, &NPC::NPCController::WarpToEntrance);
}

}  // namespace Action

namespace Decision {

// Like the other decisions here, takes the member as const and only answers from its present
// state, so the answer may differ the next time it is asked.
bool HasTrainingWaiting::Holds(const NPC::NPCController& member) {
  return member.curr_active_training_type != nullptr;
}
bool NPCContractorIsHired::Holds(const NPC::NPCController& member) {
  return member.contractor_is_hired;
}
// Both links are needed: a location without a desk counts as having none, and the location is
// tested first because the desk is read through it.
bool NPCHasDesk::Holds(const NPC::NPCController& member) {
  return member.office_staff_location != nullptr && member.office_staff_location->desk != nullptr;
}
bool NPCHasNewRallyPoint::Holds(const NPC::NPCController& member) {
  return member.has_new_rally_point;
}
bool NPCHasProject::Holds(const NPC::NPCController& member) {
  return member.HasProject();
}
bool NPCIsContractor::Holds(const NPC::NPCController& member) {
  return member.is_contractor;
}
// Holds at zero and also below it, so a capacity that has dropped past zero still counts as empty.
bool NPCIsEmpty::Holds(const NPC::NPCController& member) {
  return member.curr_capacity <= 0;
}
bool NPCIsFull::Holds(const NPC::NPCController& member) {
  const NPC::StatsController* stats = member.stats_controller;
  // The limit is the current value of the sound stat: at 50, a capacity of 50 is full and 49 is
  // not. Without stats or that stat the limit is 0, so a capacity of 0 satisfies both NPCIsFull
  // and NPCIsEmpty.
  const float sound =
      stats != nullptr && stats->sound != nullptr ? stats->sound->current_value() : 0.0f;
  return member.curr_capacity >= sound;
}
bool NPCIsOnBreak::Holds(const NPC::NPCController& member) {
  return member.is_on_break();
}
bool NPCIsStaminaFull::Holds(const NPC::NPCController& member) {
  return member.IsStaminaFull();
}

}  // namespace Decision

// Types are registered one by one and nothing is discovered automatically, so a new action or
// decision needs its own line here. The training types are left to NPC::RegisterTrainingAssets,
// called last with the same registry.
void RegisterStaffBehaviourAssets(engine::AssetRegistry& registry) {
  registry.RegisterType<Action::Despawn>();
  registry.RegisterType<Action::Destroy>();
  registry.RegisterType<Action::NPCBreakLocationDisengage>();
  registry.RegisterType<Action::NPCBreakLocationInteract>();
  registry.RegisterType<Action::NPCIdleAtDesk>();
  registry.RegisterType<Action::NPCInteractWithNode>();
  registry.RegisterType<Action::NPCSetTargetBreakRoom>();
  registry.RegisterType<Action::NPCSetTargetDesk>();
  registry.RegisterType<Action::NPCSetTargetDeskEntryPoint>();
  registry.RegisterType<Action::NPCSetTargetExit>();
  registry.RegisterType<Action::NPCSetTargetRallyPoint>();
  registry.RegisterType<Action::NPCTakeABreak>();
  registry.RegisterType<Action::RecoupStamina>();
  registry.RegisterType<Action::ReduceStamina>();
  registry.RegisterType<Action::SitAtDesk>();
  registry.RegisterType<Action::SlackOff>();
  registry.RegisterType<Action::Stand>();
  registry.RegisterType<Action::Train>();
  registry.RegisterType<Action::WarpToContractorWaitingArea>();
  registry.RegisterType<Action::WarpToEntrance>();
  registry.RegisterType<Action::Work>();
  registry.RegisterType<Decision::HasTrainingWaiting>();
  registry.RegisterType<Decision::NPCContractorIsHired>();
  registry.RegisterType<Decision::NPCHasDesk>();
  registry.RegisterType<Decision::NPCHasNewRallyPoint>();
  registry.RegisterType<Decision::NPCHasProject>();
  registry.RegisterType<Decision::NPCIsContractor>();
  registry.RegisterType<Decision::NPCIsEmpty>();
  registry.RegisterType<Decision::NPCIsFull>();
  registry.RegisterType<Decision::NPCIsOnBreak>();
  registry.RegisterType<Decision::NPCIsStaminaFull>();
  registry.RegisterType<PointOfInterest::Distraction>();
  NPC::RegisterTrainingAssets(registry);
}

}  // namespace FSM
