#pragma once

// The staff member: a character of the 3D office that walks the navigation mesh, sits at its desk,
// works on the studio's project day by day, tires, takes breaks, gets distracted and slacks off
// until tapped, and is saved with the world. Its behaviour machine (a state graph in content)
// decides what it does next; the operations below are what the graph's actions call.
//
// Set-up (Setup(spawn data, return to pooler, character)), in order: the machine's set-up; the
// member's data, with an XP system of its own loaded under the save key; level-up callbacks;
// the animator; the proximity sensor (tag "Node", radius 20); the stats, full; the contribution
// component; the studio's speed bonus; the bars; the effects off; the chat bubble's tap; then
// the start state's actions (the current state stays unset until the first transition).
//
// The working day: `Work` (the action) subscribes the member to the calendar's day change. Each
// day it stops when an interrupt is pending or the project is gone, otherwise contributes and
// draws whether to take a break (a chance that rises by a step each working day). A break
// subscribes it to the day change instead: each break day it regains stamina and draws whether
// the break goes on (a chance that falls each day); full stamina ends it at once. Stamina that
// reaches 0 sends the member to the out-of-stamina state. A distraction (from a point of
// interest) sends an interruptable member into a slacking-off state, which only a tap ends.
//
// Taps (HandleClick): log and raise "tapped", then the first that applies: take the on-fire
// offer, stop slacking off, collect a finished training, or open the member's details.

#include <functional>
#include <glm/glm.hpp>
#include <string>
#include <string_view>

#include "core/game_event.hpp"
#include "core/shared.hpp"
#include "economy/idle_attribute.hpp"
#include "effects/particle_effects.hpp"
#include "engine/asset.hpp"
#include "engine/navigation.hpp"
#include "engine/particles.hpp"
#include "engine/routine.hpp"
#include "engine/tween.hpp"
#include "persistence/user_data_containers.hpp"
#include "projects/project.hpp"
#include "staff/fsm.hpp"
#include "staff/interaction_collider.hpp"
#include "staff/npc_animator.hpp"
#include "staff/npc_contribution_controller.hpp"
#include "staff/npc_data.hpp"
#include "staff/npc_data_generic.hpp"
#include "staff/stats.hpp"
#include "staff/training.hpp"

namespace Office {
class OfficeStaffLocation;
}  // namespace Office

namespace PointOfInterest {

// What a point of interest does to a staff member: where a distracted member goes (a
// slacking-off state), where it goes back to when the slacking ends, and how strongly it pulls.
class Distraction : public engine::Asset {
 public:
  static constexpr std::string_view kTypeName = "PointOfInterest.Distraction";
  FSM::State* state_to_transition_to = nullptr;
  FSM::State* state_to_return_to = nullptr;
  float strength = 0;

  template <class Table>
  static void Describe(Table& t) {
    t.Field("state_to_transition_to", &Distraction::state_to_transition_to);
    t.Field("state_to_return_to", &Distraction::state_to_return_to);
    t.Field("strength", &Distraction::strength);
  }
};

}  // namespace PointOfInterest

namespace NPC {

class BreakRoomLocation;
class ChatBubble;
class NPCFillImageUI;
class RisingTextDisplay;

class NPCController : public FSM::FSMController, public IContributionOwner {
 public:
  template <class Table>
  static void Describe(Table& t) {
    FSM::FSMController::Describe(t);
    t.Field("stats_controller", &NPCController::stats_controller);
    t.Field("contribution_controller", &NPCController::contribution_controller);
    t.Field("npc_animator", &NPCController::npc_animator);
    t.Field("_start_state", &NPCController::_start_state);
    t.Field("_out_of_stamina_state", &NPCController::_out_of_stamina_state);
    t.Field("_npc_speed_modifier", &NPCController::_npc_speed_modifier);
    t.Field("_slacking_off_effect", &NPCController::_slacking_off_effect);
    t.Field("_npc_forced_stop_break", &NPCController::_npc_forced_stop_break);
    t.Field("_npc_interaction", &NPCController::_npc_interaction);
    t.Field("_npc_training", &NPCController::_npc_training);
    t.Field("_spawn_particle_effect", &NPCController::_spawn_particle_effect);
    t.Field("_return_particle_effect", &NPCController::_return_particle_effect);
    t.Field("_show_npc_details_panel", &NPCController::_show_npc_details_panel);
    t.Field("_show_npc_details_panel_with_stats",
            &NPCController::_show_npc_details_panel_with_stats);
    t.Field("_user_data_word", &NPCController::_user_data_word);
    t.Field("_level_multiplier", &NPCController::_level_multiplier);
    t.Field("_current_project", &NPCController::_current_project);
    t.Field("_npc_data_generic", &NPCController::_npc_data_generic);
    t.Field("_tired_effect", &NPCController::_tired_effect);
    t.Field("_recoup_stamina_effect", &NPCController::_recoup_stamina_effect);
    t.Field("_confetti_burst_effect", &NPCController::_confetti_burst_effect);
    t.Field("_speed_scale_modifier", &NPCController::_speed_scale_modifier);
    t.Field("_trainings", &NPCController::_trainings);
    t.Field("_training_manager", &NPCController::_training_manager);
  }

