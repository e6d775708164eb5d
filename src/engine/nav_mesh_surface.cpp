#include "engine/nav_mesh_surface.hpp"

#include <cmath>
#include <glm/gtc/quaternion.hpp>

#include "engine/host.hpp"

namespace engine {
namespace {

void Gather(const SceneObject& object, std::vector<NavObstacle>& obstacles) {
  if (!object.active_in_hierarchy()) return;
  for (const NavMeshObstacle* obstacle : object.GetComponents<NavMeshObstacle>())
    if (obstacle->is_active_and_enabled()) obstacles.push_back(obstacle->WorldBox());
  for (const auto& child : object.children()) Gather(*child, obstacles);
}

}  // namespace

NavObstacle NavMeshObstacle::WorldBox() const {
  const SceneObject& owner = object();
  const glm::mat4 world = owner.WorldMatrix();
  const glm::vec3 forward = glm::mat3(world) * glm::vec3(0, 0, 1);
  NavObstacle box;
  box.center = glm::vec3(world * glm::vec4(center, 1.0f));
  box.size = glm::abs(owner.lossy_scale()) * size;
  box.yaw = glm::degrees(std::atan2(forward.x, forward.z));
  return box;
}

bool NavMeshSurface::Rebuild() {
  built_ = settings;
  for (const auto& scene : host().scenes())
    for (const auto& root : scene->roots()) Gather(*root, built_.obstacles);
  return host().navigation().Build(built_);
}

}  // namespace engine
