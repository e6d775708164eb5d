/*
 * Implements the actions that consume a soft interrupt and the decisions that query the proximity
 * sensor, and registers the behaviour asset types with the registry. They keep no data of their
 * own and work on the controller passed in.
 */
#include "staff/fsm_actions.hpp"

#include "staff/interaction_collider.hpp"
#include "staff/npc_actions.hpp"
#include "staff/npc_data_generic.hpp"

namespace FSM {

namespace Action {

void HandleInterruption::Act(FSMController& fsm_controller, ActionOnComplete action_on_complete) {
  // Cleared before completing, because the completion may check transitions at once and
  // InterruptionWaiting would still see the flag.
  fsm_controller.interrupt_soft = false;
  action_on_complete();
}

void MoveToInterruptionState::Act(FSMController& fsm_controller,
                                  ActionOnComplete action_on_complete) {
  // The new state has begun and reset the table by the time the completion runs.
  fsm_controller.MoveToInterruptionState();
  action_on_complete();
}

}  // namespace Action

namespace Decision {

bool HasNextPointOfInterest::Decide(FSMController& fsm_controller) {
  InteractionCollider* sensor = fsm_controller.interaction_collider;
  if (sensor == nullptr || !sensor->HasNextObject()) return false;
  // The target is set even when the transition inverts this decision and so does not fire.
  fsm_controller.SetTarget(sensor->GetNextObject());
  return true;
}

bool HasReachedEnd::Decide(FSMController& fsm_controller) {
  const InteractionCollider* sensor = fsm_controller.interaction_collider;
  // A missing sensor gives false, so an inverted transition fires without one.
  return sensor != nullptr && sensor->game_objects.empty();
}

}  // namespace Decision

void RegisterBehaviourAssets(engine::AssetRegistry& registry) {
  registry.RegisterType<State>();
  registry.RegisterType<Action::AddPointOfInterest>();
  registry.RegisterType<Action::AdvanceToNextPointOfInterest>();
  registry.RegisterType<Action::HandleInterruption>();
  registry.RegisterType<Action::MoveToInterruptionState>();
  registry.RegisterType<Action::Hide>();
  registry.RegisterType<Action::Show>();
  registry.RegisterType<Action::Idle>();
  registry.RegisterType<Action::Teleport>();
  registry.RegisterType<Action::Move>();
  registry.RegisterType<Action::MoveExact>();
  registry.RegisterType<Decision::AlwaysTrue>();
  registry.RegisterType<Decision::HasInterruptionState>();
  registry.RegisterType<Decision::InterruptionWaiting>();
  registry.RegisterType<Decision::HasNextPointOfInterest>();
  registry.RegisterType<Decision::HasReachedEnd>();
  // The staff's own types are added by these two calls.
  RegisterStaffBehaviourAssets(registry);
  NPC::RegisterStaffAssets(registry);
}

}  // namespace FSM
