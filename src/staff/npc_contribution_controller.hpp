#pragma once

// Work contribution: the component that turns a staff member's working days into progress on the
// studio's current project, and the few things it needs of the staff member it belongs to.
//
// A working day (Contribute()), in order:
//   1. counts the day; without an on-fire streak only every `_days_worked_for_production`-th
//      working day produces (the count then starts again), on fire every day;
//   2. takes the day's stamina (a bell weight × `stamina_work`) and clears the seated idle poses;
//   3. schedules one contribution after a random delay of 0 to 0.6 seconds and, with the chance
//      of a multiple, a second one 0.1 seconds after it.
// Each scheduled contribution looks at the project when it is scheduled:
//   - in the editing stage it removes blockers (the member's average skill, valued as an event
//     contribution, so without the production multiplier) and raises the result;
//   - otherwise it runs the on-fire check, generates one contribution (nothing, one of the four
//     kinds of work or, unless on fire, a blocker), raises the result even when it is all zeros
//     and takes the contribution's stamina.
// Results go out on `_contribute_to_project` as a Project::ProjectAdjustment: ordinary work lists
// the four kinds (animation, story, creativity, sound) and the editing blocker, editing lists no
// kinds and the blocker with the amount removed as a negative count.
//
// The on-fire streak: idle → offered (a chance on each ordinary contribution; the fire icon shows
// for 3 seconds) → streaking (a tap during the offer) → idle (a failed continuation check, a
// break, stamina running out or a studio event). 3 seconds without a tap end the offer. On fire
// the member produces every working day, never produces blockers, works at triple animation
// speed and is more likely to produce. None of this is saved.

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/game_event.hpp"
#include "economy/idle_attribute.hpp"
#include "engine/object.hpp"
#include "engine/particles.hpp"
#include "engine/routine.hpp"
#include "projects/project.hpp"
#include "staff/events_stat.hpp"
#include "staff/fsm.hpp"
#include "staff/npc_data.hpp"
#include "staff/npc_data_generic.hpp"

namespace NPC {

// What the contribution component needs of the staff member it belongs to. The staff member
// implements it; its ReduceStamina is the behaviour machine's operation of that name.
class IContributionOwner {
 public:
  virtual ~IContributionOwner() = default;

  // The member's identity and skills.
  virtual const NPCData& npc_data() const = 0;
  // The name the member's log lines start with (its object's name).
  virtual std::string_view member_name() const = 0;
  // The output multiplier of the member's current level.
  virtual float GetLevelMultiplier() = 0;
  // Takes stamina: `amount` itself, or that share of the maximum when `is_percent`.
  virtual void ReduceStamina(float amount, FSM::ActionOnComplete action_on_complete,
                             bool is_percent) = 0;
  // Rising numbers over the head: good (with a weight sizing the emphasis) and bad amounts.
  virtual void ShowResourceChange(int amount, const std::string& icon, float weight) = 0;
  virtual void ShowResourceChangeBad(int amount, const std::string& icon) = 0;
  // The fire icon as a button in the chat bubble, fading over `duration` seconds.
  virtual void ShowFireIcon(float duration) = 0;
  // The member's animator: clear the seated idle poses, cheer, set the work animation's speed.
  virtual void SetIdleFalse() = 0;
  virtual void Cheer() = 0;
  virtual void UpdateWorkSpeed(float value) = 0;
};

class NPCContributionController : public engine::Component {
 public:
  // An amount of work and its share of the largest amount possible that day (for display).
  using ContributionValue = std::pair<int, float>;

  template <class Table>
  static void Describe(Table& t) {
    t.Field("_npc_data_generic", &NPCContributionController::_npc_data_generic);
    t.Field("_contribution_animation", &NPCContributionController::_contribution_animation);
    t.Field("_contribution_creativity", &NPCContributionController::_contribution_creativity);
    t.Field("_contribution_sound", &NPCContributionController::_contribution_sound);
    t.Field("_contribution_story", &NPCContributionController::_contribution_story);
    t.Field("_blocker_editing", &NPCContributionController::_blocker_editing);
    t.Field("_npc_triggered_on_fire", &NPCContributionController::_npc_triggered_on_fire);
    t.Field("_npc_triggered_on_fire_chance",
            &NPCContributionController::_npc_triggered_on_fire_chance);
    t.Field("_contribute_to_project", &NPCContributionController::_contribute_to_project);
    t.Field("_on_fire_particle_system", &NPCContributionController::_on_fire_particle_system);
    t.Field("_skill_to_contribution_upper_bound",
            &NPCContributionController::_skill_to_contribution_upper_bound);
    t.Field("_skill_to_contribution_lower_bound",
            &NPCContributionController::_skill_to_contribution_lower_bound);
    t.Field("_skill_to_blocker_upper_bound",
            &NPCContributionController::_skill_to_blocker_upper_bound);
    t.Field("_skill_to_blocker_lower_bound",
            &NPCContributionController::_skill_to_blocker_lower_bound);
    t.Field("_current_project", &NPCContributionController::_current_project);
    t.Field("_chance_to_continue_on_fire",
            &NPCContributionController::_chance_to_continue_on_fire);
    t.Field("_production_mult", &NPCContributionController::_production_mult);
    t.Field("_days_worked_for_production",
            &NPCContributionController::_days_worked_for_production);
  }

