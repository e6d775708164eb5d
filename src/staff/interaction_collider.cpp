/*
 * Keeps track of the tagged objects inside a trigger volume and hands out the nearest one. Enter
 * and exit events edit game_objects, destruction notices scrub both lists, and HasNextObject
 * rebuilds the candidates from what remains. GetNextObject only sorts the candidates the last
 * HasNextObject left, so callers ask HasNextObject first.
 */
#include "staff/interaction_collider.hpp"

#include <algorithm>

namespace FSM {

void InteractionCollider::Setup(std::string new_tag, float new_radius,
                                FSMController* npc_controller) {
  _tag = std::move(new_tag);
  _radius = new_radius;
  _npc_controller = npc_controller;
}

void InteractionCollider::Awake() {
  watching_ = &host();
  watching_->AddSystem(*this);
}

void InteractionCollider::OnDestroy() {
  if (watching_ != nullptr) watching_->RemoveSystem(*this);
  watching_ = nullptr;
  game_objects.clear();
  unccupied_valid_game_objects.clear();
}

void InteractionCollider::OnObjectDestroyed(const engine::SceneObject& object) {
  // std::erase removes every occurrence, so an object counted twice leaves no dangling pointer
  // behind; OnTriggerExit takes out just one.
  std::erase(game_objects, &object);
  std::erase(unccupied_valid_game_objects, &object);
}

void InteractionCollider::OnTriggerEnter(engine::SceneObject& object) {
  if (!object.CompareTag(_tag) || object.destroyed()) return;
  game_objects.push_back(&object);
  Entered(object);
}

void InteractionCollider::OnTriggerExit(engine::SceneObject& object) {
  if (!object.CompareTag(_tag)) return;
  if (auto it = std::find(game_objects.begin(), game_objects.end(), &object);
      it != game_objects.end()) {
    game_objects.erase(it);
  }
  // Runs even when the object was no longer listed, for example after CombNodes dropped it as
  // inactive.
  Left(object);
}

bool InteractionCollider::HasNextObject() {
  CombNodes();
  UpdateUnoccupied();
  UpdateValid();
  return !unccupied_valid_game_objects.empty();
}

engine::SceneObject* InteractionCollider::GetNextObject() {
  if (unccupied_valid_game_objects.empty()) return nullptr;
  OrderByDistance();
  return unccupied_valid_game_objects.back();
}

void InteractionCollider::CombNodes() {
  std::erase_if(game_objects, [](const engine::SceneObject* o) {
    return o->destroyed() || !o->active_in_hierarchy();
  });
}

void InteractionCollider::UpdateUnoccupied() {
  unccupied_valid_game_objects.assign(game_objects.begin(), game_objects.end());
}

void InteractionCollider::OrderByDistance() {
  const glm::vec3 here = object().position();
  // Squared lengths give the same order as distances without a square root. Objects 1, 3 and 2
  // units away sort to 3, 2, 1, so back() is the one at 1. The comparison has to stay strict, as
  // std::sort requires.
  std::sort(unccupied_valid_game_objects.begin(), unccupied_valid_game_objects.end(),
            [&here](const engine::SceneObject* a, const engine::SceneObject* b) {
              const glm::vec3 to_a = a->position() - here;
              const glm::vec3 to_b = b->position() - here;
              return glm::dot(to_a, to_a) > glm::dot(to_b, to_b);
            });
}

void InteractionColliderGeneric::UpdateValid() {
  std::erase_if(unccupied_valid_game_objects,
                [](const engine::SceneObject* o) { return !o->active_in_hierarchy(); });
}

}  // namespace FSM
