#include "engine/physics.hpp"

#include <algorithm>
#include <cmath>
#include <glm/gtc/quaternion.hpp>
#include <limits>

#include "engine/log.hpp"

namespace engine {
namespace {

// A collider in world space.
struct WorldShape {
  ColliderShape kind = ColliderShape::kSphere;
  bool valid = false;
  glm::vec3 center{0.0f};
  glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};  // box
  glm::vec3 half{0.0f};                        // box
  float radius = 0;                            // sphere, capsule
  glm::vec3 a{0.0f}, b{0.0f};                  // capsule: the ends of its core segment
  glm::vec3 low{0.0f}, high{0.0f};             // bounding box
  const SceneObject* object = nullptr;

  bool operator==(const WorldShape&) const = default;
};

bool Finite(const glm::vec3& v) {
  return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// An object's world matrix, rotation and scale, worked out in one walk from the root down, with
// the same arithmetic as SceneObject::WorldMatrix, rotation and lossy_scale.
struct Pose {
  glm::mat4 matrix;
  glm::quat rotation;
  glm::vec3 scale;
};

Pose PoseOf(const SceneObject& object) {
  if (object.parent() == nullptr)
    return Pose{object.LocalMatrix(), object.local_rotation(), object.local_scale()};
  const Pose parent = PoseOf(*object.parent());
  return Pose{parent.matrix * object.LocalMatrix(), parent.rotation * object.local_rotation(),
              parent.scale * object.local_scale()};
}

WorldShape ShapeOf(const Collider& collider) {
  WorldShape s;
  const SceneObject& object = collider.object();
  s.object = &object;
  const Pose pose = PoseOf(object);
  const glm::vec3 scale = glm::abs(pose.scale);
  s.rotation = pose.rotation;
  s.center = glm::vec3(pose.matrix * glm::vec4(collider.center, 1.0f));
  s.kind = collider.shape();
  switch (s.kind) {
    case ColliderShape::kBox: {
      const auto& box = static_cast<const BoxCollider&>(collider);
      s.half = glm::abs(box.size) * scale * 0.5f;
      // The bounding box of the turned box: each world axis takes the turned half sizes.
      const glm::mat3 turn = glm::mat3_cast(s.rotation);
      glm::vec3 extent(0.0f);
      for (int axis = 0; axis < 3; ++axis) extent += glm::abs(turn[axis]) * s.half[axis];
      s.low = s.center - extent;
      s.high = s.center + extent;
      break;
    }
    case ColliderShape::kSphere: {
      const auto& sphere = static_cast<const SphereCollider&>(collider);
      s.radius = std::abs(sphere.radius) * std::max({scale.x, scale.y, scale.z});
      s.low = s.center - glm::vec3(s.radius);
      s.high = s.center + glm::vec3(s.radius);
      break;
    }
    case ColliderShape::kCapsule: {
      const auto& capsule = static_cast<const CapsuleCollider&>(collider);
      const int axis = std::clamp(capsule.direction, 0, 2);
      glm::vec3 local_axis(0.0f);
      local_axis[axis] = 1.0f;
      const float across = std::max(scale[(axis + 1) % 3], scale[(axis + 2) % 3]);
      s.radius = std::abs(capsule.radius) * across;
      const float half_core = std::max(std::abs(capsule.height) * scale[axis] * 0.5f - s.radius, 0.0f);
      const glm::vec3 along = s.rotation * local_axis * half_core;
      s.a = s.center - along;
      s.b = s.center + along;
      s.low = glm::min(s.a, s.b) - glm::vec3(s.radius);
      s.high = glm::max(s.a, s.b) + glm::vec3(s.radius);
      break;
    }
  }
  s.valid = Finite(s.low) && Finite(s.high);
  return s;
}

// What a collider's world shape is worked out from: the local transforms from its object up to
// the root, its centre and its sizes. While these stay the same, so does the shape, and comparing
// them costs less than working the shape out again.
struct Placement {
  struct Link {
    const SceneObject* object;
    Transform transform;
  };
  std::vector<Link> chain;  // from the collider's object up to the root
  glm::vec3 center{0.0f};
  glm::vec4 sizes{0.0f};

  static glm::vec4 SizesOf(const Collider& collider) {
    switch (collider.shape()) {
      case ColliderShape::kBox:
        return glm::vec4(static_cast<const BoxCollider&>(collider).size, 0.0f);
      case ColliderShape::kSphere:
        return glm::vec4(static_cast<const SphereCollider&>(collider).radius, 0.0f, 0.0f, 0.0f);
      case ColliderShape::kCapsule: {
        const auto& capsule = static_cast<const CapsuleCollider&>(collider);
        return glm::vec4(capsule.radius, capsule.height, static_cast<float>(capsule.direction),
                         0.0f);
      }
    }
    return glm::vec4(0.0f);
  }

  bool Matches(const Collider& collider) const {
    if (collider.center != center || SizesOf(collider) != sizes) return false;
    std::size_t i = 0;
    for (const SceneObject* o = &collider.object(); o != nullptr; o = o->parent(), ++i) {
      if (i == chain.size() || chain[i].object != o) return false;
      const Transform& t = chain[i].transform;
      if (t.local_position != o->local_position() || t.local_rotation != o->local_rotation() ||
          t.local_scale != o->local_scale())
        return false;
    }
    return i == chain.size();
  }

  void Take(const Collider& collider) {
    center = collider.center;
    sizes = SizesOf(collider);
    chain.clear();
    for (const SceneObject* o = &collider.object(); o != nullptr; o = o->parent())
      chain.push_back(Link{o, o->transform()});
  }
};

glm::vec3 ClosestOnSegment(const glm::vec3& p, const glm::vec3& a, const glm::vec3& b) {
  const glm::vec3 ab = b - a;
  const float length2 = glm::dot(ab, ab);
  if (length2 <= 0) return a;
  return a + ab * std::clamp(glm::dot(p - a, ab) / length2, 0.0f, 1.0f);
}

// Whether a sphere overlaps a shape (touching counts).
bool SphereOverlaps(const glm::vec3& c, float r, const WorldShape& s) {
  switch (s.kind) {
    case ColliderShape::kSphere: {
      const float reach = r + s.radius;
      const glm::vec3 d = c - s.center;
      return glm::dot(d, d) <= reach * reach;
    }
    case ColliderShape::kBox: {
      const glm::vec3 local = glm::inverse(s.rotation) * (c - s.center);
      const glm::vec3 d = local - glm::clamp(local, -s.half, s.half);
      return glm::dot(d, d) <= r * r;
    }
    case ColliderShape::kCapsule: {
      const float reach = r + s.radius;
      const glm::vec3 d = c - ClosestOnSegment(c, s.a, s.b);
      return glm::dot(d, d) <= reach * reach;
    }
  }
  return false;
}

// Where a ray (unit direction) enters a sphere; negative when it misses or starts inside.
float EnterSphere(const glm::vec3& o, const glm::vec3& d, const glm::vec3& c, float r) {
  const glm::vec3 oc = o - c;
  const float b = glm::dot(oc, d);
  const float cc = glm::dot(oc, oc) - r * r;
  if (cc < 0) return -1;  // inside
  const float disc = b * b - cc;
  if (disc < 0 || b > 0) return -1;
  return -b - std::sqrt(disc);
}

// Where a ray (unit direction) enters a shape, with the surface's normal there; negative t when it
// misses or starts inside the shape.
float Enter(const glm::vec3& o, const glm::vec3& d, const WorldShape& s, glm::vec3& normal) {
  switch (s.kind) {
    case ColliderShape::kSphere: {
      const float t = EnterSphere(o, d, s.center, s.radius);
      if (t >= 0) normal = s.radius > 0 ? (o + d * t - s.center) / s.radius : -d;
      return t;
    }
    case ColliderShape::kBox: {
      const glm::quat back = glm::inverse(s.rotation);
      const glm::vec3 lo = back * (o - s.center);
      const glm::vec3 ld = back * d;
      if (glm::all(glm::lessThan(glm::abs(lo), s.half))) return -1;  // inside
      float near = -std::numeric_limits<float>::infinity();
      float far = std::numeric_limits<float>::infinity();
      int near_axis = 0;
      for (int axis = 0; axis < 3; ++axis) {
        if (std::abs(ld[axis]) < 1e-12f) {
          if (std::abs(lo[axis]) > s.half[axis]) return -1;
          continue;
        }
        float t0 = (-s.half[axis] - lo[axis]) / ld[axis];
        float t1 = (s.half[axis] - lo[axis]) / ld[axis];
        if (t0 > t1) std::swap(t0, t1);
        if (t0 > near) {
          near = t0;
          near_axis = axis;
        }
        far = std::min(far, t1);
        if (near > far) return -1;
      }
      if (near < 0) return -1;
      glm::vec3 local_normal(0.0f);
      local_normal[near_axis] = ld[near_axis] > 0 ? -1.0f : 1.0f;
      normal = s.rotation * local_normal;
      return near;
    }
    case ColliderShape::kCapsule: {
      const glm::vec3 to_core = o - ClosestOnSegment(o, s.a, s.b);
      if (glm::dot(to_core, to_core) < s.radius * s.radius) return -1;  // inside
      float best = -1;
      // The round side: an infinite cylinder about the core, kept where it lies between the ends.
      const glm::vec3 ba = s.b - s.a, oa = o - s.a;
      const float baba = glm::dot(ba, ba), bard = glm::dot(ba, d), baoa = glm::dot(ba, oa);
      const float k2 = baba - bard * bard;
      if (baba > 0 && k2 > 1e-12f * baba) {
        const float k1 = baba * glm::dot(oa, d) - baoa * bard;
        const float k0 = baba * glm::dot(oa, oa) - baoa * baoa - s.radius * s.radius * baba;
        const float h = k1 * k1 - k2 * k0;
        if (h >= 0) {
          const float t = (-k1 - std::sqrt(h)) / k2;
          const float y = baoa + t * bard;
          if (t >= 0 && y > 0 && y < baba) best = t;
        }
      }
      // The round ends.
      for (const glm::vec3& end : {s.a, s.b}) {
        const float t = EnterSphere(o, d, end, s.radius);
        if (t >= 0 && (best < 0 || t < best)) best = t;
      }
      if (best >= 0) {
        const glm::vec3 p = o + d * best;
        const glm::vec3 out = p - ClosestOnSegment(p, s.a, s.b);
        const float length = glm::length(out);
        normal = length > 0 ? out / length : -d;
      }
      return best;
    }
  }
  return -1;
}

std::int64_t CellOf(float v, float cell) {
  const double c = std::floor(static_cast<double>(v) / cell);
  return static_cast<std::int64_t>(std::clamp(c, -1e9, 1e9));
}

std::uint32_t HashCell(std::int64_t x, std::int64_t z) {
  const std::uint64_t h = static_cast<std::uint64_t>(x) * 0x9E3779B97F4A7C15ULL ^
                          static_cast<std::uint64_t>(z) * 0xC2B2AE3D27D4EB4FULL;
  return static_cast<std::uint32_t>(h ^ (h >> 29));
}

bool IsVolume(const Collider& collider) {
  return collider.is_trigger && collider.shape() == ColliderShape::kSphere;
}

// Colliders covering more cells than this are tested by every query instead.
constexpr std::int64_t kMaxCellsPerCollider = 64;

// The cells of the floor plan a shape's bounding box covers (none: x1 < x0), or oversized.
struct CellSpan {
  std::int64_t x0 = 0, z0 = 0, x1 = -1, z1 = -1;
  bool oversized = false;
  bool operator==(const CellSpan&) const = default;
};

CellSpan SpanOf(const WorldShape& s, float cell) {
  CellSpan span;
  if (!s.valid) return span;
  span = CellSpan{CellOf(s.low.x, cell), CellOf(s.low.z, cell), CellOf(s.high.x, cell),
                  CellOf(s.high.z, cell), false};
  if ((span.x1 - span.x0 + 1) * (span.z1 - span.z0 + 1) > kMaxCellsPerCollider)
    span = CellSpan{0, 0, -1, -1, true};
  return span;
}

bool BoxesMeet(const WorldShape& a, const WorldShape& b) {
  return a.low.x <= b.high.x && b.low.x <= a.high.x && a.low.z <= b.high.z &&
         b.low.z <= a.high.z && a.low.y <= b.high.y && b.low.y <= a.high.y;
}

}  // namespace

// The broad phase: square cells over the floor plan (x and z), hashed into buckets. A collider
// keeps its place (its slot) and its cells from one frame to the next while it is enabled, and is
// filed again only when its cells change, so that a frame allocates nothing once warmed up.
struct Physics::Grid {
  struct Slot {
    Collider* collider = nullptr;  // null: a free slot
    WorldShape shape;              // where the collider was at the last Advance
    Placement placement;           // what that shape was worked out from
    CellSpan span;                 // the cells it is filed under
    std::uint64_t moved = 0;       // the last Advance at which it changed
    std::uint32_t rank = 0;        // its place among the colliders that changed then
    std::uint32_t stamp = 0;       // the last query that met it
    bool volume = false;           // a trigger volume at the last Advance
  };

