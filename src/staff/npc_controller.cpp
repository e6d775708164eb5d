/*
 * Drives one staff member: walking, working, resting, slacking off, training and being saved. An
 * action takes a completion callback that tells its caller it is over. Timed actions call it after
 * a wait, a walk keeps it in move_done_, and work, breaks, idling at the desk, slacking and
 * finished trainings share the single slot _action_on_complete. Day changes drive work and breaks
 * through two subscriptions, while stamina, chance rolls, taps and studio events decide when one
 * activity gives way to another. Setup has to run first, and again when a pooled member is reused.
 * A small handler at the end passes taps on scene objects to the member they belong to.
 */
#include "staff/npc_controller.hpp"

#include <algorithm>
#include <array>
#include <glm/gtx/norm.hpp>
#include <glm/gtx/vector_angle.hpp>

#include "calendar/time_manager.hpp"
#include "economy/xp_system.hpp"
#include "engine/format.hpp"
#include "engine/host.hpp"
#include "engine/log.hpp"
#include "office/office_locations.hpp"
#include "staff/break_room.hpp"
#include "staff/npc_ui.hpp"

namespace NPC {

namespace {

constexpr float kStaminaLowFraction = 0.15f;  // below this share of the maximum stamina is low
constexpr float kStaminaLowSeconds = 5.0f;    // the low-stamina icon fades over this long
constexpr float kForcedStopPenalty = 0.1f;    // of the maximum, for cutting a break short
constexpr float kStaminaActionSeconds = 0.5f;
constexpr float kBreakEndSeconds = 1.0f;
constexpr float kActionSeconds = 1.0f;  // idle, sit, stand
constexpr float kJumpSeconds = 0.5f;    // teleport, waiting area
constexpr float kEntranceDelayMax = 1.5f;
constexpr float kSensorRadius = 20.0f;
constexpr float kIdleCheckSeconds = 1.0f;
constexpr float kSameCorner = 1e-10f;  // squared distance under which two corners are the same
// Compared with squared lengths, so it stands for roughly 0.00000003 units. A shorter vector has
// no usable heading, and normalizing it would divide by almost nothing.
constexpr float kNoDirection = 1e-15f;

// Empties the slot before calling, so the callback may store a new completion in the same slot
// without it being wiped afterwards. An empty slot is ignored, which makes a second call for the
// same completion do nothing.
void Invoke(FSM::ActionOnComplete& completion) {
  if (!completion) return;
  const FSM::ActionOnComplete done = std::move(completion);
  completion = {};
  done();
}

// "12,345" for a whole amount; the sign stays.
std::string Amount(int amount) {
  return engine::FormatN0(amount);
}

}  // namespace

// --- Set-up, identity, saving ------------------------------------------------------------------

engine::Random& NPCController::random() {
  return host().random();
}

// Serves both the first spawn and a reuse from the pool, so it resets what the last life left
// behind. The order matters: stats are filled before the bars read them, and the training is
// restored last, once a state is running.
void NPCController::Setup(const NPCSpawnData& npc_spawn_data,
                          std::function<void()> return_to_pooler, engine::SceneObject* character) {
  FSM::FSMController::Setup();
  _npc_data = npc_spawn_data.npc_data;
  if (_npc_data.xp_system != nullptr) {
    // A respawn keeps the replaced system alive: a panel that still shows it (an award strip
    // animating) must not read freed memory.
    if (xp_system_ != nullptr) retired_xp_systems_.push_back(std::move(xp_system_));
    // The member builds its own system from the supplied one and points _npc_data at it, so reads
    // through the data and through xp_system_ reach the same object.
    xp_system_ = std::make_unique<XPSystemWorld>(*_npc_data.xp_system);
    _npc_data.xp_system = xp_system_.get();
    xp_system_->LoadWithKey(GetSaveKey());
    xp_system_->action_on_level_up.Add({this, "NotifyLeveledUp"}, [this] {
      engine::LogWarning(GetSaveKey() + " NotifyLeveledUp Code not implemented yet");
    });
    // The pair of owner and name is the key that OnDestroy uses to remove this handler, so a
    // changed name has to change there too.
    xp_system_->action_on_level_up.Add({this, "Cheer"}, [this] { Cheer(); });
    xp_system_->action_on_level_up.Add({this, "UnlockTrainings"}, [this] { UnlockTrainings(); });
  } else {
    // The move leaves xp_system_ null, which is what the other methods test before they use levels
    // or experience.
    if (xp_system_ != nullptr) retired_xp_systems_.push_back(std::move(xp_system_));
  }
  _return_to_pooler = std::move(return_to_pooler);
  _character_object = character;
  _nav_mesh_agent = object().GetComponent<engine::NavMeshAgent>();
  if (npc_animator != nullptr) {
    // The model's own animator comes first. A member spawned without a model, or with one that has
    // no animator, falls back to an animator found among its children.
    engine::Animator* animator =
        character != nullptr ? character->GetComponent<engine::Animator>() : nullptr;
    if (animator == nullptr) animator = object().GetComponentInChildren<engine::Animator>();
    npc_animator->Setup(animator);
  }
  if (interaction_collider != nullptr) interaction_collider->Setup("Node", kSensorRadius, this);
  UpdateStats();
  if (contribution_controller != nullptr) contribution_controller->Setup(*this);
  if (_npc_speed_modifier != nullptr) {
    // Removed first so that a respawn does not end up with two handlers under the same key.
    _npc_speed_modifier->on_value_changed.Remove({this, "UpdateSpeedByModifier"});
    _npc_speed_modifier->on_value_changed.Add({this, "UpdateSpeedByModifier"},
                                              [this] { UpdateSpeedByModifier(); });
  }
  // Takes the stat's current value when there is one, and otherwise the plain value from the spawn
  // data.
  const float sound = stats_controller != nullptr && stats_controller->sound != nullptr
                          ? stats_controller->sound->current_value()
                          : _npc_data.sound;
  if (_npc_fill_image_ui_inventory != nullptr)
    _npc_fill_image_ui_inventory->Setup(curr_capacity, sound);
  if (_npc_fill_image_ui_progress != nullptr) _npc_fill_image_ui_progress->Setup(0, 1);
  RefreshStaminaBar();
  for (engine::ParticleSystem* effect :
       {_tired_effect, _recoup_stamina_effect, _confetti_burst_effect})
    if (effect != nullptr) effect->object().SetActive(false);
  // A tap on the bubble runs the same code as a tap on the member itself.
  if (_interaction_chat_bubble != nullptr)
    _interaction_chat_bubble->Setup([this] { HandleClick(); });
  is_fired = false;
  // A pooled member must not carry the training of its last life.
  curr_active_training_type = nullptr;
  _training_complete = false;
  _training_time_remaining = 0;
  // The training fields above are cleared and the first state begun before LoadTraining runs.
  // StartTraining refuses a member that already has a training type, and it looks at current_state
  // to choose between switching now and queueing an interrupt.
  if (_start_state != nullptr) _start_state->Begin(*this);
  LoadTraining();
  UnlockTrainings();
}

// Runs in Setup for the level just loaded and again on level-up.
void NPCController::UnlockTrainings() {
  if (_training_manager != nullptr && xp_system_ != nullptr)
    _training_manager->UpdateUnlocked(xp_system_->cascade_level());
}

// Copies the base values from _npc_data into the live stats. It runs again after a training is
// granted, because the grant changes _npc_data alone and the stats would otherwise keep their old
// values.
void NPCController::UpdateStats() {
  if (stats_controller == nullptr) return;
  const auto setup = [](Stat* stat, float value) {
    if (stat != nullptr) stat->Setup(value);
  };
  setup(stats_controller->animation, _npc_data.animation);
  setup(stats_controller->writing, _npc_data.writing);
  setup(stats_controller->voice_acting, _npc_data.voice_acting);
  setup(stats_controller->sound, _npc_data.sound);
  setup(stats_controller->speed, _npc_data.speed);
  // Stamina also gets a callback that redraws its bar. The call after it draws the bar once for
  // the new values without depending on that callback.
  if (stats_controller->stamina != nullptr)
    stats_controller->stamina->Setup(_npc_data.stamina, [this] { RefreshStaminaBar(); });
  RefreshStaminaBar();
}

void NPCController::RefreshStaminaBar() {
  if (_npc_fill_image_ui_stamina == nullptr || stats_controller == nullptr ||
      stats_controller->stamina == nullptr)
    return;
  // The default value serves as the full mark, the same measure IsStaminaFull uses.
  _npc_fill_image_ui_stamina->UpdateUI(stats_controller->stamina->current_value(),
                                       stats_controller->stamina->default_value());
}

void NPCController::SaveNPC() {
  // Fire has already erased the saved entry, so a later save must not write a dismissed member
  // back.
  if (is_fired) return;
  engine::Log(GetSaveKey() + " Save");
  if (_user_data_word != nullptr)
    _user_data_word->data.npcs.Set(GetSaveKey(), _npc_data.ToSaveData(object().position()));
  SaveTraining(true);
  if (xp_system_ != nullptr) xp_system_->Save();
}

void NPCController::UnsaveNPC() {
  engine::Log(GetSaveKey() + " Unsave");
  SaveTraining(false);
  bool present = false;
  if (_user_data_word != nullptr) {
    auto& npcs = _user_data_word->data.npcs.Value();
    npcs.erase(GetSaveKey());
    // Read back after the erase purely for the log line, which therefore reports false once the
    // entry is gone. It also stays false when there is no user data.
    present = npcs.contains(GetSaveKey());
  }
  engine::Logf("{0} Unsave {1}", GetSaveKey(), engine::FormatBool(present));
  if (xp_system_ != nullptr) xp_system_->Unsave();
}

// The flag is set first, so a SaveNPC that happens during the interrupt writes nothing. The saved
// entry, the training and the experience are then erased.
void NPCController::Fire(FSM::State* fire_state) {
  is_fired = true;
  InterruptSoft(fire_state);
  UnsaveNPC();
}

// A missing project and a completed one both count as no project. Work stops on that answer, and
// IdleAtDeskRoutine keeps waiting on it.
bool NPCController::HasProject() const {
  if (_current_project == nullptr) return false;
  const auto& project = _current_project->Value();
  return project != nullptr && !project->completed;
}

float NPCController::GetLevelMultiplier() {
  if (_level_multiplier == nullptr) return 1.0f;
  // A member without an experience system is rated as level 1.
  const int level = xp_system_ != nullptr ? xp_system_->curr_level() : 1;
  return _level_multiplier->Evaluate(static_cast<float>(level));
}

// --- Movement ------------------------------------------------------------------------------

float NPCController::speed() const {
  // The live stat carries the speed modifier; the value in _npc_data is the unmodified fallback.
  if (stats_controller != nullptr && stats_controller->speed != nullptr)
    return stats_controller->speed->current_value();
  return _npc_data.speed;
}

bool NPCController::CanMove() {
  return _nav_mesh_agent != nullptr && _nav_mesh_agent->is_active_and_enabled() &&
         host().navigation().has_mesh();
}

void NPCController::Move(FSM::ActionOnComplete action_on_complete) {
  StartWalk(std::move(action_on_complete), false);
}

// Differs from Move in two ways inside Walk: it refreshes the animation speed for each point, and
// it checks progress at the end of the frame instead of in the next one.
void NPCController::MoveExact(FSM::ActionOnComplete action_on_complete) {
  StartWalk(std::move(action_on_complete), true);
}

// Stores the destination as a one-point path. The route around obstacles comes from the navigation
// agent once Walk hands it the point.
void NPCController::CalculatePathToTarget(glm::vec3 target) {
  path_to_target.clear();
  path_to_target.push_back(target);
}

// Starting a walk replaces the previous one: its routine is stopped and its completion is
// overwritten without being called.
void NPCController::StartWalk(FSM::ActionOnComplete action_on_complete, bool exact) {
  engine::Log(GetSaveKey() + " Move");
  move_done_ = std::move(action_on_complete);
  StopRoutine(_move_routine);
  _move_routine = StartRoutine(Walk(exact));
}

// Close enough is not sufficient: the agent must also have dropped its path or stopped. With a
// stopping distance of 0.5, a member 0.3 away that still has a path and is still gliding has not
// arrived. Callers must have checked that the agent exists, as Walk does through CanMove.
bool NPCController::Arrived() const {
  const engine::NavMeshAgent& agent = *_nav_mesh_agent;
  // While a path is being computed, the remaining distance says nothing about the new destination.
  if (agent.path_pending()) return false;
  if (agent.remaining_distance() > agent.stopping_distance) return false;
  return !agent.has_path() || glm::length2(agent.velocity()) == 0.0f;
}

engine::Routine NPCController::Walk(bool exact) {
  is_moving = true;
  finished_moving = false;
  // Works on a copy, so a CalculatePathToTarget during the walk cannot pull the vector out from
  // under the loop.
  const std::vector<glm::vec3> points = path_to_target;
  // A walk with nowhere to go ends in the next frame, never inside the action that started it.
  if (points.empty() || !CanMove()) co_await engine::NextFrame{};
  for (const glm::vec3& point : points) {
    // Tested between points, so a soft interrupt lets the current leg finish and skips the rest.
    // The walk still ends normally and calls its completion.
    if (_soft_interrupt || !CanMove()) break;
    if (exact) UpdateSpeed();
    // The agent must not turn the object itself, because CharacterLookAt does the turning with a
    // tween.
    _nav_mesh_agent->update_rotation = false;
    _nav_mesh_agent->SetDestination(point);
    last_corner_ = point;
    CharacterLookAt(point);
    for (;;) {
      if (exact) {
        co_await engine::EndOfFrame{};
      } else {
        co_await engine::NextFrame{};
      }
      // An agent switched off in mid-walk would never arrive. Leaving the inner loop lets the
      // CanMove test above end the walk.
      if (!_nav_mesh_agent->is_active_and_enabled()) break;
      if (Arrived()) break;
      const std::vector<glm::vec3> corners = _nav_mesh_agent->path_corners();
      // The second corner is the next turn to face. Turning only when it changes keeps the tween
      // from being restarted each frame; a shift of 0.000001 units, 1e-12 squared, counts as no
      // change.
      if (corners.size() >= 2 && glm::distance2(corners[1], last_corner_) >= kSameCorner) {
        last_corner_ = corners[1];
        CharacterLookAt(corners[1]);
      }
    }
  }
  engine::Log(GetSaveKey() + " Move End");
  path_to_target.clear();
  is_moving = false;
  finished_moving = true;
  // The handle is cleared before the completion runs, because that completion may start another
  // walk. StartWalk would otherwise try to stop this very routine while it is still executing.
  _move_routine = {};
  Invoke(move_done_);
}

// Cancels a walk instead of finishing it: the completion is dropped uncalled and finished_moving
// is left as it was.
void NPCController::StopMoving() {
  StopRoutine(_move_routine);
  _move_routine = {};
  if (_nav_mesh_agent != nullptr && _nav_mesh_agent->is_active_and_enabled())
    _nav_mesh_agent->ResetPath();
  is_moving = false;
  move_done_ = {};
  SetAnimationSpeedToZero();
}

// Turns the model, or the object itself when there is no model, about the vertical axis only. The
// time grows with the angle: a quarter turn at an _angular_speed of 180 takes half a second.
void NPCController::CharacterLookAt(const glm::vec3& position) {
  // The previous turn is ended first, so two tweens do not pull the same model in different
  // directions.
  _look_at_tween.Kill();
  engine::SceneObject* model = _character_object != nullptr ? _character_object : &object();
  glm::vec3 to = position - model->position();
  to.y = 0;
  if (glm::length2(to) < kNoDirection) return;  // standing on it: no way to face
  glm::vec3 forward = model->rotation() * glm::vec3(0, 0, 1);
  forward.y = 0;
  // A model facing straight up or down has no horizontal heading to measure from, so the angle
  // becomes 0 and the turn takes no time.
  const float angle = glm::length2(forward) < kNoDirection
                          ? 0.0f
                          : glm::degrees(glm::angle(glm::normalize(forward), glm::normalize(to)));
  // The arguments are x then z because forward is +Z here. A target straight ahead gives 0
  // degrees, and one along +X gives 90.
  const float yaw = glm::degrees(std::atan2(to.x, to.z));
  const glm::quat facing = glm::angleAxis(glm::radians(yaw), glm::vec3(0, 1, 0));
  _look_at_tween = host()
                       .tweens()
                       .Rotate(*model, facing, angle / _angular_speed)
                       .SetEase(engine::Ease::kOutSine);
}

void NPCController::UpdateSpeedByModifier() {
  if (stats_controller == nullptr || stats_controller->speed == nullptr) return;
  const float modifier = _npc_speed_modifier != nullptr ? _npc_speed_modifier->value() : 0.0f;
  // The modifier is an offset from normal speed: 0.2 passes 1.2, and a missing modifier passes 1.
  stats_controller->speed->AdjustBy(1 + modifier);
}

void NPCController::UpdateSpeed() {
  // The animator works in unscaled speed, so a speed of 3 with a scale modifier of 1.5 reaches it
  // as 2.
  if (npc_animator != nullptr) npc_animator->UpdateSpeed(speed() / _speed_scale_modifier);
  UpdateSpeedMultipliers();
}

void NPCController::SetAnimationSpeedToZero() {
  if (npc_animator != nullptr) npc_animator->UpdateSpeed(0);
  UpdateSpeedMultipliers();
}

void NPCController::UpdateSpeedMultipliers() {
  if (npc_animator == nullptr) return;
  // The playback rate is speed relative to the default walk, with a ceiling. At speed 6, default 2
  // and scale 1 the ratio is 3, and a _speed_mult_max of 2 would hold it at 2.
  npc_animator->UpdateSpeedMult(
      std::min(speed() / _walk_speed_default / _speed_scale_modifier, _speed_mult_max));
}

// Ten units at speed 2 take 5 seconds, or 7.5 when scaled by 1.5. A speed of zero or below returns
// 0, which avoids the division and makes the move immediate.
float NPCController::ForcedMoveSeconds(const glm::vec3& position, bool scaled) const {
  if (speed() <= 0) return 0;
  const float seconds = glm::distance(object().position(), position) / speed();
  return scaled ? seconds * _speed_scale_modifier : seconds;
}

// Slides the object in a straight line with a tween, without asking the navigation agent for a
// route. The walking animation stops when the tween completes.
void NPCController::MoveToPositionForce(const glm::vec3& position) {
  _move_tween_force.Kill();
  UpdateSpeed();
  CharacterLookAt(position);
  _move_tween_force = host()
                          .tweens()
                          .Move(object(), position, ForcedMoveSeconds(position, true))
                          .SetEase(engine::Ease::kLinear)
                          .OnComplete([this] { SetAnimationSpeedToZero(); });
}

void NPCController::MoveToPositionForce(const glm::vec3& position,
                                        FSM::ActionOnComplete action_on_complete) {
  StopRoutine(_move_routine);
  // Measured before the tween starts, while the object is still at its starting point, so the
  // timer below lasts as long as the slide.
  const float seconds = ForcedMoveSeconds(position, true);
  MoveToPositionForce(position);
  // Kept in move_done_ like the completion of an ordinary walk, so StopMoving and a new StartWalk
  // discard it in the same way.
  move_done_ = std::move(action_on_complete);
  _move_routine =
      StartRoutine(CompleteAfter(seconds, FSM::ActionOnComplete([this] { Invoke(move_done_); })));
}

// The second vector is ignored. This variant neither turns the member nor touches its animation,
// and it uses the unscaled time.
void NPCController::MoveToPositionForce(const glm::vec3& position, const glm::vec3&) {
  _move_tween_force.Kill();
  _move_tween_force = host()
                          .tweens()
                          .Move(object(), position, ForcedMoveSeconds(position, false))
                          .SetEase(engine::Ease::kLinear);
}

// An active agent is moved through its own Warp, so that its idea of where it stands changes along
// with the object.
void NPCController::Warp(const glm::vec3& position) {
  if (_nav_mesh_agent != nullptr && _nav_mesh_agent->is_active_and_enabled()) {
    _nav_mesh_agent->Warp(position);
  } else {
    object().set_position(position);
  }
}

void NPCController::WarpTo(const engine::SceneObject* point) {
  if (point != nullptr) Warp(point->position());
}

// The parameters are taken by value because the coroutine outlives the call that started it; a
// reference could dangle by the time the wait ends.
engine::Routine NPCController::CompleteAfter(float seconds,
                                             FSM::ActionOnComplete action_on_complete) {
  co_await engine::WaitForSeconds{seconds};
  action_on_complete();
}

void NPCController::StartTimer(engine::RoutineHandle& handle, float seconds,
                               FSM::ActionOnComplete action_on_complete) {
  handle = StartRoutine(CompleteAfter(seconds, std::move(action_on_complete)));
}

void NPCController::Teleport(FSM::ActionOnComplete action_on_complete) {
  WarpTo(current_target);
  StartTimer(timer_routine_, kJumpSeconds, std::move(action_on_complete));
}

// Without a seat the member stays where it is, but the sit animation and the completion still
// follow, so the state is not left waiting.
void NPCController::SitAtDesk(FSM::ActionOnComplete action_on_complete) {
  if (office_staff_location != nullptr && office_staff_location->seat != nullptr) {
    const glm::vec3 seat = office_staff_location->seat->position();
    Warp(seat);
    // Puts the object on the seat's exact position, whatever spot the agent settled on when it was
    // warped.
    object().set_position(seat);
    if (office_staff_location->desk != nullptr) CharacterLookAt(*office_staff_location->desk);
  }
  if (npc_animator != nullptr) npc_animator->SetTriggerSit();
  StartTimer(timer_routine_, kActionSeconds, std::move(action_on_complete));
}

void NPCController::Stand(FSM::ActionOnComplete action_on_complete) {
  if (npc_animator != nullptr) npc_animator->SetTriggerStand();
  StartTimer(timer_routine_, kActionSeconds, std::move(action_on_complete));
}

void NPCController::WarpToEntrance(FSM::ActionOnComplete action_on_complete) {
  WarpTo(spawn_transform);
  // The random wait of up to 1.5 seconds spreads out members who arrive at the entrance together.
  StartTimer(timer_routine_, random().Range(0.0f, kEntranceDelayMax),
             std::move(action_on_complete));
}

void NPCController::WarpToContractorWaitingArea(FSM::ActionOnComplete action_on_complete) {
  WarpTo(contractor_waiting_area);
  StartTimer(timer_routine_, kJumpSeconds, std::move(action_on_complete));
}

void NPCController::Idle(FSM::ActionOnComplete action_on_complete) {
  SetAnimationSpeedToZero();
  // Runs under _idle_routine, which StopFSMRoutines cancels. Timers under timer_routine_ are not
  // on that list and still complete after such a stop.
  StartTimer(_idle_routine, kActionSeconds, std::move(action_on_complete));
}

void NPCController::SetModelShown(bool shown) {
  if (_character_object != nullptr) _character_object->SetActive(shown);
}

// Completes within the same call, and only the model is switched off; the controller and its
// routines carry on.
void NPCController::Hide(FSM::ActionOnComplete action_on_complete) {
  SetModelShown(false);
  action_on_complete();
}

void NPCController::Show(FSM::ActionOnComplete action_on_complete) {
  SetModelShown(true);
  action_on_complete();
}

void NPCController::IdleAtDesk(FSM::ActionOnComplete action_on_complete) {
  if (npc_animator != nullptr) npc_animator->SetAnimatorIdle();
  SetAnimationSpeedToZero();
  _action_on_complete = std::move(action_on_complete);
  StopRoutine(_idle_routine);
  _idle_routine = StartRoutine(IdleAtDeskRoutine());
}

// Looks once a second for a project or an interrupt, so a new project may wait up to about a
// second before it is noticed. The wait is not limited in time.
engine::Routine NPCController::IdleAtDeskRoutine() {
  for (;;) {
    if (HasProject() || interrupt_soft || interrupt_hard) break;
    co_await engine::WaitForSeconds{kIdleCheckSeconds};
  }
  // Cleared before the completion runs, since that may begin another idle spell with a handle of
  // its own.
  _idle_routine = {};
  SetIdleFalse();
  Invoke(_action_on_complete);
}

// Removes the callbacks that capture this member, because the events they hang on may outlive it.
// Destroy and OnDestroy may both call it: ListenToDays returns early when already unsubscribed.
void NPCController::StopListening() {
  if (_npc_speed_modifier != nullptr)
    _npc_speed_modifier->on_value_changed.Remove({this, "UpdateSpeedByModifier"});
  SetWorkingListener(false);
  SetBreaking(false);
}

void NPCController::Destroy() {
  // Routines are stopped before the member goes back to the pool, so that no pending completion
  // fires on it while it is unused or already in its next life.
  StopRoutines();
  StopListening();
  if (_return_to_pooler) _return_to_pooler();
}

void NPCController::OnDestroy() {
  StopListening();
  if (xp_system_ != nullptr) {
    xp_system_->action_on_level_up.Remove({this, "NotifyLeveledUp"});
    xp_system_->action_on_level_up.Remove({this, "Cheer"});
    xp_system_->action_on_level_up.Remove({this, "UnlockTrainings"});
  }
}

// Stops what belongs to the current state and leaves the break and general timers running.
// Distract, StartTraining and StopSlackingOff call it before they switch states.
void NPCController::StopFSMRoutines() {
  for (engine::RoutineHandle* handle : {&_move_routine, &_idle_routine, &_training_routine}) {
    if (*handle) StopRoutine(*handle);
    *handle = {};
  }
}

void NPCController::StopRoutines() {
  StopAllRoutines();
  // The handles still refer to the routines just stopped, so they are emptied here; later code
  // tests them or passes them to StopRoutine.
  for (engine::RoutineHandle* handle :
       {&_move_routine, &_idle_routine, &_training_routine, &_break_routine, &timer_routine_})
    *handle = {};
}

// --- Taps and presentation -------------------------------------------------------------------

void NPCController::HandleClick() {
  engine::Log(GetSaveKey() + " Clicked");
  if (_npc_interaction != nullptr) _npc_interaction->Raise(GetSaveKey(), std::string("tapped"));
  // The cases are tried in order of urgency, and one tap answers just one. A slacking member with
  // a finished training is first sent back, and needs a second tap to collect the training.
  if (contribution_controller != nullptr && contribution_controller->can_go_on_fire) {
    contribution_controller->TriggerOnFire();
  } else if (is_slacking_off_) {
    engine::Log(GetSaveKey() + " Clicked - Slacking Off");
    StopSlackingOff();
  } else if (_training_complete) {
    engine::Log(GetSaveKey() + " Clicked - Training Complete");
    HandleTrainingComplete();
  } else {
    engine::Log(GetSaveKey() + " Clicked - Show Panel");
    if (_show_npc_details_panel != nullptr)
      _show_npc_details_panel->Raise(GetSaveKey(), engine::Box::Ref(*this));
  }
}

void NPCController::ShowResourceChange(int amount, const std::string& icon, float weight) {
  if (amount == 0 || _rising_text_display == nullptr) return;
  std::string text;
  // A gain of exactly 1 shows the icon without text. A gain of 1234 shows a bold plus and 1,234,
  // and a loss of 3 shows -3 with the sign from the number itself.
  if (amount > 1) {
    text = "<b>+</b>" + Amount(amount);
  } else if (amount != 1) {
    text = Amount(amount);
  }
  // A negative weight means that none was given, and 0.5 is used.
  _rising_text_display->Show(text, icon, weight < 0 ? 0.5f : weight);
}

void NPCController::ShowResourceChangeBad(int amount, const std::string& icon) {
  if (amount == 0 || _rising_text_display == nullptr) return;
  // Unlike ShowResourceChange, this writes out an amount of 1 as well.
  _rising_text_display->ShowBad(amount > 0 ? "<b>+</b>" + Amount(amount) : Amount(amount), icon);
}

void NPCController::ShowFireIcon(float duration) {
  if (_interaction_chat_bubble != nullptr && _npc_data_generic != nullptr)
    _interaction_chat_bubble->ShowButtonThenFade(_npc_data_generic->on_fire_sprite, duration);
}

void NPCController::ShowThinking(float duration) {
  if (_interaction_chat_bubble != nullptr && _npc_data_generic != nullptr)
    _interaction_chat_bubble->ShowThenFade(_npc_data_generic->thinking_sprite, duration);
}

void NPCController::ShowThinkingBonus(float duration) {
  if (_interaction_chat_bubble != nullptr && _npc_data_generic != nullptr)
    _interaction_chat_bubble->ShowThenFade(_npc_data_generic->thinking_bonus_sprite, duration);
}

void NPCController::ShowConfettiBurstEffect() {
  if (_confetti_burst_effect == nullptr) return;
  _confetti_burst_effect->object().SetActive(true);
  _confetti_burst_effect->Play();
}

void NPCController::SpawnParticleEffect(const Utilities::ParticleEffectData& effect) {
  if (_spawn_particle_effect == nullptr) return;
  Utilities::ParticleEffectManagerData request(effect);
  request.target = &object();
  _spawn_particle_effect->Raise(GetSaveKey(), engine::Box::Of(request));
}

void NPCController::ReturnParticleEffect(const Utilities::ParticleEffectData& effect) {
  if (_return_particle_effect == nullptr) return;
  Utilities::ParticleEffectReturnData request;
  // Names the same target as SpawnParticleEffect, which lets the receiver match the return to the
  // member that asked for the effect.
  request.target = &object();
  request.particle_effect_1 = effect.particle_effect;
  _return_particle_effect->Raise(GetSaveKey(), engine::Box::Of(request));
}

void NPCController::SetIdleFalse() {
  if (npc_animator != nullptr) npc_animator->SetIdleFalse();
}

void NPCController::Cheer() {
  if (npc_animator != nullptr) npc_animator->Cheer();
}

void NPCController::UpdateWorkSpeed(float value) {
  if (npc_animator != nullptr) npc_animator->UpdateWorkSpeed(value);
}

// --- The working day ---------------------------------------------------------------------------

void NPCController::ListenToDays(bool listen, bool& listening, const char* name,
                                 void (NPCController::*handler)(const DateTimeData&)) {
  // The flag guards the subscription: repeated requests to start or stop change nothing, so a day
  // change cannot reach the same handler twice.
  if (listen == listening) return;
  listening = listen;
  if (listen) {
    TimeManager::OnDayChanged.Add(
        {this, name}, [this, handler](const DateTimeData& date) { (this->*handler)(date); });
  } else {
    TimeManager::OnDayChanged.Remove({this, name});
  }
}

// Returns at once. The work itself happens in Work on each day change, and the stored completion
// waits until StopWorking calls it.
void NPCController::StartWorking(FSM::ActionOnComplete action_on_complete) {
  engine::Log("Starting To Work");
  if (is_contractor) {
    StartWorkingContractor(std::move(action_on_complete));
    return;
  }
  SetWorking(true);
  is_on_break_ = false;
  SetAnimationSpeedToZero();
  _action_on_complete = std::move(action_on_complete);
}

void NPCController::SetWorking(bool active) {
  is_working_ = active;
  if (npc_animator != nullptr) npc_animator->SetIsWorking(active);
  SetWorkingListener(active);
  // An event that waited for the member runs as soon as it works again. The slot is emptied before
  // the call, so the event may queue another action, and explicitly, because a moved-from
  // std::function is not guaranteed to be empty.
  if (active && _action_when_back_at_desk) {
    const std::function<void()> back = std::move(_action_when_back_at_desk);
    _action_when_back_at_desk = nullptr;
    back();
  }
}

void NPCController::StopWorking() {
  engine::Log(GetSaveKey() + " Stopped Working");
  // Unsubscribes before completing, so a completion that starts the next activity is not undone by
  // this cleanup.
  SetWorking(false);
  Invoke(_action_on_complete);
}

// A contractor is not subscribed to day changes. When an event is waiting it runs here, and the
// completion is kept until DoneWithEvent calls it.
void NPCController::StartWorkingContractor(FSM::ActionOnComplete action_on_complete) {
  if (npc_animator != nullptr) npc_animator->SetIsWorking(true);
  if (_action_when_back_at_desk) {
    const std::function<void()> back = std::move(_action_when_back_at_desk);
    _action_when_back_at_desk = nullptr;
    back();
    _action_on_complete = std::move(action_on_complete);
  }
}

void NPCController::Work(const DateTimeData&) {
  if (interrupt_soft || interrupt_hard) StopWorking();
  // StopWorking has cleared the flag if an interrupt was found, so the day ends here without a
  // contribution.
  if (!is_working_) return;
  if (!HasProject()) {
    StopWorking();
    return;
  }
  // The contribution comes before the break roll, so the day on which a break begins still counts
  // as worked.
  if (contribution_controller != nullptr) contribution_controller->Contribute();
  CheckForTakeBreak();
}

void NPCController::CheckForTakeBreak() {
  engine::Logf("{0} CheckForTakeBreak is_on_break {1}", GetSaveKey(),
               engine::FormatBool(is_on_break_));
  if (_npc_data_generic == nullptr) return;
  const ChanceToContinueFloat& take_break = _npc_data_generic->take_break;
  // A failed roll adjusts the running chance for the next day. A successful one puts both running
  // chances back to their configured starting values.
  if (take_break.ChanceForTrigger(_curr_chance_to_take_break, random())) {
    // Has to be set before StopWorking, whose completion can lead on to TakeABreak; that method
    // ends the break at once when the flag is false.
    is_on_break_ = true;
    _curr_chance_to_continue_break = take_break.chance_to_continue;
    _curr_chance_to_take_break = take_break.chance_for_trigger;
    if (npc_animator != nullptr) npc_animator->SetAnimatorIdle();
    StopWorking();
  } else {
    _curr_chance_to_take_break = take_break.UpdateChanceToTrigger(_curr_chance_to_take_break);
  }
}

void NPCController::TakeABreak(FSM::ActionOnComplete action_on_complete) {
  _action_on_complete = std::move(action_on_complete);
  SetAnimationSpeedToZero();
  if (contribution_controller != nullptr) contribution_controller->StopOnFire();
  // A break cut short on the way (a studio event called the member back) ends on arrival;
  // otherwise nothing would ever send the member back to the desk.
  if (!is_on_break_) {
    StopTakeBreak();
    return;
  }
  SetBreaking(true);
}

void NPCController::SetBreaking(bool active) {
  ListenToDays(active, listening_for_break_, "HandleBreak", &NPCController::HandleBreak);
}

void NPCController::SetWorkingListener(bool active) {
  ListenToDays(active, listening_for_work_, "Work", &NPCController::Work);
}

// StopTakeBreak clears the flag but leaves the subscription, and the first day change after it
// removes the subscription here.
void NPCController::HandleBreak(const DateTimeData&) {
  if (is_on_break_) {
    TakeABreak();
  } else {
    SetBreaking(false);
  }
}

// One day of rest: recover, then roll whether to go on. Fullness is tested before recovering, so a
// member who fills up today may still rest until tomorrow, when the full bar ends the break
// without a roll. Missing generic data ends it too.
void NPCController::TakeABreak() {
  if (!is_on_break_) return;
  if (!IsStaminaFull() && _npc_data_generic != nullptr) {
    RecoupStamina(_npc_data_generic->stamina_recoup_break, {}, true);
    const ChanceToContinueFloat& take_break = _npc_data_generic->take_break;
    if (!take_break.ShouldStop(_curr_chance_to_continue_break, random())) {
      _curr_chance_to_continue_break =
          take_break.UpdateChanceToContinue(_curr_chance_to_continue_break);
      return;
    }
  }
  StopTakeBreak();
}

void NPCController::StopTakeBreak() {
  engine::Log(GetSaveKey() + " [StopTakeBreak]");
  is_on_break_ = false;
  // No completion is stored while the member is still walking to its break. Only the flag is
  // cleared then, and TakeABreak finishes the rest on arrival.
  if (_action_on_complete) {
    FSM::ActionOnComplete done = std::move(_action_on_complete);
    _action_on_complete = {};
    _break_routine = StartRoutine(CompleteAfter(kBreakEndSeconds, std::move(done)));
  }
}

void NPCController::ForceStopTakeBreak(bool penalty,
                                       std::function<void()> action_when_back_at_desk) {
  // Does nothing for a member who is not on a break; the action passed in is then discarded too.
  if (!is_on_break_) return;
  if (penalty) {
    ReduceStamina(kForcedStopPenalty, {}, true);
    if (_npc_forced_stop_break != nullptr) _npc_forced_stop_break->Raise(GetSaveKey(), true);
  }
  StopTakeBreak();
  // Stored after StopTakeBreak but still in time, because that method delays its completion by a
  // second.
  SetActionWhenBackAtDesk(std::move(action_when_back_at_desk));
}

// Holds one action at a time; a later call replaces one that has not run yet.
void NPCController::SetActionWhenBackAtDesk(std::function<void()> action_when_back_at_desk) {
  _action_when_back_at_desk = std::move(action_when_back_at_desk);
}

void NPCController::ReduceStamina(float amount, FSM::ActionOnComplete action_on_complete,
                                  bool is_percent) {
  Stat* stamina = stats_controller != nullptr ? stats_controller->stamina : nullptr;
  if (stamina != nullptr) {
    if (is_percent) {
      stamina->SubtractPercent(amount);
    } else {
      stamina->Subtract(amount);
    }
  }
  // The warning shows once and stays quiet until RecoupStamina resets the flag, instead of
  // returning with every further loss.
  if (IsStaminaLow() && !_stamina_low_shown) ShowStaminaLow();
  if (action_on_complete)
    StartTimer(timer_routine_, kStaminaActionSeconds, std::move(action_on_complete));
  // Exhaustion requests its own state through a soft interrupt and puts an end to being on fire. A
  // member without a stamina stat cannot get here.
  if (stamina != nullptr && stamina->current_value() <= 0) {
    InterruptSoft(_out_of_stamina_state);
    if (contribution_controller != nullptr) contribution_controller->StopOnFire();
  }
}

void NPCController::RecoupStamina(float amount, FSM::ActionOnComplete action_on_complete,
                                  bool is_percent) {
  Stat* stamina = stats_controller != nullptr ? stats_controller->stamina : nullptr;
  if (stamina != nullptr) {
    if (is_percent) {
      stamina->AddPercent(amount);
    } else {
      stamina->Add(amount);
    }
  }
  // Reset by any recovery, even one that leaves stamina low, so the next loss below the limit
  // warns again.
  _stamina_low_shown = false;
  if (is_on_break_ && _recoup_stamina_effect != nullptr) {
    _recoup_stamina_effect->object().SetActive(true);
    _recoup_stamina_effect->Play();
  }
  if (!IsStaminaLow() && _tired_effect != nullptr) _tired_effect->object().SetActive(false);
  if (action_on_complete)
    StartTimer(timer_routine_, kStaminaActionSeconds, std::move(action_on_complete));
}

bool NPCController::IsStaminaLow() const {
  const Stat* stamina = stats_controller != nullptr ? stats_controller->stamina : nullptr;
  // A default of zero or less is not treated as low, which also avoids dividing by it. With a
  // default of 100, a current value of 14 is low and 20 is not.
  if (stamina == nullptr || stamina->default_value() <= 0) return false;
  return stamina->current_value() / stamina->default_value() < kStaminaLowFraction;
}

bool NPCController::IsStaminaFull() const {
  const Stat* stamina = stats_controller != nullptr ? stats_controller->stamina : nullptr;
  // Without a stamina stat the member counts as full, so a break ends on its first step instead of
  // waiting for a recovery that cannot happen.
  return stamina == nullptr || stamina->current_value() >= stamina->default_value();
}

void NPCController::ShowStaminaLow() {
  _stamina_low_shown = true;
  if (_tired_effect != nullptr) {
    _tired_effect->object().SetActive(true);
    _tired_effect->Play();
  }
  if (_interaction_chat_bubble != nullptr && _npc_data_generic != nullptr)
    _interaction_chat_bubble->ShowThenFade(_npc_data_generic->stamina_low_sprite,
                                           kStaminaLowSeconds);
}

// Sets no timer of its own. A tap or FocusOfEvent ends the slacking through StopSlackingOff.
void NPCController::SlackOff(FSM::ActionOnComplete action_on_complete) {
  engine::Log("Slacking Off");
  SetSlackingOff(true);
  if (_npc_interaction != nullptr)
    _npc_interaction->Raise(GetSaveKey(), std::string("slacking_off"));
  SpawnParticleEffect(_slacking_off_effect);
  SetAnimationSpeedToZero();
  _action_on_complete = std::move(action_on_complete);
}

void NPCController::StopSlackingOff() {
  engine::Log(GetSaveKey() + " StoppedSlackingOff");
  if (_npc_interaction != nullptr)
    _npc_interaction->Raise(GetSaveKey(), std::string("stopped_slacking_off"));
  SetSlackingOff(false);
  ReturnParticleEffect(_slacking_off_effect);
  StopFSMRoutines();
  // Goes to the state that Distract recorded instead of calling the stored completion.
  TransitionToState(_state_to_return_to);
}

void NPCController::SetSlackingOff(bool active) {
  is_slacking_off_ = active;
  if (npc_animator != nullptr) npc_animator->SetSlacking(active);
}

void NPCController::Distract(const PointOfInterest::Distraction& distraction) {
  // Before its first transition a member is in no state and cannot be drawn away from one.
  if (current_state == nullptr) return;
  if (current_state == distraction.state_to_transition_to) return;
  if (!current_state->interruptable) return;
  // The roll comes last because a failed one raises _distraction_level; a member who could not
  // have been distracted anyway must not build it up.
  if (!CheckIfDistracted(distraction.strength)) return;
  StopFSMRoutines();
  // The running actions are abandoned, not finished: a Work stopped here must not complete and
  // let its state start working again behind the slacking.
  _action_on_complete = {};
  current_state->Interrupt(*this);
  _state_to_return_to = distraction.state_to_return_to;
  TransitionToState(distraction.state_to_transition_to);
}

// Each failure lowers the bar for the next try. With strength 10 the draw lies between 5 and 15,
// so a focus of 20 resists at first. Every failure adds 2.5, and after three the bar is 12.5,
// which about a quarter of the draws reach. Success resets the level, and a queueing member is not
// tested.
bool NPCController::CheckIfDistracted(float strength) {
  if (in_queue) return false;
  const float draw = random().Range(0.5f * strength, 1.5f * strength);
  const float focus = stats_controller != nullptr && stats_controller->focus != nullptr
                          ? stats_controller->focus->current_value()
                          : 0.0f;
  if (draw >= focus - _distraction_level) {
    _distraction_level = 0;
    return true;
  }
  _distraction_level += 0.25f * strength;
  return false;
}

// --- Studio events and training --------------------------------------------------------------

void NPCController::FocusOfEvent(std::function<void()> event_to_trigger) {
  // A working member reacts at once; otherwise the event waits in _action_when_back_at_desk until
  // the member is at work again.
  _focus_of_event = true;
  if (is_on_break_) {
    StopTakeBreak();
    SetActionWhenBackAtDesk(std::move(event_to_trigger));
  } else if (is_contractor) {
    contractor_is_hired = true;
    SetActionWhenBackAtDesk(std::move(event_to_trigger));
  } else if (is_working_) {
    if (event_to_trigger) event_to_trigger();
  } else if (is_slacking_off_) {
    // Slacking ends only when someone calls the member back: the event does.
    SetActionWhenBackAtDesk(std::move(event_to_trigger));
    // The event is stored before this call because the transition may bring the member straight
    // back to work, and SetWorking looks for it right then.
    StopSlackingOff();
  } else {
    SetActionWhenBackAtDesk(std::move(event_to_trigger));
  }
}

// For staff this only clears the focus flag. For a contractor the stored completion also runs,
// which ends its engagement.
void NPCController::DoneWithEvent() {
  _focus_of_event = false;
  if (is_contractor) {
    contractor_is_hired = false;
    HandleActionOnComplete();
  }
}

// Marks the training as finished and stores the gains without applying them. They reach the member
// in HandleTrainingComplete, and until then curr_active_training_type stays set and blocks a new
// training.
void NPCController::TrainingComplete(const TrainingStatsGranted& training_stats_granted,
                                     FSM::ActionOnComplete action_on_complete) {
  engine::Log(GetSaveKey() + " TrainingComplete");
  const std::string key =
      curr_active_training_type != nullptr ? curr_active_training_type->key : "";
  if (_npc_training != nullptr) _npc_training->Raise(GetSaveKey(), "complete_" + key);
  _training_complete = true;
  _training_stats_granted = training_stats_granted;
  AddActionOnComplete(std::move(action_on_complete));
  if (_npc_interaction != nullptr)
    _npc_interaction->Raise(GetSaveKey(), std::string("training_complete"));
}

void NPCController::HandleTrainingComplete() {
  if (!_training_complete) return;
  // Cleared at the start so that a second call cannot grant the same gains again.
  _training_complete = false;
  if (_show_npc_details_panel_with_stats != nullptr)
    _show_npc_details_panel_with_stats->Raise(
        GetSaveKey(), engine::Box::Of(std::pair<NPCController*, TrainingStatsGranted>(
                          this, _training_stats_granted)));
  _npc_data.GrantStats(_training_stats_granted);
  const std::string key =
      curr_active_training_type != nullptr ? curr_active_training_type->key : "";
  if (_npc_training != nullptr) _npc_training->Raise(GetSaveKey(), "granted_" + key);
  // The key has been read by now, and the type is cleared before the completion runs:
  // StartTraining would refuse a follow-up training while it is still set.
  curr_active_training_type = nullptr;
  if (_npc_interaction != nullptr)
    _npc_interaction->Raise(GetSaveKey(), std::string("training_complete"));
  HandleActionOnComplete();
  UpdateStats();
}

void NPCController::UpdateTrainingProgress(float value, float max_value) {
  if (_npc_fill_image_ui_progress != nullptr)
    _npc_fill_image_ui_progress->UpdateUI(value, max_value);
}

// A negative time_remaining asks for the full duration, while 0 means no time is left. A training
// without a state of its own, or whose state is already current, is only recorded.
void NPCController::StartTraining(TrainingType& training_type, float time_remaining) {
  engine::Logf("{0} StartTraining {1}", GetSaveKey(), training_type.key);
  if (curr_active_training_type != nullptr) {
    // One training at a time: the running one (already paid for) is never thrown away.
    engine::LogWarningf("{0} StartTraining: already training {1}", GetSaveKey(),
                        curr_active_training_type->key);
    return;
  }
  curr_active_training_type = &training_type;
  _training_complete = false;
  _training_time_remaining =
      time_remaining >= 0 ? time_remaining : static_cast<float>(training_type.duration_in_seconds);
  FSM::State* state = training_type.state_to_transition_to;
  if (state == nullptr || current_state == state) return;
  if (current_state != nullptr && current_state->interruptable) {
    // Leaves the running actions unfinished, as a distraction does, so that a stopped Work does
    // not start again behind the training.
    StopFSMRoutines();
    _action_on_complete = {};
    current_state->Interrupt(*this);
    TransitionToState(state);
  } else {
    // A member that is in no state yet, or in one that must not be broken off, gets the training
    // state as a soft interrupt.
    InterruptSoft(state);
  }
}

// Relies on StartTraining having set the type. Without one it completes at once, so the state does
// not hang.
void NPCController::Train(FSM::ActionOnComplete action_on_complete) {
  if (curr_active_training_type == nullptr) {
    action_on_complete();
    return;
  }
  StopRoutine(_training_routine);
  _training_routine = StartRoutine(TrainingRoutine(std::move(action_on_complete)));
}

engine::Routine NPCController::TrainingRoutine(FSM::ActionOnComplete action_on_complete) {
  TrainingType* type = curr_active_training_type;
  const float length = static_cast<float>(type->duration_in_seconds);
  // A training restored as finished waits for its tap again without a second roll.
  if (_training_complete) {
    AddActionOnComplete(std::move(action_on_complete));
    co_return;
  }
  // Progress counts up while the remaining time counts down: a 120-second training restored with
  // 30 left starts its bar at 90.
  UpdateTrainingProgress(length - _training_time_remaining, length);
  while (_training_time_remaining > 0) {
    // Steps last at most a second, so 2.5 seconds run as 1, 1 and 0.5. The field is updated after
    // each step, and a save in between therefore loses less than about a second of progress.
    const float step = std::min(1.0f, _training_time_remaining);
    co_await engine::WaitForSeconds{step};
    _training_time_remaining = std::max(0.0f, _training_time_remaining - step);
    UpdateTrainingProgress(length - _training_time_remaining, length);
  }
  TrainingComplete(type->GrantTrainingStats(random()), std::move(action_on_complete));
}

namespace {

// The world-data keys of a member's running training; none are written while it trains nothing,
// so a studio that never trains saves exactly what it saved before trainings existed.
struct TrainingKeys {
  explicit TrainingKeys(const std::string& member)
      : type(member + "_training"),
        time_remaining(member + "_training_time_remaining"),
        complete(member + "_training_complete"),
        gains{member + "_training_animation", member + "_training_writing",
              member + "_training_voice_acting", member + "_training_sound"} {}
  std::string type, time_remaining, complete;
  std::array<std::string, 4> gains;
};

// The order has to match TrainingKeys::gains, since saving and loading pair the two by index.
// Swapping entries in one of them would restore a writing gain as voice acting, for example.
std::array<float*, 4> Gains(TrainingStatsGranted& granted) {
  return {&granted.animation, &granted.writing, &granted.voice_acting, &granted.sound};
}

}  // namespace

// Erases all keys first, so a training that has ended leaves nothing behind. With keep false that
// is the whole job. The gains are written only for a training that is finished and not yet
// collected.
void NPCController::SaveTraining(bool keep) {
  if (_user_data_word == nullptr) return;
  User::Data::UserDataWorld& world = _user_data_word->data;
  const TrainingKeys keys(GetSaveKey());
  world.strings.Value().erase(keys.type);
  world.floats.Value().erase(keys.time_remaining);
  world.bools.Value().erase(keys.complete);
  for (const std::string& gain : keys.gains) world.floats.Value().erase(gain);
  if (!keep || curr_active_training_type == nullptr) return;
  world.strings.Set(keys.type, curr_active_training_type->key);
  world.floats.Set(keys.time_remaining, _training_time_remaining);
  if (!_training_complete) return;
  world.bools.Set(keys.complete, true);
  const std::array<float*, 4> gains = Gains(_training_stats_granted);
  for (std::size_t i = 0; i < gains.size(); ++i) world.floats.Set(keys.gains[i], *gains[i]);
}

void NPCController::LoadTraining() {
  if (_user_data_word == nullptr) return;
  const User::Data::UserDataWorld& world = _user_data_word->data;
  const TrainingKeys keys(GetSaveKey());
  const std::string key = world.strings.Get(keys.type, "");
  if (key.empty()) return;
  // A key that no longer names a known training is dropped with a warning, and the member starts
  // without one.
  TrainingType* type = _trainings != nullptr ? _trainings->GetTrainingTypeByString(key) : nullptr;
  if (type == nullptr) {
    engine::LogWarningf("{0} LoadTraining: no training type \"{1}\"; dropped", GetSaveKey(), key);
    return;
  }
  const float length = static_cast<float>(type->duration_in_seconds);
  // Keeps a saved time within the current duration: 200 saved for a training that lasts 120
  // becomes 120. The lower limit matters as well, because StartTraining reads a negative value as
  // the full length.
  const float remaining = std::clamp(world.floats.Get(keys.time_remaining, length), 0.0f, length);
  StartTraining(*type, remaining);
  if (!world.bools.Get(keys.complete, false)) return;
  // Set after StartTraining, which clears this flag.
  _training_complete = true;
  const std::array<float*, 4> gains = Gains(_training_stats_granted);
  for (std::size_t i = 0; i < gains.size(); ++i) *gains[i] = world.floats.Get(keys.gains[i], 0.0f);
}

void NPCController::InterruptSoftGameEventData(const engine::Box& my_object) {
  // A box that holds something other than a state is ignored.
  if (auto* state = my_object.As<FSM::State>()) InterruptSoft(state);
}

void NPCController::AddActionOnComplete(FSM::ActionOnComplete action) {
  if (!action) return;
  if (!_action_on_complete) {
    _action_on_complete = std::move(action);
    return;
  }
  // Both run, in the order they were added.
  FSM::ActionOnComplete first = std::move(_action_on_complete);
  // The combined action holds its own copies, and a further addition wraps it again, so adding a,
  // b and c runs them in that order.
  _action_on_complete = FSM::ActionOnComplete([first, action] {
    first();
    action();
  });
}

void NPCController::HandleActionOnComplete() {
  Invoke(_action_on_complete);
}

// --- Taps on the world -------------------------------------------------------------------------

void NPCInputManager::Set(const engine::Box& my_object) {
  // Climbs from the tapped object through its parents, so a tap on a part of the model reaches the
  // member above it. The nearest member handles the tap alone; an object with no member above it
  // is ignored.
  for (engine::SceneObject* at = my_object.As<engine::SceneObject>(); at != nullptr;
       at = at->parent()) {
    if (auto* member = at->GetComponent<NPCController>()) {
      member->HandleClick();
      return;
    }
  }
}

}  // namespace NPC
