#pragma once

// A point of interest of the office: a sphere trigger volume that distracts staff members who
// come near it, when they enter, when they leave, or every few seconds while they stay
// (a pulse). Whether a member is actually distracted is the member's own draw.

#include <vector>

#include "engine/object.hpp"
#include "engine/physics.hpp"
#include "engine/routine.hpp"

namespace NPC {
class NPCController;
}

namespace PointOfInterest {

class Distraction;

// What a point of interest can offer a member who comes to it; nothing here implements it.
class IPointOfInterest {
 public:
  virtual ~IPointOfInterest() = default;
  virtual void Interact(NPC::NPCController& npc_controller) = 0;
  virtual glm::vec3 GetPosition() const = 0;
};

class InteractionCollider : public engine::Component, public engine::TriggerListener {
 public:
  template <class Table>
  static void Describe(Table& t) {
    t.Field("_distraction", &InteractionCollider::_distraction);
    t.Field("_pulse", &InteractionCollider::_pulse);
    t.Field("_on_entry", &InteractionCollider::_on_entry);
    t.Field("_on_exit", &InteractionCollider::_on_exit);
    t.Field("_pulse_frequency", &InteractionCollider::_pulse_frequency);
  }

  engine::SphereCollider* _sphere_collider = nullptr;  // the area of influence, on this object
  Distraction* _distraction = nullptr;
  bool _pulse = false;
  bool _on_entry = false;
  bool _on_exit = false;
  float _pulse_frequency = 10;  // seconds between pulses
  IPointOfInterest* _point_of_interest = nullptr;
  std::vector<NPC::NPCController*> _npcs_in_sphere;  // in order of entry, kept while pulsing

  void Start() override;
  void OnTriggerEnter(engine::Collider& other) override;
  void OnTriggerExit(engine::Collider& other) override;
  void SetupPulse();
  void CheckForDistractions();

 private:
  engine::Routine Pulse();
  static NPC::NPCController* MemberOf(engine::Collider& other);

  // The collider each member of `_npcs_in_sphere` entered with: a member being destroyed can no
  // longer be found from its collider, so it leaves by that.
  std::vector<const engine::Collider*> colliders_in_sphere_;
};

}  // namespace PointOfInterest
