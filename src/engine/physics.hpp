#pragma once

// Physics queries: colliders on scene objects (boxes, spheres, capsules), ray casts against layer
// masks, and sphere trigger volumes that tell their object what enters and leaves them. Nothing is
// simulated: objects move only when something moves them.

#include <glm/glm.hpp>

#include <cstdint>
#include <optional>
#include <vector>

#include "engine/host.hpp"
#include "engine/not_copied.hpp"
#include "engine/object.hpp"

namespace engine {

// A set of layers, one bit per layer (0 to 31) of SceneObject::layer.
using LayerMask = std::uint32_t;
inline constexpr LayerMask kAllLayers = ~LayerMask{0};
constexpr LayerMask LayerBit(int layer) {
  return layer >= 0 && layer < 32 ? LayerMask{1} << layer : LayerMask{0};
}

struct Ray {
  glm::vec3 origin{0.0f};
  glm::vec3 direction{0.0f, 0.0f, 1.0f};  // need not be of length 1
};

class Collider;

struct RaycastHit {
  Collider* collider = nullptr;
  SceneObject* object = nullptr;
  glm::vec3 point{0.0f};
  glm::vec3 normal{0.0f};
  float distance = 0;
};

// Whether ray casts see trigger volumes. Triggers are areas of influence, not surfaces, so by
// default rays pass through them.
enum class QueryTriggers { kIgnore, kCollide };

// A component that hears the trigger volumes on its own object. Every such component of the
// object hears them, enabled or not (so a sensor that is switched off still learns who left);
// components being destroyed do not.
class TriggerListener {
 public:
  virtual ~TriggerListener() = default;
  virtual void OnTriggerEnter(Collider& /*other*/) {}
  virtual void OnTriggerExit(Collider& /*other*/) {}
};

enum class ColliderShape { kBox, kSphere, kCapsule };

// A collider: a shape on its object, placed by the object's transform (position, rotation and
// scale) and offset by `center`. Its object's layer and tag are the collider's. It takes part in
// ray casts and triggers while it is enabled on an active object.
class Collider : public Component {
 public:
  glm::vec3 center{0.0f};  // in the object's own space
  bool is_trigger = false;

  virtual ColliderShape shape() const = 0;

  // The colliders now inside this trigger volume, in the order they entered.
  const std::vector<Collider*>& inside() const { return run_.inside; }

  void OnEnable() override;
  void OnDisable() override;

 protected:
  template <class Table>
  static void DescribeCollider(Table& t) {
    t.Field("center", &Collider::center);
    t.Field("is_trigger", &Collider::is_trigger);
  }

 private:
  friend class Physics;
  struct Run {
    std::uint64_t order = 0;       // when it was last enabled, for a fixed order of events
    int world_index = -1;          // its place among the enabled colliders, -1 when not enabled
    int slot = -1;                 // its place in the broad phase, -1 while not placed there
    int triggers_holding = 0;      // how many trigger volumes it is inside
    bool listed_as_trigger = false;
    bool live = false;              // an enabled trigger volume at the last Advance
    std::vector<Collider*> inside;  // as a trigger volume
    std::vector<Collider*> found;   // as a trigger volume: newly tested colliders overlapping it
  };
  NotCopied<Run> run_;
};

class BoxCollider : public Collider {
 public:
  static constexpr const char* kTypeName = "BoxCollider";
  glm::vec3 size{1.0f};
  ColliderShape shape() const override { return ColliderShape::kBox; }
  template <class Table>
  static void Describe(Table& t) {
    DescribeCollider(t);
    t.Field("size", &BoxCollider::size);
  }
};

// A sphere; with is_trigger it is a trigger volume.
class SphereCollider : public Collider {
 public:
  static constexpr const char* kTypeName = "SphereCollider";
  float radius = 0.5f;
  ColliderShape shape() const override { return ColliderShape::kSphere; }
  template <class Table>
  static void Describe(Table& t) {
    DescribeCollider(t);
    t.Field("radius", &SphereCollider::radius);
  }
};

// A capsule: a cylinder with round ends, `height` long from end to end along its axis.
class CapsuleCollider : public Collider {
 public:
  static constexpr const char* kTypeName = "CapsuleCollider";
  float radius = 0.5f;
  float height = 2.0f;
  int direction = 1;  // its axis: 0 x, 1 y, 2 z of the object's own space
  ColliderShape shape() const override { return ColliderShape::kCapsule; }
  template <class Table>
  static void Describe(Table& t) {
    DescribeCollider(t);
    t.Field("radius", &CapsuleCollider::radius);
    t.Field("height", &CapsuleCollider::height);
    t.Field("direction", &CapsuleCollider::direction);
  }
};

// The physics system: every enabled collider, ray casts against them, and the trigger volumes
// (spheres with is_trigger), evaluated once per frame after the agents moved. Each Advance:
//   1. every enabled collider is placed where its object now is, in a grid over the floor plan
//      (the broad phase), so that a trigger only meets the colliders near it; a collider that
//      neither moved nor changed its shape since the last Advance keeps its cells;
//   2. each pair of a trigger volume and a collider that overlaps it (any collider but those on
//      its own object, triggers included) is found where one of the two moved, was enabled or
//      became a trigger volume since the last Advance; two trigger volumes are tested once for
//      both; a pair where neither changed stays as it was;
//   3. then, trigger by trigger in the order the triggers were enabled, its listeners hear first
//      the exits, in the order the leavers had entered, then the enters, in the order the
//      newcomers were enabled.
// A collider disabled or deactivated leaves at the next Advance like one that moved away; a
// trigger disabled or deactivated lets everything inside leave then. A collider destroyed leaves
// every trigger at once, while it is destroyed, so that listeners still hear it before it goes.
class Physics : public System {
 public:
  Physics();
  ~Physics() override;
  Physics(const Physics&) = delete;
  Physics& operator=(const Physics&) = delete;

  // The nearest collider on a layer of `mask` that the ray enters within max_distance. A ray
  // starting inside a collider does not hit that one.
  std::optional<RaycastHit> Raycast(const Ray& ray, float max_distance, LayerMask mask = kAllLayers,
                                    QueryTriggers triggers = QueryTriggers::kIgnore) const;

  // The side of the broad phase's square cells, in metres.
  void set_cell_size(float metres);
  std::size_t collider_count() const { return colliders_.size(); }

  void Advance(const Time& time) override;
  void OnObjectDestroyed(const SceneObject& object) override;
  void OnComponentDestroyed(const Component& component) override;

 private:
  friend class Collider;
  struct Grid;
  struct Event {
    Collider* trigger;
    Collider* other;
    bool enter;
  };

  void Add(Collider& collider);
  void Remove(Collider& collider);
  void Forget(Collider& collider);
  void Deliver(const Event& event);

  std::vector<Collider*> colliders_;  // enabled, in the order they were enabled
  std::vector<Collider*> triggers_;   // enabled trigger volumes and those still holding colliders
  std::vector<Event> events_;
  std::vector<std::uint32_t> moved_;  // grid slots of the colliders that changed this Advance
  std::size_t delivering_ = 0;  // the next event of events_ to deliver
  std::uint64_t next_order_ = 1;
  std::uint64_t advance_ = 0;  // how many Advances found trigger volumes to evaluate
  std::unique_ptr<Grid> grid_;
};

}  // namespace engine
