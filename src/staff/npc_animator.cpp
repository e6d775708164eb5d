/*
 * Drives a staff member's poses by writing named parameters to the character's animator. Each pose
 * method reduces to one or more writes through three small helpers, which drop the write when no
 * animator is bound, so calls before Setup() have no effect and are not replayed later. The one
 * timed pose is the victory, which a routine ends.
 */
#include "staff/npc_animator.hpp"

#include "engine/format.hpp"
#include "engine/log.hpp"

namespace NPC {

void NPCAnimator::Setup(engine::Animator* animator) {
  animator_ = animator;
  UpdateWorkSpeed(1);
}

void NPCAnimator::Set(std::string_view parameter, float value) {
  if (animator_ != nullptr) animator_->SetFloat(parameter, value);
}

void NPCAnimator::SetBool(std::string_view parameter, bool value) {
  if (animator_ != nullptr) animator_->SetBool(parameter, value);
}

void NPCAnimator::Trigger(std::string_view parameter) {
  if (animator_ != nullptr) animator_->SetTrigger(parameter);
}

void NPCAnimator::SetTriggerSit() {
  Trigger("sit");
  SetBool("is_sitting", true);
}

void NPCAnimator::SetTriggerStand() {
  Trigger("stand");
  SetBool("is_sitting", false);
}

void NPCAnimator::Cheer() {
  Trigger("sit_cheer");
}
void NPCAnimator::StandThink() {
  Trigger("stand_think");
}

void NPCAnimator::SetIdleFalse() {
  for (const char* pose : {"idle_sit_cross", "idle_sit_talk", "idle_sit_think", "idle_sit_look"})
    SetBool(pose, false);
}

// The idle flags are cleared just on the way into work; passing false leaves them as they are.
void NPCAnimator::SetIsWorking(bool status) {
  SetBool("is_working", status);
  if (status) SetIdleFalse();
}

void NPCAnimator::SetAnimatorIdle() {
  SetBool("is_working", false);
  SetBool("idle_sit_talk", true);
}

void NPCAnimator::SetAnimatorIdleThink() {
  SetBool("is_working", false);
  SetBool("idle_sit_think", true);
}

// Looking and working are written as opposites, so passing false puts the member back to work as
// well.
void NPCAnimator::TriggerSitLook(bool active) {
  engine::Logf("{0} TriggerSitLooks {1}", object().name(), engine::FormatBool(active));
  SetBool("idle_sit_look", active);
  SetBool("is_working", !active);
}

// A repeated call stops the earlier reset first. Otherwise, with a delay of 2, a second call after
// 1 second would lose its pose 1 second later instead of 2.
void NPCAnimator::AnimatorSitVictory(float delay) {
  engine::Logf("{0} AnimatorSitVictory true {1}", object().name(), delay);
  SetBool("sit_victory", true);
  StopRoutine(victory_routine_);
  victory_routine_ = StartRoutine(ResetSitVictory(delay));
}

engine::Routine NPCAnimator::ResetSitVictory(float delay) {
  co_await engine::WaitForSeconds{delay};
  engine::Log(object().name() + " AnimatorSitVictory false");
  SetBool("sit_victory", false);
}

}  // namespace NPC