  static constexpr float _walk_speed_default = 2;  // plays the walk animation at rate 1
  static constexpr float _speed_mult_max = 2;      // the animation rate's upper bound
  static constexpr float _angular_speed = 180;     // turning, degrees per second

  // --- Set-up, identity, saving ---------------------------------------------------------------

  // See the top of this file. `character` is the character model (a child of this object).
  void Setup(const NPCSpawnData& npc_spawn_data, std::function<void()> return_to_pooler,
             engine::SceneObject* character);
  using FSM::FSMController::Setup;
  // Every stat full from the member's data (focus keeps the value set on its component).
  void UpdateStats();
  const NPCData& npc_data() const override { return _npc_data; }
  // The member's own data, for the rows that spend its training points.
  NPCData& npc_data() { return _npc_data; }
  std::string_view member_name() const override { return object().name(); }
  // The key of the member's saved entry: its object's name.
  const std::string& GetSaveKey() const { return object().name(); }
  // The member's entry in the world's "npcs" (nothing for a fired member) and its XP.
  void SaveNPC();
  void UnsaveNPC();
  // Fired: never saved again; its graph walks it out from `fire_state`.
  void Fire(FSM::State* fire_state);
  bool HasProject() const;
  float GetLevelMultiplier() override;

  // --- Movement ----------------------------------------------------------------------------

  bool CanMove() override;
  void Move(FSM::ActionOnComplete action_on_complete) override;
  void MoveExact(FSM::ActionOnComplete action_on_complete) override;
  void StopMoving() override;
  void Teleport(FSM::ActionOnComplete action_on_complete) override;
  void Idle(FSM::ActionOnComplete action_on_complete) override;
  void Hide(FSM::ActionOnComplete action_on_complete) override;
  void Show(FSM::ActionOnComplete action_on_complete) override;
  void Destroy() override;
  // Places the member on the navigation mesh at `position` without walking.
  void Warp(const glm::vec3& position);
  void SitAtDesk(FSM::ActionOnComplete action_on_complete);
  void Stand(FSM::ActionOnComplete action_on_complete);
  void WarpToEntrance(FSM::ActionOnComplete action_on_complete);
  void WarpToContractorWaitingArea(FSM::ActionOnComplete action_on_complete);
  void IdleAtDesk(FSM::ActionOnComplete action_on_complete);
  // Straight-line moves that ignore the navigation mesh (queues).
  void MoveToPositionForce(const glm::vec3& position);
  void MoveToPositionForce(const glm::vec3& position, FSM::ActionOnComplete action_on_complete);
  void MoveToPositionForce(const glm::vec3& position, const glm::vec3& direction_to_face);
  void CharacterLookAt(const glm::vec3& position);
  void CharacterLookAt(const engine::SceneObject& transform) {
    CharacterLookAt(transform.position());
  }
  void UpdateSpeedByModifier();
  void UpdateSpeed();
  void SetAnimationSpeedToZero();
  void UpdateSpeedMultipliers();

  // --- Taps and presentation ------------------------------------------------------------------

  void HandleClick() override;
  void ShowResourceChange(int amount, const std::string& icon, float weight) override;
  void ShowResourceChangeBad(int amount, const std::string& icon) override;
  void ShowFireIcon(float duration) override;
  void ShowThinking(float duration);
  void ShowThinkingBonus(float duration);
  void ShowConfettiBurstEffect();
  void SpawnParticleEffect(const Utilities::ParticleEffectData& effect);
  void ReturnParticleEffect(const Utilities::ParticleEffectData& effect);
  void SetIdleFalse() override;
  void Cheer() override;
  void UpdateWorkSpeed(float value) override;

  // --- The working day ------------------------------------------------------------------------

