/*
 * Checks the camera's conventions: which way pitch and yaw turn the view, and that the view and
 * projection matrices keep right, up and depth the expected way round. Vectors are compared with a
 * small tolerance because the angles go through trigonometry.
 */
#include "engine/render.hpp"

#include <gtest/gtest.h>

#include "support/fixtures.hpp"

namespace {

class CameraTest : public testing_support::HostTest {};

void ExpectNear(glm::vec3 actual, glm::vec3 expected) {
  EXPECT_NEAR(actual.x, expected.x, 1e-5f);
  EXPECT_NEAR(actual.y, expected.y, 1e-5f);
  EXPECT_NEAR(actual.z, expected.z, 1e-5f);
}

TEST_F(CameraTest, PitchAndYawAimTheCamera) {
  auto& camera = host().CreateObject("Camera").AddComponent<engine::Camera>();
  struct Case {
    float pitch, yaw;
    glm::vec3 forward;
  };
  const float s = std::sqrt(0.5f);
  // At zero the camera looks along +z; positive pitch tips it down and positive yaw turns it
  // towards +x. Pitch 45 gives (0, -s, s), and yaw -90 then swings the z part to -x.
  for (const Case& c : {Case{0, 0, {0, 0, 1}}, Case{0, 90, {1, 0, 0}}, Case{90, 0, {0, -1, 0}},
                        Case{45, 0, {0, -s, s}}, Case{45, -90, {-s, -s, 0}}}) {
    camera.pitch = c.pitch;
    camera.yaw = c.yaw;
    ExpectNear(camera.Forward(), c.forward);
  }
  camera.use_object_rotation = true;
  // Pitch 45 and yaw -90 are still set from the last case, so +x can only come from the object's
  // rotation.
  camera.object().set_rotation(glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 1, 0)));
  ExpectNear(camera.Forward(), {1, 0, 0});
}

TEST_F(CameraTest, ProjectsRightAndUpOntoTheScreenLikeTheWorld) {
  auto& object = host().CreateObject("Camera");
  object.set_position({0, 0, -10});
  auto& camera = object.AddComponent<engine::Camera>();
  const glm::mat4 clip = camera.ProjectionMatrix(540.0f / 960.0f) * camera.ViewMatrix();
  const auto ndc = [&](glm::vec3 p) {
    const glm::vec4 v = clip * glm::vec4(p, 1);
    return glm::vec3(v) / v.w;
  };
  EXPECT_NEAR(ndc({0, 0, 0}).x, 0, 1e-5f);
  EXPECT_GT(ndc({1, 0, 0}).x, 0);                 // world +x shows on the right
  EXPECT_GT(ndc({0, 1, 0}).y, 0);                 // world +y shows at the top
  EXPECT_LT(ndc({0, 0, 0}).z, ndc({0, 0, 5}).z);  // farther is deeper
}

}  // namespace
