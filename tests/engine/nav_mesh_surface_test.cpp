// The navigation mesh as scene content: the floor's surface builds the mesh at start from the
// obstacle boxes of the scene's furniture, placed, turned and scaled by their objects, and from
// the floors of the rooms that are shown.
#include "engine/nav_mesh_surface.hpp"

#include <gtest/gtest.h>

#include <glm/gtc/quaternion.hpp>

#include "support/fixtures.hpp"

namespace {

class NavMeshSurfaceTest : public testing_support::HostTest {};

TEST_F(NavMeshSurfaceTest, StartBuildsTheMeshAroundTheTurnedAndScaledFurniture) {
  engine::SceneObject& floor = host().CreateObject("Floor");
  auto& surface = floor.AddComponent<engine::NavMeshSurface>();
  surface.settings.floors = {{glm::vec3(0.0f), glm::vec2(10.0f, 10.0f)}};
  // A desk in a group turned a quarter about the up axis and doubled in size: its box, 1 × 2 in
  // its own space and half a metre along its own x, becomes 2 × 4 at (1, 0.5, 1), turned 90°.
  engine::SceneObject& group = host().CreateObject("Desks");
  group.set_position({1.0f, 0.0f, 2.0f});
  group.set_rotation(glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 1, 0)));
  group.set_local_scale(glm::vec3(2.0f));
  engine::SceneObject& desk = group.CreateChild("Desk");
  auto& obstacle = desk.AddComponent<engine::NavMeshObstacle>();
  obstacle.center = {0.5f, 0.25f, 0.0f};
  obstacle.size = {1.0f, 0.5f, 2.0f};
  // A switched-off obstacle is left out.
  host().CreateObject("Gone").AddComponent<engine::NavMeshObstacle>().SetEnabled(false);
  EXPECT_FALSE(host().navigation().has_mesh());

  StepFrames(1);
  ASSERT_TRUE(host().navigation().has_mesh());
  ASSERT_EQ(surface.built().obstacles.size(), 1u);
  const engine::NavObstacle& box = surface.built().obstacles.front();
  EXPECT_NEAR(glm::distance(box.center, glm::vec3(1.0f, 0.5f, 1.0f)), 0.0f, 1e-4f);
  EXPECT_NEAR(glm::distance(box.size, glm::vec3(2.0f, 1.0f, 4.0f)), 0.0f, 1e-4f);
  EXPECT_NEAR(box.yaw, 90.0f, 1e-3f);
  // Turned, the box is 4 m along x and 2 m along z: its middle and its x ends are off the mesh,
  // beyond its z ends the floor is walkable.
  for (const glm::vec3 inside : {glm::vec3(1, 0, 1), glm::vec3(-0.7f, 0, 1), glm::vec3(2.7f, 0, 1)}) {
    const auto nearest = host().navigation().SamplePosition(inside);
    ASSERT_TRUE(nearest.has_value());
    EXPECT_GT(glm::distance(*nearest, inside), 0.5f) << inside.x;
  }
  const auto beside = host().navigation().SamplePosition({1.0f, 0.0f, 2.6f});
  ASSERT_TRUE(beside.has_value());
  EXPECT_LT(glm::distance(glm::vec2(beside->x, beside->z), glm::vec2(1.0f, 2.6f)), 0.05f);
}

// Two rooms, one hidden (like the office's layouts): only the shown room's floor is walkable,
// until the hidden one is shown and the mesh rebuilt. A floor is placed, scaled and turned by its
// object.
TEST_F(NavMeshSurfaceTest, OnlyTheFloorsOfShownRoomsAreWalkable) {
  auto& surface = host().CreateObject("Navigation").AddComponent<engine::NavMeshSurface>();
  engine::SceneObject& small = host().CreateObject("Small Room");
  small.set_local_scale({4.0f, 1.0f, 4.0f});
  small.AddComponent<engine::NavMeshFloor>();  // 1 × 1 in its own space: 4 × 4
  engine::SceneObject& big = host().CreateObject("Big Room");
  big.set_position({10.0f, 0.0f, 0.0f});
  big.set_rotation(glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 1, 0)));
  big.SetActive(false);
  auto& big_floor = big.AddComponent<engine::NavMeshFloor>();
  big_floor.size = {2.0f, 6.0f};  // turned a quarter: 6 along x, 2 along z

  const auto walkable = [this](const glm::vec3& at) {
    const auto nearest = host().navigation().SamplePosition(at);
    return nearest.has_value() && glm::distance(*nearest, at) < 0.05f;
  };
  StepFrames(1);
  ASSERT_TRUE(host().navigation().has_mesh());
  EXPECT_EQ(surface.built().floors.size(), 1u);
  EXPECT_TRUE(walkable({1.0f, 0.0f, 1.0f}));
  EXPECT_FALSE(walkable({10.0f, 0.0f, 0.0f}));

  small.SetActive(false);
  big.SetActive(true);
  ASSERT_TRUE(surface.Rebuild());
  ASSERT_EQ(surface.built().floors.size(), 1u);
  const engine::NavFloor& floor = surface.built().floors.front();
  EXPECT_NEAR(glm::distance(floor.center, glm::vec3(10.0f, 0.0f, 0.0f)), 0.0f, 1e-4f);
  EXPECT_NEAR(glm::distance(floor.size, glm::vec2(6.0f, 2.0f)), 0.0f, 1e-4f);
  EXPECT_TRUE(walkable({12.5f, 0.0f, 0.0f}));
  EXPECT_FALSE(walkable({10.0f, 0.0f, 2.5f}));
  EXPECT_FALSE(walkable({1.0f, 0.0f, 1.0f}));
  // A switched-off floor is left out too.
  big_floor.SetEnabled(false);
  EXPECT_FALSE(surface.Rebuild());
}

}  // namespace
