/*
 * Turns a sphere trigger into a source of distractions: a collider is traced to its staff member,
 * who is then distracted on entry, on exit or by a timed routine, as the three flags choose. While
 * pulsing, two parallel lists record who is inside, and they must change together because the same
 * index describes one entry in both.
 */
#include "staff/point_of_interest.hpp"

#include <algorithm>

#include "staff/npc_controller.hpp"

namespace PointOfInterest {

void InteractionCollider::Start() {
  _sphere_collider = object().GetComponent<engine::SphereCollider>();
  if (_sphere_collider != nullptr) _sphere_collider->is_trigger = true;
  // If several components implement the interface, the last one in component order is kept.
  for (const auto& component : object().components())
    if (auto* point = dynamic_cast<IPointOfInterest*>(component.get())) _point_of_interest = point;
  if (_pulse) SetupPulse();
}

void InteractionCollider::SetupPulse() {
  _npcs_in_sphere.clear();
  colliders_in_sphere_.clear();
  StartRoutine(Pulse());
}

engine::Routine InteractionCollider::Pulse() {
  for (;;) {
    // The wait comes first, so a member who enters and leaves between two pulses is missed by
    // them.
    co_await engine::WaitForSeconds{_pulse_frequency};
    CheckForDistractions();
  }
}

void InteractionCollider::CheckForDistractions() {
  if (_distraction == nullptr) return;
  // A distraction may change who is inside (a member walks off): go through a copy.
  const std::vector<NPC::NPCController*> inside = _npcs_in_sphere;
  for (NPC::NPCController* member : inside) member->Distract(*_distraction);
}

NPC::NPCController* InteractionCollider::MemberOf(engine::Collider& other) {
  if (other.object().tag() != "NPC") return nullptr;
  // The collider may sit on a child object, so the search climbs until an ancestor carries the
  // controller.
  for (engine::SceneObject* at = &other.object(); at != nullptr; at = at->parent())
    if (auto* member = at->GetComponent<NPC::NPCController>()) return member;
  return nullptr;
}

void InteractionCollider::OnTriggerEnter(engine::Collider& other) {
  NPC::NPCController* member = MemberOf(other);
  if (member == nullptr) return;
  if (_pulse) {
    _npcs_in_sphere.push_back(member);
    colliders_in_sphere_.push_back(&other);
  }
  if (_on_entry && _distraction != nullptr) member->Distract(*_distraction);
}

void InteractionCollider::OnTriggerExit(engine::Collider& other) {
  // The lists are updated before the member is looked up, so the entry goes even when that lookup
  // finds nobody.
  const auto it = std::find(colliders_in_sphere_.begin(), colliders_in_sphere_.end(), &other);
  if (it != colliders_in_sphere_.end()) {
    _npcs_in_sphere.erase(_npcs_in_sphere.begin() + (it - colliders_in_sphere_.begin()));
    colliders_in_sphere_.erase(it);
  }
  NPC::NPCController* member = MemberOf(other);
  if (member == nullptr) return;
  if (_on_exit && _distraction != nullptr) member->Distract(*_distraction);
}

}  // namespace PointOfInterest
