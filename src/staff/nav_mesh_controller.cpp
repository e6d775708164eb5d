/*
 * Carries out a character's walks and waits over several frames. Move and Idle store a completion
 * and raise flags; Update then measures progress and runs the completion once the walk or wait
 * ends. Arriving also informs the proximity sensor, whose UpdateValid steers the next choice away
 * from points reached lately. Teleport, Hide and Show run their completion before they return.
 * Awake looks up the agent, animator and sensor, and the other methods allow for a missing one.
 */
#include "staff/nav_mesh_controller.hpp"

#include <algorithm>
#include <glm/gtx/norm.hpp>

#include "engine/host.hpp"
#include "engine/log.hpp"

namespace FSM {

void PointSensor::OnTriggerEnter(engine::Collider& other) {
  InteractionCollider::OnTriggerEnter(other.object());
}

void PointSensor::OnTriggerExit(engine::Collider& other) {
  InteractionCollider::OnTriggerExit(other.object());
}

void PointSensor::Visited(const engine::SceneObject& point) {
  if (_memory <= 0) return;
  // Erasing first moves a point reached again to the end instead of listing it twice. With _memory
  // 2, reaching A, B, A, C leaves A, C: the second A makes the list B, A, and C then pushes out B.
  std::erase(visited_, &point);
  visited_.push_back(&point);
  if (visited_.size() > static_cast<std::size_t>(_memory)) visited_.erase(visited_.begin());
}

void PointSensor::UpdateValid() {
  // Only active points count, as for any sensor. The recently reached ones wait their turn while
  // there is somewhere else to go; with nowhere else, only the spot it stands at is passed over,
  // so that a character never runs out of places.
  auto& candidates = unccupied_valid_game_objects;
  std::erase_if(candidates,
                [](const engine::SceneObject* object) { return !object->active_in_hierarchy(); });
  const auto recent = [this](const engine::SceneObject* object) {
    return std::find(visited_.begin(), visited_.end(), object) != visited_.end();
  };
  // With A then B remembered, candidates A, B, C shrink to C, while candidates A, B shrink to A. A
  // lone candidate B is removed as well, and HasNextObject then answers false. An empty list also
  // passes all_of, and the erase below then finds nothing to remove.
  if (!std::all_of(candidates.begin(), candidates.end(), recent)) {
    std::erase_if(candidates, recent);
  } else if (!visited_.empty()) {
    std::erase(candidates, visited_.back());
  }
}

void NavMeshController::Awake() {
  agent_ = object().GetComponent<engine::NavMeshAgent>();
  animator_ = object().GetComponent<engine::Animator>();
  sensor_ = object().GetComponent<PointSensor>();
  if (agent_ == nullptr) engine::LogWarningf("{0} has no NavMeshAgent: it stands still", name());
  if (sensor_ != nullptr) {
    interaction_collider = sensor_;
    // The sensor gets its own tag and radius back, so the call changes only the controller it
    // reports.
    sensor_->Setup(sensor_->tag(), sensor_->radius(), this);
    // The sensor's sphere is the trigger volume on the same object.
    if (auto* sphere = object().GetComponent<engine::SphereCollider>()) {
      sphere->radius = sensor_->radius();
      sphere->is_trigger = true;
    }
  }
}

bool NavMeshController::CanMove() {
  return agent_ != nullptr && agent_->is_active_and_enabled() && host().navigation().has_mesh();
}

void NavMeshController::Move(ActionOnComplete action_on_complete) {
  // Replaces the completion of a walk still under way, which is then dropped without being run.
  walk_done_ = std::move(action_on_complete);
  is_moving = true;
  finished_moving = false;
  stuck_for_ = 0;
  // A walk that cannot start ends in the next frame (no path), never inside Act.
  if (current_target != nullptr && CanMove()) agent_->SetDestination(current_target->position());
}

void NavMeshController::MoveExact(ActionOnComplete action_on_complete) {
  if (animator_ != nullptr) animator_->speed = 1.0f;
  Move(std::move(action_on_complete));
}

void NavMeshController::Teleport(ActionOnComplete action_on_complete) {
  if (current_target != nullptr) {
    if (agent_ != nullptr) {
      agent_->Warp(current_target->position());
    } else {
      object().set_position(current_target->position());
    }
  }
  // Runs with or without a target, so the action ends even when there was nowhere to go.
  action_on_complete();
}

void NavMeshController::Idle(ActionOnComplete action_on_complete) {
  idle_done_ = std::move(action_on_complete);
  is_idling = true;
  is_waiting = true;
  finished_waiting = false;
  // The inner max keeps the range in order: a minimum of 3 with a maximum of 1 draws from 3 to 3.
  idle_left_ = host().random().Range(_idle_seconds_min, std::max(_idle_seconds_min, _idle_seconds_max));
}

void NavMeshController::ShowLook(bool shown) {
  // Only the looks are switched, all of them on this object; walking and waiting go on while the
  // character is hidden.
  for (engine::CharacterLook* look : object().GetComponents<engine::CharacterLook>())
    look->SetEnabled(shown);
}

void NavMeshController::Hide(ActionOnComplete action_on_complete) {
  ShowLook(false);
  action_on_complete();
}

void NavMeshController::Show(ActionOnComplete action_on_complete) {
  ShowLook(true);
  action_on_complete();
}

// Cancels rather than completes: the stored completion is discarded without being run,
// finished_moving is not raised and the sensor remembers no visit. A wait in progress is left
// alone.
void NavMeshController::StopMoving() {
  if (agent_ != nullptr) agent_->ResetPath();
  is_moving = false;
  walk_done_ = {};
}

// An empty path_to_target means no route was found. The old corners are cleared first so that a
// failed search cannot leave them in place.
void NavMeshController::CalculatePathToTarget(glm::vec3 target) {
  path_to_target.clear();
  const engine::NavPath path = host().navigation().CalculatePath(object().position(), target);
  if (path.status != engine::NavPathStatus::kInvalid) path_to_target = path.corners;
}

void NavMeshController::Arrive() {
  if (agent_ != nullptr) agent_->ResetPath();
  if (sensor_ != nullptr && current_target != nullptr) sensor_->Visited(*current_target);
  is_moving = false;
  finished_moving = true;
  // The completion may start the next Move, which stores a new walk_done_ and raises is_moving.
  // The flags are therefore settled and the old completion taken out before the call; clearing
  // them afterwards would wipe out the new walk.
  const ActionOnComplete done = std::move(walk_done_);
  walk_done_ = {};
  done();
}

void NavMeshController::Update() {
  if (!started_) {
    started_ = true;
    if (_initial_state != nullptr) TransitionToState(_initial_state);
  }
  const float dt = host().time().delta_time;
  if (animator_ != nullptr && agent_ != nullptr) {
    const glm::vec3 velocity = agent_->velocity();
    animator_->SetFloat("speed", glm::length(glm::vec2(velocity.x, velocity.z)));
  }
  if (is_moving) {
    // Read from the agent's state without asking for its path, so that a frame of walking
    // characters costs no path search and allocates nothing.
    const bool walking = agent_ != nullptr && agent_->is_active_and_enabled() &&
                         (agent_->path_pending() || agent_->has_path());
    const bool pending = walking && agent_->path_pending();
    // Only the floor distance counts, so a height difference between the character and its
    // destination does not hold off arrival.
    const glm::vec3 to_go = walking ? agent_->destination() - object().position() : glm::vec3(0);
    const float distance = glm::length(glm::vec2(to_go.x, to_go.z));
    const glm::vec3 velocity = walking ? agent_->velocity() : glm::vec3(0);
    const float speed = glm::length(glm::vec2(velocity.x, velocity.z));
    // A pending path counts as headway, so time spent on the search never adds to stuck_for_. With
    // an agent speed of 3, moving at 0.3 or slower counts as standing still, and a single faster
    // frame resets the timer to zero.
    const bool headway = walking && (pending || speed > 0.1f * agent_->speed);
    stuck_for_ = headway ? 0.0f : stuck_for_ + dt;
    // With a stopping distance of 0.5 and an _arrival_distance of 0.25, the walk ends at 0.75 or
    // closer. A pending path is excluded because the distance is not yet that of a settled route.
    const bool arrived =
        !walking || (!pending && distance <= agent_->stopping_distance + _arrival_distance);
    if (arrived || stuck_for_ >= _stuck_seconds) Arrive();
  }
  // Checked after the walk, so a wait begun by the walk's completion above already loses this
  // frame's dt.
  if (is_idling) {
    idle_left_ -= dt;
    if (idle_left_ <= 0) {
      is_idling = false;
      is_waiting = false;
      finished_waiting = true;
      // Taken out before the call for the same reason as in Arrive: the completion may begin
      // another Idle.
      const ActionOnComplete done = std::move(idle_done_);
      idle_done_ = {};
      done();
    }
  }
}

}  // namespace FSM
