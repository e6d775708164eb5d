/*
 * Collects the floors and obstacles placed in the host's scenes, converts each to world space
 * through its object's matrix, and passes them to the navigation builder in one settings object.
 */
#include "engine/nav_mesh_surface.hpp"

#include <cmath>
#include <glm/gtc/quaternion.hpp>

#include "engine/host.hpp"

namespace engine {
namespace {

void Gather(const SceneObject& object, NavMeshSettings& settings) {
  // Returning here skips the whole subtree, not only this object's components.
  if (!object.active_in_hierarchy()) return;
  for (const NavMeshFloor* floor : object.GetComponents<NavMeshFloor>())
    if (floor->is_active_and_enabled()) settings.floors.push_back(floor->WorldFloor());
  for (const NavMeshObstacle* obstacle : object.GetComponents<NavMeshObstacle>())
    if (obstacle->is_active_and_enabled()) settings.obstacles.push_back(obstacle->WorldBox());
  for (const auto& child : object.children()) Gather(*child, settings);
}

}  // namespace

NavObstacle NavMeshObstacle::WorldBox() const {
  const SceneObject& owner = object();
  const glm::mat4 world = owner.WorldMatrix();
  const glm::vec3 forward = glm::mat3(world) * glm::vec3(0, 0, 1);
  NavObstacle box;
  box.center = glm::vec3(world * glm::vec4(center, 1.0f));
  // A mirrored object has negative scale; without abs the builder would skip the box for its
  // negative size.
  box.size = glm::abs(owner.lossy_scale()) * size;
  // Forward (1, 0, 0) gives 90 degrees; any tilt is dropped.
  box.yaw = glm::degrees(std::atan2(forward.x, forward.z));
  return box;
}

NavFloor NavMeshFloor::WorldFloor() const {
  const glm::mat4 world = object().WorldMatrix();
  const glm::vec3 middle(world * glm::vec4(center, 1.0f));
  // The world-space offsets of the rectangle's half sides; their absolute sums bound it.
  const glm::vec3 across = glm::mat3(world) * glm::vec3(size.x * 0.5f, 0.0f, 0.0f);
  const glm::vec3 along = glm::mat3(world) * glm::vec3(0.0f, 0.0f, size.y * 0.5f);
  NavFloor floor;
  floor.center = middle;
  // A 4 by 2 floor turned 45 degrees becomes about 4.24 by 4.24.
  floor.size = {2.0f * (std::abs(across.x) + std::abs(along.x)),
                2.0f * (std::abs(across.z) + std::abs(along.z))};
  return floor;
}

bool NavMeshSurface::Rebuild() {
  // Starting from a fresh copy keeps repeated rebuilds from piling up gathered entries.
  built_ = settings;
  for (const auto& scene : host().scenes())
    for (const auto& root : scene->roots()) Gather(*root, built_);
  // On false the host keeps its earlier mesh, while built_ already holds the new input.
  return host().navigation().Build(built_);
}

}  // namespace engine
