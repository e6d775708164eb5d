#pragma once

// A character that walks the office under a behaviour machine: the machine's movement and waiting
// actions become walks of its NavMeshAgent and timed waits, its proximity sensor hears the points
// of interest through a sphere trigger volume, and its Animator hears how fast it walks.
//
// Each frame (Update), in this order:
//   1. on the first frame, the machine enters `_initial_state` (the mesh is built at start, so
//      the first walk finds it);
//   2. the animator's "speed" becomes the agent's speed over the floor;
//   3. a walk ends when the agent is within `_arrival_distance` of its destination (beyond its
//      stopping distance), has no path (the destination could not be reached), or has stood
//      nearly still (under a tenth of its speed) for `_stuck_seconds` (another character stands
//      on the spot, or the path ended short of it); the point walked to is remembered by the
//      sensor and the Move action completes;
//   4. a wait ends when its time, drawn between `_idle_seconds_min` and `_idle_seconds_max` from
//      the host's random source, has passed in game time; the Idle action completes.

#include <vector>

#include "engine/animator.hpp"
#include "engine/character_look.hpp"
#include "engine/navigation.hpp"
#include "engine/physics.hpp"
#include "staff/fsm.hpp"
#include "staff/interaction_collider.hpp"

namespace FSM {

// The proximity sensor of a walking character: hears the sphere trigger volume on its object
// and passes over the last `_memory` points its character reached, so that it walks on to
// somewhere new rather than back to where it stands (with nothing new in reach, it passes over
// only the last one).
class PointSensor : public InteractionCollider, public engine::TriggerListener {
 public:
  template <class Table>
  static void Describe(Table& t) {
    InteractionCollider::Describe(t);
    t.Field("_memory", &PointSensor::_memory);
  }

  PointSensor() = default;
  PointSensor(const PointSensor& other) : InteractionCollider(other), _memory(other._memory) {}

  using InteractionCollider::OnTriggerEnter;
  using InteractionCollider::OnTriggerExit;
  void OnTriggerEnter(engine::Collider& other) override;
  void OnTriggerExit(engine::Collider& other) override;

  // Its character reached `point`. Only the identity is kept, never followed.
  void Visited(const engine::SceneObject& point);

  int _memory = 2;

 protected:
  void UpdateValid() override;

 private:
  std::vector<const engine::SceneObject*> visited_;  // most recent last
};

class NavMeshController : public FSMController {
 public:
  template <class Table>
  static void Describe(Table& t) {
    FSMController::Describe(t);
    t.Field("_initial_state", &NavMeshController::_initial_state);
    t.Field("_idle_seconds_min", &NavMeshController::_idle_seconds_min);
    t.Field("_idle_seconds_max", &NavMeshController::_idle_seconds_max);
    t.Field("_arrival_distance", &NavMeshController::_arrival_distance);
    t.Field("_stuck_seconds", &NavMeshController::_stuck_seconds);
  }

  State* _initial_state = nullptr;
  float _idle_seconds_min = 1;
  float _idle_seconds_max = 3;
  float _arrival_distance = 0.25f;  // beyond the agent's stopping distance
  float _stuck_seconds = 2;

  bool CanMove() override;
  void Move(ActionOnComplete action_on_complete) override;
  void MoveExact(ActionOnComplete action_on_complete) override;
  void Teleport(ActionOnComplete action_on_complete) override;
  void Idle(ActionOnComplete action_on_complete) override;
  void Hide(ActionOnComplete action_on_complete) override;
  void Show(ActionOnComplete action_on_complete) override;
  void StopMoving() override;

  void Awake() override;
  void Update() override;

 protected:
  void CalculatePathToTarget(glm::vec3 target) override;

 private:
  void Arrive();
  void ShowLook(bool shown);

  engine::NavMeshAgent* agent_ = nullptr;
  engine::Animator* animator_ = nullptr;
  PointSensor* sensor_ = nullptr;
  ActionOnComplete walk_done_;
  ActionOnComplete idle_done_;
  float idle_left_ = 0;
  float stuck_for_ = 0;    // game seconds standing nearly still on this walk
  bool started_ = false;
};

}  // namespace FSM
