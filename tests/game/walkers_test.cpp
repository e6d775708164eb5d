#include <gtest/gtest.h>

#include <cmath>
#include <glm/glm.hpp>
#include <set>
#include <string>
#include <vector>

#include "engine/animator.hpp"
#include "engine/nav_mesh_surface.hpp"
#include "engine/navigation.hpp"
#include "game/game.hpp"
#include "staff/nav_mesh_controller.hpp"
#include "support/fixtures.hpp"

namespace {

// Whether `p` stands inside the obstacle's box, seen from above.
bool InsideFromAbove(const engine::NavObstacle& box, const glm::vec3& p) {
  const float yaw = glm::radians(box.yaw);
  const float c = std::cos(yaw), s = std::sin(yaw);
  const float dx = p.x - box.center.x, dz = p.z - box.center.z;
  const float along_x = c * dx - s * dz, along_z = s * dx + c * dz;
  return std::abs(along_x) < box.size.x / 2 && std::abs(along_z) < box.size.z / 2;
}

// Given the office as it opens, with its walking characters, when half a minute passes at a
// coarse step, every character has walked somewhere, always on the mesh and never into a desk or
// a plant, and has reached points of interest its sensor heard of through its trigger volume.
TEST(OfficeWalkers, EveryCharacterWalksTheMeshAroundTheFurniture) {
  testing_support::TempDir folder;
  game::GameOptions options;
  options.data_folder = folder.path();
  game::Game game(options);
  engine::SceneObject* walkers = game.scene().office->FindChild("Walkers");
  ASSERT_NE(walkers, nullptr);
  EXPECT_TRUE(walkers->active_in_hierarchy());
  // The standing placeholders of the first offices are switched off.
  if (const engine::SceneObject* placeholders = game.scene().office->FindChild("Staff")) {
    EXPECT_FALSE(placeholders->active_in_hierarchy());
  }
  std::vector<engine::SceneObject*> staff;
  for (const auto& child : walkers->children())
    if (child->GetComponent<engine::NavMeshAgent>() != nullptr) staff.push_back(child.get());
  ASSERT_GE(staff.size(), 2u);
  game.Step();
  engine::Navigation& navigation = game.host().navigation();
  ASSERT_TRUE(navigation.has_mesh());
  const auto* surface = game.host().FindObjectOfType<engine::NavMeshSurface>();
  ASSERT_NE(surface, nullptr);
  const std::vector<engine::NavObstacle>& furniture = surface->built().obstacles;
  EXPECT_GE(furniture.size(), game.scene().desks.size());

  std::vector<glm::vec3> start;
  for (const engine::SceneObject* character : staff) start.push_back(character->position());
  std::vector<float> farthest(staff.size(), 0.0f);
  std::vector<bool> walked(staff.size(), false);
  // Points each character stood on while its sensor counted them (only the physics step tells the
  // sensor what is in reach).
  std::vector<std::set<const engine::SceneObject*>> reached(staff.size());
  constexpr float kStep = 1.0f / 20.0f;
  constexpr float kReachedPoint = 0.5f;  // the arrival and stopping distances, with room
  for (int frame = 0; frame < 600; ++frame) {
    game.Step(kStep);
    for (std::size_t i = 0; i < staff.size(); ++i) {
      const engine::SceneObject& character = *staff[i];
      const glm::vec3 at = character.position();
      SCOPED_TRACE(character.name() + " at frame " + std::to_string(frame));
      const std::optional<glm::vec3> on_mesh = navigation.SamplePosition(at);
      ASSERT_TRUE(on_mesh.has_value());
      ASSERT_LT(glm::length(glm::vec2(on_mesh->x - at.x, on_mesh->z - at.z)), 0.05f);
      for (const engine::NavObstacle& box : furniture) ASSERT_FALSE(InsideFromAbove(box, at));
      farthest[i] = std::max(farthest[i], glm::length(at - start[i]));
      if (const auto* animator = character.GetComponent<engine::Animator>())
        walked[i] = walked[i] || animator->pose() == engine::Pose::kWalking;
      if (const auto* sensor = character.GetComponent<FSM::PointSensor>())
        for (const engine::SceneObject* point : sensor->game_objects)
          if (glm::length(point->position() - at) < kReachedPoint) reached[i].insert(point);
    }
  }
  for (std::size_t i = 0; i < staff.size(); ++i) {
    SCOPED_TRACE(staff[i]->name());
    EXPECT_GT(farthest[i], 1.5f);
    EXPECT_TRUE(walked[i]);
    EXPECT_GE(reached[i].size(), 2u);
  }
}

}  // namespace
