#pragma once

// The staff member's animator driver: the named parameters its character's animator reads. The
// pose rules in content turn them into poses (typing, thinking, sitting, cheering, walking).

#include <string_view>

#include "engine/animator.hpp"
#include "engine/object.hpp"
#include "engine/routine.hpp"

namespace NPC {

class NPCAnimator : public engine::Component {
 public:
  template <class Table>
  static void Describe(Table&) {}

  // Binds the character's animator and sets "work_speed" to 1.
  void Setup(engine::Animator* animator);
  engine::Animator* animator() const { return animator_; }

  // "sit" and "stand" are triggers; the animator also keeps "is_sitting" so that a seated pose
  // lasts until the member stands up.
  void SetTriggerSit();
  void SetTriggerStand();
  void Cheer();  // "sit_cheer", on a level-up or a critical contribution
  void StandThink();
  // Clears "idle_sit_cross", "idle_sit_talk", "idle_sit_think" and "idle_sit_look".
  void SetIdleFalse();
  // "is_working"; true also clears the seated idle poses.
  void SetIsWorking(bool status);
  void UpdateWorkSpeed(float value) { Set("work_speed", value); }
  void SetCycleOffset(float value) { Set("cycle_offset", value); }
  void UpdateSpeed(float value) { Set("speed", value); }
  void UpdateSpeedMult(float value) { Set("speed_multiplier", value); }
  // "is_slacking" while the member slacks off.
  void SetSlacking(bool active) { SetBool("is_slacking", active); }
  // "is_working" false and "idle_sit_talk" true.
  void SetAnimatorIdle();
  // "is_working" false and "idle_sit_think" true.
  void SetAnimatorIdleThink();
  void TriggerSitLook(bool active);
  // Sets "sit_victory" and clears it `delay` seconds later.
  void AnimatorSitVictory(float delay);

 private:
  void Set(std::string_view parameter, float value);
  void SetBool(std::string_view parameter, bool value);
  void Trigger(std::string_view parameter);
  engine::Routine ResetSitVictory(float delay);

  engine::Animator* animator_ = nullptr;
  engine::RoutineHandle victory_routine_;
};

}  // namespace NPC
