#pragma once

// The proximity sensor of a staff member: the tagged objects (points of interest, "Node") inside
// a sphere around it, and the nearest of them on request.
//
// Whoever detects overlaps calls OnTriggerEnter and OnTriggerExit with the object that entered
// or left the sphere (the sphere's radius is `radius()`, set by Setup). The sensor watches the
// host's destructions itself, so an object freed while counted never stays in its lists.
//
// HasNextObject, in order:
//   1. CombNodes: `game_objects` keeps only objects that still exist and are active;
//   2. UpdateUnoccupied: the candidates become a copy of it;
//   3. UpdateValid: nothing here; the generic sensor keeps only active candidates;
//   4. answers whether a candidate is left.
// GetNextObject sorts the candidates farthest first and answers the last, the nearest.

#include <string>
#include <vector>

#include "engine/callbacks.hpp"
#include "engine/host.hpp"
#include "engine/object.hpp"

namespace FSM {

class FSMController;

class InteractionCollider : public engine::Component, private engine::System {
 public:
  template <class Table>
  static void Describe(Table& t) {
    t.Field("_tag", &InteractionCollider::_tag);
    t.Field("_radius", &InteractionCollider::_radius);
  }

  InteractionCollider() = default;
  // A copy (of a prefab) carries the designer values, not the objects counted by the original.
  InteractionCollider(const InteractionCollider& other)
      : engine::Component(other), _tag(other._tag), _radius(other._radius) {}

  // Watches objects tagged `new_tag` within `new_radius` for `npc_controller`.
  void Setup(std::string new_tag, float new_radius, FSMController* npc_controller);

  // A collider's object entered or left the sphere; only objects with the watched tag count.
  // An object already counted is counted again; leaving removes its first occurrence.
  void OnTriggerEnter(engine::SceneObject& object);
  void OnTriggerExit(engine::SceneObject& object);

  bool HasNextObject();
  // The nearest candidate of the last HasNextObject, or null when there is none.
  engine::SceneObject* GetNextObject();

  float radius() const { return _radius; }
  const std::string& tag() const { return _tag; }
  FSMController* npc_controller() const { return _npc_controller; }

  std::vector<engine::SceneObject*> game_objects;  // tagged objects inside, in order of entry
  std::vector<engine::SceneObject*> unccupied_valid_game_objects;  // of the last HasNextObject

 protected:
  void CombNodes();
  void UpdateUnoccupied();
  void OrderByDistance();
  virtual void UpdateValid() {}
  // After a tagged object entered or left and the list was updated.
  virtual void Entered(engine::SceneObject&) {}
  virtual void Left(engine::SceneObject&) {}

  void Awake() override;
  void OnDestroy() override;

  std::string _tag;
  float _radius = 0;  // of the sphere trigger volume
  FSMController* _npc_controller = nullptr;

 private:
  void Advance(const engine::Time&) override {}
  void OnObjectDestroyed(const engine::SceneObject& object) override;

  engine::Host* watching_ = nullptr;  // the host this sensor hears destructions from
};

// The same sensor without an owner, for anything that wants to know what is near: callbacks hear
// every tagged object that enters or leaves, and only active objects are candidates.
class InteractionColliderGeneric : public InteractionCollider {
 public:
  template <class Table>
  static void Describe(Table& t) {
    InteractionCollider::Describe(t);
  }

  void Setup(std::string new_tag, float new_radius) {
    InteractionCollider::Setup(std::move(new_tag), new_radius, nullptr);
  }
  // Callbacks are added to the lists, never replace them.
  void AddActionOnEnter(engine::CallbackId id,
                        engine::CallbackList<engine::SceneObject&>::Function callback) {
    _action_on_enter.Add(std::move(id), std::move(callback));
  }
  void AddActionOnExit(engine::CallbackId id,
                       engine::CallbackList<engine::SceneObject&>::Function callback) {
    _action_on_exit.Add(std::move(id), std::move(callback));
  }

 protected:
  void UpdateValid() override;
  void Entered(engine::SceneObject& object) override { _action_on_enter.Invoke(object); }
  void Left(engine::SceneObject& object) override { _action_on_exit.Invoke(object); }

 private:
  engine::CallbackList<engine::SceneObject&> _action_on_enter;
  engine::CallbackList<engine::SceneObject&> _action_on_exit;
};

}  // namespace FSM
