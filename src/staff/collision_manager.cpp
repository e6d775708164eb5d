/*
 * Keeps the list of colliders now inside the trigger, filtered by tag on entry, and tells
 * listeners after each change to it.
 */
#include "staff/collision_manager.hpp"

#include <algorithm>

namespace NPC {

bool CollisionManager::ColliderMatchesTag(const engine::Collider& collider) const {
  // An empty tag list lets every collider through.
  return tags_to_monitor.empty() ||
         std::ranges::find(tags_to_monitor, collider.object().tag()) != tags_to_monitor.end();
}

bool CollisionManager::IsCollidingOnLayer(int layer_mask) const {
  return std::ranges::any_of(active_collisions, [layer_mask](const engine::Collider* collider) {
    const int layer = collider->object().layer();
    // Shifting by a layer outside 0 to 31 would be undefined. Layer 3 tests bit 8 of the mask.
    return layer >= 0 && layer < 32 && (layer_mask & (1 << layer)) != 0;
  });
}

void CollisionManager::OnTriggerEnter(engine::Collider& other) {
  if (!ColliderMatchesTag(other)) return;
  active_collisions.push_back(&other);
  OnCollidersChanged.Invoke();
}

void CollisionManager::OnTriggerExit(engine::Collider& other) {
  // Looked up by address, not tag, so a collider retagged while inside still leaves.
  auto found = std::ranges::find(active_collisions, &other);
  if (found == active_collisions.end()) return;
  active_collisions.erase(found);
  OnCollidersChanged.Invoke();
}

}  // namespace NPC