  float cell = 2.0f;
  std::vector<Slot> slots;
  std::vector<std::uint32_t> free_slots;
  std::vector<std::vector<std::uint32_t>> buckets = std::vector<std::vector<std::uint32_t>>(64);
  std::size_t filed = 0;  // entries over all buckets
  std::vector<std::uint32_t> oversized;
  std::uint32_t query = 0;

  std::uint32_t Open(Collider& collider) {
    std::uint32_t index = static_cast<std::uint32_t>(slots.size());
    if (free_slots.empty()) {
      slots.emplace_back();
    } else {
      index = free_slots.back();
      free_slots.pop_back();
    }
    Placement placement = std::move(slots[index].placement);  // keeps its room
    slots[index] = Slot{};
    slots[index].collider = &collider;
    slots[index].placement = std::move(placement);
    slots[index].placement.chain.clear();
    return index;
  }

  void Close(std::uint32_t index) {
    Unfile(index);
    slots[index].collider = nullptr;
    free_slots.push_back(index);
  }

  std::vector<std::uint32_t>& BucketOf(std::int64_t x, std::int64_t z) {
    return buckets[HashCell(x, z) & (buckets.size() - 1)];
  }

  // Files the slot under the cells of its shape.
  void File(std::uint32_t index) {
    Slot& slot = slots[index];
    slot.span = SpanOf(slot.shape, cell);
    if (slot.span.oversized) oversized.push_back(index);
    for (std::int64_t x = slot.span.x0; x <= slot.span.x1; ++x)
      for (std::int64_t z = slot.span.z0; z <= slot.span.z1; ++z) {
        BucketOf(x, z).push_back(index);
        ++filed;
      }
  }

