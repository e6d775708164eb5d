/*
 * Tests camera panning and zooming, first by calling PanZoom directly and then through the input
 * channels. Panning moves the pivot in x and z, while zooming changes the camera's local height
 * and derives its pitch from that height. Both are held within limits, which are set directly or
 * worked out from a list of target objects. The tests that call the component directly step no
 * frame, except for the one about its start.
 */
#include "input/pan_zoom.hpp"

#include <gtest/gtest.h>

#include <string>

#include "engine/render.hpp"
#include "input_fixtures.hpp"
#include "support/fixtures.hpp"

namespace input_test {
namespace {

// A camera on a pivot ("Camera Axis") at the origin, 6 units up, with pan limits of ±5.
class PanZoomTest : public testing_support::HostTest {
 protected:
  PanZoomTest() {
    host().input().SetScreenSize({200, 200});
    pivot_ = &host().CreateObject("Camera Axis");
    engine::SceneObject& camera = pivot_->CreateChild("Main Camera");
    camera.set_local_position({0, 6, 0});
    camera_ = &camera.AddComponent<engine::Camera>();
    pan_zoom_ = &camera.AddComponent<PanZoom>();
    pan_zoom_->_camera_axis_transform = pivot_;
    // Heights 2 to 10 map onto tilts of 40 to 80 degrees, so one unit of height is 5 degrees.
    pan_zoom_->zoomOutMin = 2;
    pan_zoom_->zoomOutMax = 10;
    pan_zoom_->_zoom_out_rotation_max = 10;
    pan_zoom_->_min_x_rotation = 40;
    pan_zoom_->_max_x_rotation = 80;
    // The first pair limits x and the second z, although the fields for z are named _camera_min_y
    // and _camera_max_y.
    pan_zoom_->UpdateBounds({{-5, 5}, {-5, 5}});
  }

  glm::vec3 CameraLocal() const { return camera_->object().local_position(); }

