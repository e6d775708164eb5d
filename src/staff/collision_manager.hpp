#pragma once

// Keeps track of the colliders touching this object's trigger volumes, optionally only those
// with certain tags, and tells its listeners when the set changes.

#include <string>
#include <vector>

#include "engine/callbacks.hpp"
#include "engine/object.hpp"
#include "engine/physics.hpp"

namespace NPC {

class CollisionManager : public engine::Component, public engine::TriggerListener {
 public:
  template <class Table>
  static void Describe(Table& t) {
    t.Field("tags_to_monitor", &CollisionManager::tags_to_monitor);
  }

  std::vector<engine::Collider*> active_collisions;  // in order of entry
  engine::CallbackList<> OnCollidersChanged;
  std::vector<std::string> tags_to_monitor;  // empty: every tag

  bool currently_colliding() const { return !active_collisions.empty(); }
  bool ColliderMatchesTag(const engine::Collider& collider) const;
  // Whether a collider in the list is on a layer of the mask (bit n = layer n).
  bool IsCollidingOnLayer(int layer_mask) const;
  // Empties the list without telling anyone.
  void ClearCollisions() { active_collisions.clear(); }

  void OnTriggerEnter(engine::Collider& other) override;
  void OnTriggerExit(engine::Collider& other) override;
};

}  // namespace NPC