  void Unfile(std::uint32_t index) {
    Slot& slot = slots[index];
    if (slot.span.oversized) std::erase(oversized, index);
    for (std::int64_t x = slot.span.x0; x <= slot.span.x1; ++x)
      for (std::int64_t z = slot.span.z0; z <= slot.span.z1; ++z) {
        auto& bucket = BucketOf(x, z);
        const auto at = std::find(bucket.begin(), bucket.end(), index);
        if (at == bucket.end()) continue;
        *at = bucket.back();
        bucket.pop_back();
        --filed;
      }
    slot.span = CellSpan{};
  }

  // Files every slot afresh, after the cell size changed or to keep buckets short as they fill.
  void Refile() {
    std::size_t count = buckets.size();
    while (count < filed * 2) count *= 2;
    for (auto& bucket : buckets) bucket.clear();
    buckets.resize(count);
    oversized.clear();
    filed = 0;
    for (std::uint32_t index = 0; index < slots.size(); ++index)
      if (slots[index].collider != nullptr) File(index);
  }

  // Calls visit(index) once for each filed slot whose cells meet the box low..high.
  template <class Visit>
  void Query(const glm::vec3& low, const glm::vec3& high, Visit&& visit) {
    if (++query == 0) {
      for (Slot& slot : slots) slot.stamp = 0;
      query = 1;
    }
    const auto meet = [&](std::uint32_t index) {
      if (slots[index].stamp == query) return;
      slots[index].stamp = query;
      visit(index);
    };
    const std::int64_t x0 = CellOf(low.x, cell), x1 = CellOf(high.x, cell);
    const std::int64_t z0 = CellOf(low.z, cell), z1 = CellOf(high.z, cell);
    // A box over more cells than there are colliders (or buckets) is quicker to meet one by one.
    const auto cells = static_cast<std::size_t>((x1 - x0 + 1) * (z1 - z0 + 1));
    if (cells > std::min(buckets.size(), slots.size() - free_slots.size())) {
      for (std::uint32_t i = 0; i < slots.size(); ++i)
        if (slots[i].collider != nullptr && slots[i].shape.valid) meet(i);
      return;
    }
    for (std::int64_t x = x0; x <= x1; ++x)
      for (std::int64_t z = z0; z <= z1; ++z)
        for (std::uint32_t index : BucketOf(x, z)) meet(index);
    for (std::uint32_t index : oversized) meet(index);
  }
};

void Collider::OnEnable() { host().physics().Add(*this); }
void Collider::OnDisable() { host().physics().Remove(*this); }

Physics::Physics() : grid_(std::make_unique<Grid>()) {}
Physics::~Physics() = default;

void Physics::set_cell_size(float metres) {
  if (!(metres > 0 && std::isfinite(metres))) return;
  grid_->cell = metres;
  grid_->Refile();
}

void Physics::Add(Collider& collider) {
  Collider::Run& run = collider.run_;
  if (run.world_index >= 0) return;
  run.order = next_order_++;
  run.world_index = static_cast<int>(colliders_.size());
  colliders_.push_back(&collider);
  if (IsVolume(collider) && !run.listed_as_trigger) {
    run.listed_as_trigger = true;
    triggers_.push_back(&collider);
  }
}

void Physics::Remove(Collider& collider) {
  Collider::Run& run = collider.run_;
  if (run.world_index < 0) return;
  colliders_.erase(colliders_.begin() + run.world_index);
  for (std::size_t i = static_cast<std::size_t>(run.world_index); i < colliders_.size(); ++i)
    colliders_[i]->run_.world_index = static_cast<int>(i);
  run.world_index = -1;
  if (run.slot >= 0) grid_->Close(static_cast<std::uint32_t>(run.slot));
  run.slot = -1;
}

// A destroyed collider leaves every trigger now, and a destroyed trigger lets go of what it held.
void Physics::Forget(Collider& collider) {
  Remove(collider);
  Collider::Run& run = collider.run_;
  for (std::size_t e = delivering_; e < events_.size(); ++e)
    if (events_[e].trigger == &collider || events_[e].other == &collider)
      events_[e].trigger = nullptr;
  if (run.triggers_holding > 0) {
    for (std::size_t t = 0; t < triggers_.size(); ++t) {
      Collider* trigger = triggers_[t];
      auto& inside = trigger->run_.inside;
      const auto at = std::find(inside.begin(), inside.end(), &collider);
      if (at == inside.end()) continue;
      inside.erase(at);
      --run.triggers_holding;
      Deliver(Event{trigger, &collider, false});
    }
  }
  if (run.listed_as_trigger) {
    for (Collider* held : run.inside) --held->run_.triggers_holding;
    run.inside.clear();
    std::erase(triggers_, &collider);
    run.listed_as_trigger = false;
  }
}

void Physics::Deliver(const Event& event) {
  if (event.trigger == nullptr) return;
  SceneObject& object = event.trigger->object();
  if (object.destroyed()) return;
  object.ForEachComponent<TriggerListener>([&](TriggerListener& listener) {
    if (event.enter)
      listener.OnTriggerEnter(*event.other);
    else
      listener.OnTriggerExit(*event.other);
  });
}

void Physics::OnObjectDestroyed(const SceneObject& object) {
  for (const auto& component : object.components())
    if (Collider* collider = component->As<Collider>()) Forget(*collider);
}

void Physics::OnComponentDestroyed(const Component& component) {
  if (Collider* collider = const_cast<Component&>(component).As<Collider>()) Forget(*collider);
}

void Physics::Advance(const Time&) {
  // Colliders made triggers since they were enabled join the trigger volumes.
  for (Collider* collider : colliders_)
    if (IsVolume(*collider) && !collider->run_.listed_as_trigger) {
      collider->run_.listed_as_trigger = true;
      triggers_.push_back(collider);
    }
  // The grid serves the trigger volumes only (ray casts test every collider): without any, a frame
  // has nothing to find.
  if (triggers_.empty()) return;
  Grid& grid = *grid_;
  ++advance_;

  // Every collider where it is now; those that changed are filed again where their cells did.
  moved_.clear();
  for (Collider* collider : colliders_) {
    Collider::Run& run = collider->run_;
    const bool placed = run.slot >= 0;
    if (!placed) run.slot = static_cast<int>(grid.Open(*collider));
    const auto index = static_cast<std::uint32_t>(run.slot);
    Grid::Slot& slot = grid.slots[index];
    slot.volume = IsVolume(*collider);
    const bool new_volume = slot.volume && !run.live;
    if (placed && !new_volume && slot.placement.Matches(*collider)) continue;
    const WorldShape shape = ShapeOf(*collider);
    slot.placement.Take(*collider);
    if (placed && !new_volume && shape == slot.shape) continue;
    const bool same_cells = placed && SpanOf(shape, grid.cell) == slot.span;
    if (!same_cells) grid.Unfile(index);
    slot.shape = shape;
    if (!same_cells) grid.File(index);
    slot.moved = advance_;
    slot.rank = static_cast<std::uint32_t>(moved_.size());
    moved_.push_back(index);
  }
  if (grid.filed > grid.buckets.size() * 2) grid.Refile();

  // Each pair of a trigger volume and a collider near it where one of the two changed, tested once
  // from the side of the one that changed first. Pairs where neither changed keep their state.
  for (std::uint32_t rank = 0; rank < moved_.size(); ++rank) {
    const Grid::Slot& mover = grid.slots[moved_[rank]];
    if (!mover.shape.valid) continue;
    const bool mover_is_volume = mover.volume;
    grid.Query(mover.shape.low, mover.shape.high, [&](std::uint32_t index) {
      const Grid::Slot& other = grid.slots[index];
      if (other.shape.object == mover.shape.object || !other.shape.valid) return;
      if (other.moved == advance_ && other.rank < rank) return;  // tested from its side
      const bool other_is_volume = other.volume;
      if ((!mover_is_volume && !other_is_volume) || !BoxesMeet(mover.shape, other.shape)) return;
      if (mover_is_volume) {
        if (!SphereOverlaps(mover.shape.center, mover.shape.radius, other.shape)) return;
        mover.collider->run_.found.push_back(other.collider);
        // Two spheres that overlap do so both ways.
        if (other_is_volume) other.collider->run_.found.push_back(mover.collider);
      } else if (SphereOverlaps(other.shape.center, other.shape.radius, mover.shape)) {
        other.collider->run_.found.push_back(mover.collider);
      }
    });
  }

  events_.clear();
  delivering_ = 0;
  const auto by_order = [](const Collider* a, const Collider* b) {
    return a->run_.order < b->run_.order;
  };
  for (Collider* trigger : triggers_) {
    Collider::Run& run = trigger->run_;
    const bool live = run.world_index >= 0 && IsVolume(*trigger);
    const bool moved = live && grid.slots[static_cast<std::size_t>(run.slot)].moved == advance_;
    run.live = live;
    // Exits first, in the order the leavers entered; then enters, in the order they were enabled.
    std::vector<Collider*>& found = run.found;
    std::sort(found.begin(), found.end(), by_order);
    auto& inside = run.inside;
    std::size_t kept = 0;
    for (std::size_t i = 0; i < inside.size(); ++i) {
      Collider* held = inside[i];
      bool stays = live && held->run_.world_index >= 0;
      if (stays && (moved || grid.slots[static_cast<std::size_t>(held->run_.slot)].moved == advance_))
        stays = std::binary_search(found.begin(), found.end(), held, by_order);
      if (stays) {
        inside[kept++] = held;
      } else {
        --held->run_.triggers_holding;
        events_.push_back(Event{trigger, held, false});
      }
    }
    inside.resize(kept);
    for (Collider* other : found) {
      if (std::find(inside.begin(), inside.begin() + static_cast<std::ptrdiff_t>(kept), other) !=
          inside.begin() + static_cast<std::ptrdiff_t>(kept))
        continue;
      inside.push_back(other);
      ++other->run_.triggers_holding;
      events_.push_back(Event{trigger, other, true});
    }
    found.clear();
  }
  // Triggers switched off and emptied are dropped until they are enabled again.
  std::erase_if(triggers_, [](Collider* trigger) {
    Collider::Run& run = trigger->run_;
    if (run.live || !run.inside.empty()) return false;
    run.listed_as_trigger = false;
    return true;
  });
  for (delivering_ = 0; delivering_ < events_.size(); ++delivering_) Deliver(events_[delivering_]);
  events_.clear();
  delivering_ = 0;
}

std::optional<RaycastHit> Physics::Raycast(const Ray& ray, float max_distance, LayerMask mask,
                                           QueryTriggers triggers) const {
  const float length = glm::length(ray.direction);
  if (!(length > 0) || !(max_distance >= 0) || !Finite(ray.origin)) return std::nullopt;
  const glm::vec3 direction = ray.direction / length;
  std::optional<RaycastHit> nearest;
  for (Collider* collider : colliders_) {
    if ((LayerBit(collider->object().layer()) & mask) == 0) continue;
    if (collider->is_trigger && triggers == QueryTriggers::kIgnore) continue;
    const WorldShape shape = ShapeOf(*collider);
    if (!shape.valid) continue;
    glm::vec3 normal(0.0f);
    const float t = Enter(ray.origin, direction, shape, normal);
    if (t < 0 || t > max_distance || (nearest && t >= nearest->distance)) continue;
    nearest = RaycastHit{collider, &collider->object(), ray.origin + direction * t, normal, t};
  }
  return nearest;
}

}  // namespace engine
