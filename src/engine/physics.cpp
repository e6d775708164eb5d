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
};

bool Finite(const glm::vec3& v) {
  return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

WorldShape ShapeOf(const Collider& collider) {
  WorldShape s;
  const SceneObject& object = collider.object();
  s.object = &object;
  const glm::vec3 scale = glm::abs(object.lossy_scale());
  s.rotation = object.rotation();
  s.center = glm::vec3(object.WorldMatrix() * glm::vec4(collider.center, 1.0f));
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

}  // namespace

// The broad phase: square cells over the floor plan (x and z), hashed into buckets that are filled
// afresh each frame by counting, so that a frame allocates nothing once warmed up.
struct Physics::Grid {
  float cell = 2.0f;
  std::vector<WorldShape> shapes;  // per enabled collider, by its world index
  std::vector<std::pair<std::uint32_t, std::uint32_t>> pending;  // (bucket, collider)
  std::vector<std::uint32_t> starts;                             // of each bucket, then the end
  std::vector<std::uint32_t> cursor;                             // while filling
  std::vector<std::uint32_t> entries;
  std::vector<std::uint32_t> oversized;
  std::vector<std::uint32_t> stamps;  // per collider: the last query that met it
  std::uint32_t mask = 0;
  std::uint32_t query = 0;

  void Build(const std::vector<Collider*>& colliders) {
    shapes.resize(colliders.size());
    stamps.assign(colliders.size(), 0);
    query = 0;
    pending.clear();
    oversized.clear();
    for (std::size_t i = 0; i < colliders.size(); ++i) {
      shapes[i] = ShapeOf(*colliders[i]);
      const WorldShape& s = shapes[i];
      if (!s.valid) continue;
      const std::int64_t x0 = CellOf(s.low.x, cell), x1 = CellOf(s.high.x, cell);
      const std::int64_t z0 = CellOf(s.low.z, cell), z1 = CellOf(s.high.z, cell);
      if ((x1 - x0 + 1) * (z1 - z0 + 1) > kMaxCellsPerCollider) {
        oversized.push_back(static_cast<std::uint32_t>(i));
        continue;
      }
      for (std::int64_t x = x0; x <= x1; ++x)
        for (std::int64_t z = z0; z <= z1; ++z)
          pending.emplace_back(HashCell(x, z), static_cast<std::uint32_t>(i));
    }
    std::uint32_t buckets = 16;
    while (buckets < pending.size() * 2) buckets *= 2;
    mask = buckets - 1;
    starts.assign(buckets + 1, 0);
    for (auto& [bucket, index] : pending) ++starts[(bucket &= mask) + 1];
    for (std::uint32_t b = 0; b < buckets; ++b) starts[b + 1] += starts[b];
    cursor.assign(starts.begin(), starts.end() - 1);
    entries.resize(pending.size());
    for (const auto& [bucket, index] : pending) entries[cursor[bucket]++] = index;
  }

  // Calls visit(index) once for each collider whose cells meet the box low..high.
  template <class Visit>
  void Query(const glm::vec3& low, const glm::vec3& high, Visit&& visit) {
    if (++query == 0) {
      std::fill(stamps.begin(), stamps.end(), 0);
      query = 1;
    }
    const auto meet = [&](std::uint32_t index) {
      if (stamps[index] == query) return;
      stamps[index] = query;
      visit(index);
    };
    const std::int64_t x0 = CellOf(low.x, cell), x1 = CellOf(high.x, cell);
    const std::int64_t z0 = CellOf(low.z, cell), z1 = CellOf(high.z, cell);
    if ((x1 - x0 + 1) * (z1 - z0 + 1) > static_cast<std::int64_t>(mask) + 1) {
      for (std::uint32_t i = 0; i < shapes.size(); ++i)
        if (shapes[i].valid) meet(i);
      return;
    }
    for (std::int64_t x = x0; x <= x1; ++x)
      for (std::int64_t z = z0; z <= z1; ++z) {
        const std::uint32_t bucket = HashCell(x, z) & mask;
        for (std::uint32_t e = starts[bucket]; e < starts[bucket + 1]; ++e) meet(entries[e]);
      }
    for (std::uint32_t index : oversized) meet(index);
  }
};

void Collider::OnEnable() { host().physics().Add(*this); }
void Collider::OnDisable() { host().physics().Remove(*this); }

Physics::Physics() : grid_(std::make_unique<Grid>()) {}
Physics::~Physics() = default;

void Physics::set_cell_size(float metres) {
  if (metres > 0 && std::isfinite(metres)) grid_->cell = metres;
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
  grid.Build(colliders_);
  events_.clear();
  delivering_ = 0;
  std::vector<Collider*>& overlapping = overlapping_;
  for (Collider* trigger : triggers_) {
    Collider::Run& run = trigger->run_;
    overlapping.clear();
    if (run.world_index >= 0 && IsVolume(*trigger)) {
      const WorldShape& volume = grid.shapes[static_cast<std::size_t>(run.world_index)];
      if (volume.valid)
        grid.Query(volume.low, volume.high, [&](std::uint32_t index) {
          const WorldShape& other = grid.shapes[index];
          if (other.object == volume.object || !other.valid) return;
          if (other.low.x > volume.high.x || other.high.x < volume.low.x ||
              other.low.z > volume.high.z || other.high.z < volume.low.z ||
              other.low.y > volume.high.y || other.high.y < volume.low.y)
            return;
          if (SphereOverlaps(volume.center, volume.radius, other))
            overlapping.push_back(colliders_[index]);
        });
    }
    // Exits first, in the order the leavers entered; then enters, in the order they were enabled.
    std::sort(overlapping.begin(), overlapping.end(),
              [](const Collider* a, const Collider* b) { return a->run_.order < b->run_.order; });
    auto& inside = run.inside;
    std::size_t kept = 0;
    for (std::size_t i = 0; i < inside.size(); ++i) {
      Collider* held = inside[i];
      if (std::binary_search(overlapping.begin(), overlapping.end(), held,
                             [](const Collider* a, const Collider* b) {
                               return a->run_.order < b->run_.order;
                             }) &&
          held->run_.world_index >= 0) {
        inside[kept++] = held;
      } else {
        --held->run_.triggers_holding;
        events_.push_back(Event{trigger, held, false});
      }
    }
    inside.resize(kept);
    for (Collider* other : overlapping) {
      if (std::find(inside.begin(), inside.begin() + static_cast<std::ptrdiff_t>(kept), other) !=
          inside.begin() + static_cast<std::ptrdiff_t>(kept))
        continue;
      inside.push_back(other);
      ++other->run_.triggers_holding;
      events_.push_back(Event{trigger, other, true});
    }
  }
  // Triggers switched off and emptied are dropped until they are enabled again.
  std::erase_if(triggers_, [](Collider* trigger) {
    Collider::Run& run = trigger->run_;
    if ((run.world_index >= 0 && IsVolume(*trigger)) || !run.inside.empty()) return false;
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