  void StartWorking(FSM::ActionOnComplete action_on_complete) override;
  void StopWorking() override;
  void StartWorkingContractor(FSM::ActionOnComplete action_on_complete);
  void SetWorking(bool active);
  void Work(const DateTimeData& date);
  void CheckForTakeBreak();
  void TakeABreak(FSM::ActionOnComplete action_on_complete);
  void SetBreaking(bool active);
  void HandleBreak(const DateTimeData& date);
  void TakeABreak();  // one break day
  void StopTakeBreak();
  void ForceStopTakeBreak(bool penalty, std::function<void()> action_when_back_at_desk);
  void SetActionWhenBackAtDesk(std::function<void()> action_when_back_at_desk);
  void ReduceStamina(float amount, FSM::ActionOnComplete action_on_complete,
                     bool is_percent) override;
  void RecoupStamina(float amount, FSM::ActionOnComplete action_on_complete,
                     bool is_percent) override;
  bool IsStaminaLow() const;
  bool IsStaminaFull() const;
  void ShowStaminaLow();
  void SlackOff(FSM::ActionOnComplete action_on_complete) override;
  void StopSlackingOff();
  void SetSlackingOff(bool active);
  void Distract(const PointOfInterest::Distraction& distraction);
  bool CheckIfDistracted(float strength);

  // --- Studio events and training -------------------------------------------------------------

  void FocusOfEvent(std::function<void()> event_to_trigger);
  void DoneWithEvent();
  void TrainingComplete(const TrainingStatsGranted& training_stats_granted,
                        FSM::ActionOnComplete action_on_complete);
  void HandleTrainingComplete();
  void UpdateTrainingProgress(float value, float max_value);
  // Starts a bought training (see staff/training.hpp): the type becomes the active one with
  // `time_remaining` game seconds to go (the type's length when negative), and the member is
  // sent to the type's state, at once when its state allows, else at its graph's next check.
  // A member already in training keeps its training (offer rows only to members without one).
  void StartTraining(TrainingType& training_type, float time_remaining = -1);
  // The Train action: counts the training down once a game second, then completes the training
  // with the type's rolled gains; `action_on_complete` runs when the player collects it.
  void Train(FSM::ActionOnComplete action_on_complete);
  float training_time_remaining() const { return _training_time_remaining; }
  // The running training in the world's tables under the member's key ("_training" and the
  // like), or its entries removed (`keep` false, or nothing running). Old saves have none.
  void SaveTraining(bool keep);
  // Takes a saved training up again: a running one counts on from where it was, a finished one
  // waits for its tap with the gains it rolled. Called at the end of the set-up.
  void LoadTraining();
  // The studio's training level is the highest level any member has reached, counted across
  // the level tiers: each member offers its level at set-up and at every level-up, and the types
  // it reaches stay unlocked.
  void UnlockTrainings();
  // The payload is a State: a soft interrupt towards it.
  void InterruptSoftGameEventData(const engine::Box& my_object);
  void AddActionOnComplete(FSM::ActionOnComplete action);
  void HandleActionOnComplete();

  void StopFSMRoutines();
  void StopRoutines();

  bool is_slacking_off() const { return is_slacking_off_; }
  bool is_working() const { return is_working_; }
  bool is_on_break() const { return is_on_break_; }
  void set_is_slacking_off(bool value) { is_slacking_off_ = value; }
  void set_is_working(bool value) { is_working_ = value; }
  void set_is_on_break(bool value) { is_on_break_ = value; }
  bool training_complete() const { return _training_complete; }
  float distraction_level() const { return _distraction_level; }
  float chance_to_take_break() const { return _curr_chance_to_take_break; }
  float chance_to_continue_break() const { return _curr_chance_to_continue_break; }
  bool focus_of_event() const { return _focus_of_event; }

  StatsController* stats_controller = nullptr;
  float curr_capacity = 0;  // the carried amount; nothing changes it
  bool in_queue = false;
  bool has_new_rally_point = false;
  TrainingType* curr_active_training_type = nullptr;
  bool is_contractor = false;
  bool contractor_is_hired = false;
  bool is_fired = false;
  engine::SceneObject* spawn_transform = nullptr;  // the entrance, also the exit
  engine::SceneObject* contractor_waiting_area = nullptr;
  Office::OfficeStaffLocation* office_staff_location = nullptr;
  NPCContributionController* contribution_controller = nullptr;
  BreakRoomLocation* break_room_location = nullptr;
  NPCAnimator* npc_animator = nullptr;