  bool can_go_on_fire = false;  // an on-fire offer is showing and waits for a tap
  NPCDataGeneric* _npc_data_generic = nullptr;
  Project::ProjectContribution* _contribution_animation = nullptr;   // fed by `animation`
  Project::ProjectContribution* _contribution_creativity = nullptr;  // fed by `writing`
  Project::ProjectContribution* _contribution_sound = nullptr;       // fed by `sound`
  Project::ProjectContribution* _contribution_story = nullptr;       // fed by `voice_acting`
  Project::ProjectBlocker* _blocker_editing = nullptr;  // the blocker produced and removed
  GameEvent* _npc_triggered_on_fire = nullptr;          // a streak starts
  GameEvent* _npc_triggered_on_fire_chance = nullptr;   // an offer is made
  GameEventData* _contribute_to_project = nullptr;      // payload: Project::ProjectAdjustment
  engine::ParticleSystem* _on_fire_particle_system = nullptr;  // flames during a streak
  AnimationCurveSO* _skill_to_contribution_upper_bound = nullptr;
  AnimationCurveSO* _skill_to_contribution_lower_bound = nullptr;
  AnimationCurveSO* _skill_to_blocker_upper_bound = nullptr;
  AnimationCurveSO* _skill_to_blocker_lower_bound = nullptr;
  Project::SharedProject* _current_project = nullptr;
  float _chance_to_continue_on_fire = 0.9f;  // the running streak's continuation chance
  float _production_mult = 2;                // multiplier of ordinary work
  int _days_worked_for_production = 2;       // working days per productive day off fire

  void Setup(IContributionOwner& npc_controller) { npc_controller_ = &npc_controller; }
  // The owner's data; an empty record before Setup.
  const NPCData& npc_data() const;
  bool is_on_fire() const { return is_on_fire_; }
  int days_worked() const { return days_worked_; }

  // One working day (see the top of this file).
  void Contribute();
  // Schedules one contribution `delay` game seconds from now, of the kind the project's stage
  // asks for now.
  void Contribute(float delay);
  void ContributeToProject();
  void RemoveBlockersFromProject();

  void HandleOnFire();
  // The player's tap on an offer: the streak starts.
  void TriggerOnFire();
  void StopOnFire();
  void CancelFireIfNotClicked();
  void EventTriggered() { StopOnFire(); }

  // A uniform draw in [0, 1] at most the chance, raised while boosted and lowered when tired.
  bool ShouldContribute(bool is_boosted, bool is_tired);
  // Adds at most one contribution or blocker to the maps. With weights the kind is drawn by
  // them (indexed animation, creativity, sound, story); otherwise uniformly among the four
  // kinds and two blocker outcomes, or the four kinds alone when on fire and respected.
  void GenerateContributionWeighted(Project::ContributionCounts& contributions,
                                    Project::BlockerCounts& blockers, bool respect_on_fire,
                                    bool is_event_contribution,
                                    const std::vector<float>* weights = nullptr);
  // The first index whose running sum of weights exceeds a draw in [0, total]; -1 if none.
  int GetContributionTypeWithWeight(const std::vector<float>& weights);
  void HandleContribution(Project::ContributionCounts& contributions, float skill_level,
                          Project::ProjectContribution* project_contribution,
                          bool respect_on_fire, bool is_event_contribution);
  void HandleBlocker(Project::BlockerCounts& blockers, float skill_level);
  // At least 1. Event contributions leave out the production multiplier; the level, critical
  // and project multipliers always apply.
  ContributionValue GetContributionValue(float skill_level, bool respect_on_fire,
                                         bool is_event_contribution);
  // One contribution to a studio event drawing on `stat_to_use`: the kind and amount produced,
  // or none and 0 (then nothing is raised).
  std::pair<Project::ProjectContribution*, int> ContributeToProjectForEvent(
      Events::Stat stat_to_use);

  // The four kinds at 0, in the order animation, story, creativity, sound.
  Project::ContributionCounts GetEmptyContributionsDictionary() const;
  // The editing blocker at 0.
  Project::BlockerCounts GetEmptyBlockersDictionary() const;

 private:
  bool Ready(std::string_view operation) const;
  Project::Project* project() const;
  void Raise(Project::ContributionCounts contributions, Project::BlockerCounts blockers);
  engine::Routine AfterDelay(float delay, void (NPCContributionController::*work)());
  engine::Routine ShowResourceChangeOverTime(ContributionValue value, std::string icon);
  std::string_view member_name() const;

  IContributionOwner* npc_controller_ = nullptr;
  bool is_on_fire_ = false;
  int days_worked_ = 0;  // working days since the last productive one
  engine::RoutineHandle cancel_fire_routine_;
};

}  // namespace NPC
