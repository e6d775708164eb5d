#include "engine/camera_rays.hpp"

#include <gtest/gtest.h>

#include "support/fixtures.hpp"

namespace {

using testing_support::HostTest;

constexpr glm::vec2 kScreen{300.0f, 600.0f};

void ExpectNear(glm::vec3 got, glm::vec3 want) {
  EXPECT_NEAR(glm::distance(got, want), 0.0f, 1e-4f) << got.x << ", " << got.y << ", " << got.z;
}

class CameraRays : public HostTest {
 protected:
  CameraRays() {
    engine::SceneObject& object = host().CreateObject("Camera");
    object.set_position({1, 5, -2});
    camera_ = &object.AddComponent<engine::Camera>();
    camera_->field_of_view = 90.0f;  // at depth d the view reaches d up and down
  }
  engine::Camera* camera_ = nullptr;
};

TEST_F(CameraRays, TheScreenMapsOntoTheViewAtEachDepth) {
  // Level camera looking along +z: the centre is straight ahead, the top edge one unit up per
  // unit of depth, the right edge half that (the screen is twice as tall as wide).
  ExpectNear(engine::ScreenToWorldPoint(*camera_, {150, 300}, 10, kScreen), {1, 5, 8});
  ExpectNear(engine::ScreenToWorldPoint(*camera_, {150, 0}, 10, kScreen), {1, 15, 8});
  ExpectNear(engine::ScreenToWorldPoint(*camera_, {300, 600}, 2, kScreen), {2, 3, 0});
  const engine::Ray ray = engine::ScreenPointToRay(*camera_, {300, 300}, kScreen);
  ExpectNear(ray.origin, {1, 5, -2});
  ExpectNear(ray.direction, glm::normalize(glm::vec3(0.5f, 0, 1)));
}

TEST_F(CameraRays, WorldToScreenUndoesScreenToWorldForATurnedCamera) {
  camera_->pitch = 35;
  camera_->yaw = -120;
  for (const glm::vec2 point : {glm::vec2(0, 0), glm::vec2(17, 420), glm::vec2(300, 600)}) {
    const glm::vec3 world = engine::ScreenToWorldPoint(*camera_, point, 7.5f, kScreen);
    const glm::vec3 back = engine::WorldToScreenPoint(*camera_, world, kScreen);
    EXPECT_NEAR(back.x, point.x, 1e-2f);
    EXPECT_NEAR(back.y, point.y, 1e-2f);
    EXPECT_NEAR(back.z, 7.5f, 1e-4f);
  }
}

TEST_F(CameraRays, ATapRayFindsTheColliderDrawnUnderThePoint) {
  camera_->pitch = 90;  // looking down from (1, 5, -2)
  engine::SceneObject& box = host().CreateObject("Box");
  box.set_position({3, 0, -2});
  box.AddComponent<engine::BoxCollider>();
  StepFrames(1);
  const glm::vec2 at = glm::vec2(engine::WorldToScreenPoint(*camera_, box.position(), kScreen));
  EXPECT_GT(at.x, 150.0f);  // +x shows on the right
  const auto hit = host().physics().Raycast(engine::ScreenPointToRay(*camera_, at, kScreen), 50);
  ASSERT_TRUE(hit.has_value());
  EXPECT_EQ(hit->object, &box);
}

}  // namespace