  FSM::State* _start_state = nullptr;
  FSM::State* _out_of_stamina_state = nullptr;
  Utilities::Generic::SharedFloat* _npc_speed_modifier = nullptr;
  Utilities::ParticleEffectData _slacking_off_effect;  // its template is set by the spawner
  GameEvent* _npc_forced_stop_break = nullptr;
  GameEventString* _npc_interaction = nullptr;
  GameEventString* _npc_training = nullptr;
  GameEventData* _spawn_particle_effect = nullptr;
  GameEventData* _return_particle_effect = nullptr;
  GameEventData* _show_npc_details_panel = nullptr;
  GameEventData* _show_npc_details_panel_with_stats = nullptr;
  User::Data::UserDataWorldContainer* _user_data_word = nullptr;
  AnimationCurveSO* _level_multiplier = nullptr;
  Project::SharedProject* _current_project = nullptr;
  NPCDataGeneric* _npc_data_generic = nullptr;
  engine::ParticleSystem* _tired_effect = nullptr;
  engine::ParticleSystem* _recoup_stamina_effect = nullptr;
  engine::ParticleSystem* _confetti_burst_effect = nullptr;
  float _speed_scale_modifier = 10;              // stat units per world unit per second
  Trainings* _trainings = nullptr;               // finds a saved training's type by its key
  TrainingManager* _training_manager = nullptr;  // unlocks types as members level up
  // The head-up display over the member; set by the spawner, which places it on the overlay.
  ChatBubble* _interaction_chat_bubble = nullptr;
  RisingTextDisplay* _rising_text_display = nullptr;
  NPCFillImageUI* _npc_fill_image_ui_progress = nullptr;
  NPCFillImageUI* _npc_fill_image_ui_inventory = nullptr;
  NPCFillImageUI* _npc_fill_image_ui_stamina = nullptr;

  void OnDestroy() override;

 protected:
  // The walk's one way point is the target itself: the agent finds the way there on the mesh.
  void CalculatePathToTarget(glm::vec3 target) override;

 private:
  void StartWalk(FSM::ActionOnComplete action_on_complete, bool exact);
  engine::Routine Walk(bool exact);
  // How long a straight-line move to `position` takes at the member's speed (in world units per
  // second when scaled by the stat units).
  float ForcedMoveSeconds(const glm::vec3& position, bool scaled) const;
  engine::Routine CompleteAfter(float seconds, FSM::ActionOnComplete action_on_complete);
  engine::Routine IdleAtDeskRoutine();
  engine::Routine TrainingRoutine(FSM::ActionOnComplete action_on_complete);
  bool Arrived() const;
  // Off the speed modifier and the calendar: a member gone hears neither.
  void StopListening();
  void StartTimer(engine::RoutineHandle& handle, float seconds,
                  FSM::ActionOnComplete action_on_complete);
  void WarpTo(const engine::SceneObject* point);
  void SetModelShown(bool shown);
  void RefreshStaminaBar();
  // Adds or removes one of the member's handlers of the calendar's day change, once.
  void ListenToDays(bool listen, bool& listening, const char* name,
                    void (NPCController::*handler)(const DateTimeData&));
  void SetWorkingListener(bool active);
  engine::Random& random();
  float speed() const;

  NPCData _npc_data;
  std::unique_ptr<XPSystemWorld> xp_system_;  // the member's own copy
  std::vector<std::unique_ptr<XPSystemWorld>> retired_xp_systems_;  // replaced by respawns
  engine::NavMeshAgent* _nav_mesh_agent = nullptr;
  engine::SceneObject* _character_object = nullptr;
  std::function<void()> _return_to_pooler;
  FSM::ActionOnComplete _action_on_complete;  // the pending completion of the running action
  FSM::ActionOnComplete move_done_;           // the walk's completion
  std::function<void()> _action_when_back_at_desk;
  TrainingStatsGranted _training_stats_granted;
  engine::RoutineHandle _move_routine, _idle_routine, _training_routine, _break_routine,
      timer_routine_;
  engine::Tween _move_tween_force, _look_at_tween;
  glm::vec3 last_corner_{0.0f};
  bool _soft_interrupt = false;
  bool _training_complete = false;
  bool _stamina_low_shown = false;
  bool _focus_of_event = false;
  bool is_slacking_off_ = false;
  bool is_working_ = false;
  bool is_on_break_ = false;
  bool listening_for_work_ = false;
  bool listening_for_break_ = false;
  float _distraction_level = 0;
  float _training_time_remaining = 0;
  float _curr_chance_to_continue_break = 0;
  float _curr_chance_to_take_break = 0;
};

// Hears taps on the 3D world: a tapped object that is (or is inside) a staff member is tapped.
class NPCInputManager : public engine::Component {
 public:
  template <class Table>
  static void Describe(Table&) {}
  void Set(const engine::Box& my_object);
};

}  // namespace NPC