  engine::SceneObject* pivot_ = nullptr;
  engine::Camera* camera_ = nullptr;
  PanZoom* pan_zoom_ = nullptr;
};

// One zoom from height 6. A positive step lowers the camera, rotation_max is the height at which
// the tilt reaches its greatest value, and height and pitch are the expected results.
struct ZoomCase {
  const char* story;
  float rotation_max;
  float step;
  float height;
  float pitch;
};

void PrintTo(const ZoomCase& c, std::ostream* out) { *out << c.story; }

class Zooms : public PanZoomTest, public ::testing::WithParamInterface<ZoomCase> {};

TEST_P(Zooms, HeightStaysWithinItsLimitsAndTheTiltFollowsIt) {
  const ZoomCase& c = GetParam();
  pan_zoom_->_zoom_out_rotation_max = c.rotation_max;
  // The yaw is taken from here, but the pitch comes from the height and not from this x of 0.
  pan_zoom_->_default_rotation = {0, 30, 0};
  camera_->object().set_local_position({7, 6, -1});  // x beyond the limits
  pan_zoom_->Zoom(c.step);
  EXPECT_FLOAT_EQ(CameraLocal().y, c.height) << c.story;
  EXPECT_NEAR(camera_->pitch, c.pitch, 1e-4f) << c.story;
  EXPECT_FLOAT_EQ(camera_->yaw, 30.0f);
  EXPECT_FLOAT_EQ(CameraLocal().x, 5.0f);  // kept within the pan limits
  EXPECT_FLOAT_EQ(CameraLocal().z, -1.0f);
  // The object's rotation says the same as the camera's angles.
  camera_->use_object_rotation = true;
  const glm::vec3 by_object = camera_->Forward();
  camera_->use_object_rotation = false;
  EXPECT_NEAR(glm::distance(by_object, camera_->Forward()), 0.0f, 1e-5f) << c.story;
}

// Pitch is 40 + 40 * (height - 2) / (rotation_max - 2), with the fraction capped at 1. The first
// case goes from 6 to 5, giving 3/8 and 55 degrees; the fourth reaches 7 with rotation_max 4,
// giving 2.5, capped to 80 degrees. In the last the divisor would be 0, and the greatest tilt is
// expected.
INSTANTIATE_TEST_SUITE_P(
    PanZoom, Zooms,
    ::testing::Values(ZoomCase{"a step in lowers the camera and tilts it up", 10, 1, 5, 55},
                      ZoomCase{"a step past the lowest height stops there", 10, 10, 2, 40},
                      ZoomCase{"a step past the highest height stops there", 10, -10, 10, 80},
                      ZoomCase{"above the tilt's height the pitch is at its most", 4, -1, 7, 80},
                      ZoomCase{"tilt height at the lowest height: no division by zero", 2, 1, 5,
                               80}));

TEST_F(PanZoomTest, AChannelZoomOfZeroOrOfAnotherKindDoesNothing) {
  // Lies outside the 40 to 80 range, so a zoom that ran would overwrite it and be noticed.
  camera_->pitch = 12;
  pan_zoom_->Zoom(engine::Box::Of(0.0f));
  pan_zoom_->Zoom(engine::Box::Of(std::string("1")));
  pan_zoom_->Zoom(engine::Box{});
  EXPECT_FLOAT_EQ(camera_->pitch, 12.0f);
  pan_zoom_->Zoom(engine::Box::Of(1.0f));
  EXPECT_FLOAT_EQ(CameraLocal().y, 5.0f);
}

TEST_F(PanZoomTest, PanningMovesThePivotFromItsOriginWithinTheLimits) {
  pivot_->set_position({1, 0.5f, 1});
  // Offsets are added to the place saved here: (1, 1) plus (2, -1) gives (3, 0) in x and z.
  pan_zoom_->SaveCameraPosition();
  pan_zoom_->UpdateCameraAxisPosition(engine::Box::Of(glm::vec3(2, 3, -1)));
  EXPECT_EQ(pivot_->position(), glm::vec3(3, 0.5f, 0));  // the direction's y is ignored
  pan_zoom_->UpdateCameraAxisPosition(glm::vec3(10, 0, -10));
  EXPECT_EQ(pivot_->position(), glm::vec3(5, 0.5f, -5));
  pan_zoom_->UpdateCameraAxisPosition(engine::Box::Of(1.0f));  // not a direction
  EXPECT_EQ(pivot_->position(), glm::vec3(5, 0.5f, -5));

  // The two values become local x and z: 9 stops at 5, and the height drops from 6 to 0.
  pan_zoom_->UpdateCameraPosition(engine::Box::Of(glm::vec2(9, -2)));
  EXPECT_EQ(CameraLocal(), glm::vec3(5, 0, -2));
}

TEST_F(PanZoomTest, StartTakesTheDefaultHeightAndPosition) {
  pan_zoom_->_default_position = {8, 4, -2};
  // Start runs in this frame. Height 4 is a quarter of the way from 2 to 10, hence a pitch of 50.
  StepFrames(1);
  EXPECT_FLOAT_EQ(CameraLocal().y, 4.0f);
  EXPECT_NEAR(camera_->pitch, 40 + 40 * 0.25f, 1e-4f);
  EXPECT_EQ(pivot_->position(), glm::vec3(5, 0, -2));  // x stops at the limit
}

TEST_F(PanZoomTest, BoundsFromTargetsSetTheLimitsAndSwapWhenNarrowerThanTheView) {
  // A floor 20 × 10 (a shape) and a plant outside it (a point), seen with an orthographic size
  // of 2 on a square screen.
  camera_->orthographic_size = 2;
  pan_zoom_->_padding = 1;
  engine::SceneObject& floor = host().CreateObject("Floor");
  floor.set_local_scale({20, 1, 10});
  floor.AddComponent<engine::Shape>().kind = engine::ShapeKind::kPlane;
  engine::SceneObject& plant = host().CreateObject("Plant");
  plant.set_position({12, 0, 0});
  // The null entry must be skipped without changing the bounds.
  const std::vector<engine::SceneObject*> targets{&floor, &plant, nullptr};
  pan_zoom_->SetPanBounds(engine::Box::Of(targets));
  // The targets span -10 to 12 in x and -5 to 5 in z. Padding of 1 widens that to -11 to 13 and 6
  // down to -6, because y holds the greatest z and the height is negative.
  EXPECT_FLOAT_EQ(pan_zoom_->_bounds.x, -11);
  EXPECT_FLOAT_EQ(pan_zoom_->_bounds.y, 6);
  EXPECT_FLOAT_EQ(pan_zoom_->_bounds.width, 24);
  EXPECT_FLOAT_EQ(pan_zoom_->_bounds.height, -12);
  EXPECT_FLOAT_EQ(pan_zoom_->_camera_max_x, 5);  // the limits wait for the zoom maximum

  pan_zoom_->SetZoomMaximum(engine::Box::Of(12.0f));
  EXPECT_FLOAT_EQ(pan_zoom_->zoomOutMax, 12);
  // The limits are the bounds drawn in by half the view, 2 on each side: -11 + 2 = -9 and 13 - 2 =
  // 11 in x, -4 and 4 in z.
  EXPECT_FLOAT_EQ(pan_zoom_->_camera_min_x, 2 - 12 + 1);
  EXPECT_FLOAT_EQ(pan_zoom_->_camera_max_x, 12 - 2 + 1);
  EXPECT_FLOAT_EQ(pan_zoom_->_camera_min_y, -4);
  EXPECT_FLOAT_EQ(pan_zoom_->_camera_max_y, 4);

  // Two points 2 apart along z, a view 4 deep: those limits swap instead of leaving no room.
  engine::SceneObject& other = host().CreateObject("Other");
  other.set_position({2, 0, 2});
  pan_zoom_->_padding = 0;
  pan_zoom_->SetPanBounds(engine::Box::Of(std::vector<engine::SceneObject*>{&plant, &other}));
  // In x the points span 2 to 12, giving 4 to 10. In z they span 0 to 2, giving 0 + 2 = 2 and 2 -
  // 2 = 0, which are exchanged.
  pan_zoom_->UpdateClampLimits();
  EXPECT_LE(pan_zoom_->_camera_min_x, pan_zoom_->_camera_max_x);
  EXPECT_LE(pan_zoom_->_camera_min_y, pan_zoom_->_camera_max_y);
  EXPECT_FLOAT_EQ(pan_zoom_->_camera_min_x, 2 - 5 + 7);
  EXPECT_FLOAT_EQ(pan_zoom_->_camera_max_x, 5 - 2 + 7);
  EXPECT_FLOAT_EQ(pan_zoom_->_camera_min_y, 0);
  EXPECT_FLOAT_EQ(pan_zoom_->_camera_max_y, 2);

  // Nothing to bound, or no list: the bounds stay.
  const PanZoom::Bounds before = pan_zoom_->_bounds;
  pan_zoom_->SetPanBounds(engine::Box::Of(std::vector<engine::SceneObject*>{}));
  pan_zoom_->SetPanBounds(engine::Box::Of(3.0f));
  EXPECT_FLOAT_EQ(pan_zoom_->_bounds.width, before.width);
  EXPECT_FLOAT_EQ(pan_zoom_->_bounds.x, before.x);
}

TEST_F(PanZoomTest, UpdateBoundsNeedsTwoValuesOnEachAxis) {
  pan_zoom_->UpdateBounds({{-1, 2}, {-3}});
  // One incomplete axis rejects the whole call, so the valid x pair is not applied either.
  EXPECT_FLOAT_EQ(pan_zoom_->_camera_min_x, -5);
  pan_zoom_->UpdateBounds({{-1, 2}, {-3, 4}});
  EXPECT_EQ(glm::vec4(pan_zoom_->_camera_min_x, pan_zoom_->_camera_max_x,
                      pan_zoom_->_camera_min_y, pan_zoom_->_camera_max_y),
            glm::vec4(-1, 2, -3, 4));
}

// The player's hands wired to the camera as the office does it: the press saves the pan origin,
// drags pan, the wheel zooms; the view stays within its limits.
TEST_F(InputTest, DragsAndTheWheelMoveTheCameraWithinItsLimits) {
  engine::SceneObject& pivot = host().CreateObject("Camera Axis");
  camera_object_->SetParent(&pivot);
  PanZoom& pan_zoom = camera_object_->AddComponent<PanZoom>();
  pan_zoom._camera_axis_transform = &pivot;
  pan_zoom.zoomOutMin = 4;
  pan_zoom.zoomOutMax = 12;
  pan_zoom._min_x_rotation = pan_zoom._max_x_rotation = 90;  // keeps looking straight down
  pan_zoom._default_position = {0, 10, 0};
  pan_zoom.UpdateBounds({{-3, 3}, {-2, 2}});
  engine::SceneObject& wiring = host().CreateObject("Wiring");
  GameEventListener::CreateComponent(wiring, &down_, [&](bool) { pan_zoom.SaveCameraPosition(); });
  GameEventDataListener::CreateComponent(
      wiring, &drag_, [&](const engine::Box& box) { pan_zoom.UpdateCameraAxisPosition(box); });
  GameEventDataListener::CreateComponent(wiring, &zoom_,
                                         [&](const engine::Box& box) { pan_zoom.Zoom(box); });
  wiring.SetActive(false);
  wiring.SetActive(true);
  StepFrames(1);

  Press(FloorPointAt(0, 0));
  Hold(FloorPointAt(1, 0.5f), 0.1);  // the finger drags the floor along
  // The pivot moves opposite to the drag of (1, 0.5), which keeps the grabbed floor point under
  // the finger.
  EXPECT_NEAR(pivot.position().x, -1.0f, 1e-3f);
  EXPECT_NEAR(pivot.position().z, -0.5f, 1e-3f);
  Hold(FloorPointAt(8, -6), 0.1);  // far beyond the limits
  EXPECT_NEAR(pivot.position().x, -3.0f, 1e-4f);
  EXPECT_NEAR(pivot.position().z, 2.0f, 1e-4f);
  Release(FloorPointAt(8, -6));

  Frame([](engine::Input& in) { in.AddWheel(100); });
  EXPECT_FLOAT_EQ(camera_object_->local_position().y, 4.0f);
  Frame([](engine::Input& in) { in.AddWheel(-100); });
  EXPECT_FLOAT_EQ(camera_object_->local_position().y, 12.0f);
  // The listeners refer to channels that are fixture members, so they must be gone before those
  // are destroyed.
  host().Destroy(wiring);
}

}  // namespace
}  // namespace input_test
