#include <gtest/gtest.h>

#include "engine/asset.hpp"
#include "engine/prefab.hpp"
#include "game/content.hpp"
#include "input/pan_zoom.hpp"
#include "input/player_input_manager.hpp"
#include "support/fixtures.hpp"

namespace {

// The office camera as the designers made it: it hangs from its pivot, hears the player's hands
// through the input channels and pans and zooms within limits that hold its own place too.
TEST(InputContent, TheOfficeCameraCarriesTheInputAndItsPivot) {
  engine::AssetRegistry assets;
  game::LoadContent(assets);
  engine::Host host;
  engine::SceneObject& axis = assets.Get<engine::Prefab>("Main Camera").Instantiate(host);
  engine::SceneObject* camera = engine::FindByPath(axis, axis, "Main Camera");
  ASSERT_NE(camera, nullptr);
  const auto* input = camera->GetComponent<PlayerInputManager>();
  const auto* pan_zoom = camera->GetComponent<PanZoom>();
  ASSERT_NE(input, nullptr);
  ASSERT_NE(pan_zoom, nullptr);

  EXPECT_EQ(input->_main_camera, camera->GetComponent<engine::Camera>());
  EXPECT_EQ(pan_zoom->_camera_axis_transform, &axis);
  EXPECT_EQ(input->_input_drag_data, &assets.Get<GameEventData>("OnInputDrag"));
  EXPECT_EQ(input->_mouse_button_down, &assets.Get<GameEvent>("OnMouseButtonDown"));
  EXPECT_NE(input->_input_mouse_down_position, nullptr);
  EXPECT_FALSE(input->_layers.empty());
  EXPECT_NE(input->_ground_layer, 0u);
  EXPECT_GT(input->_long_click_threshold, 0.0f);
  EXPECT_LT(pan_zoom->zoomOutMin, pan_zoom->zoomOutMax);
  EXPECT_LE(pan_zoom->_camera_min_x, pan_zoom->_camera_max_x);
  EXPECT_LE(pan_zoom->_camera_min_y, pan_zoom->_camera_max_y);
  // The zoom applies the pan limits to the camera's own x and z as well: they must hold both its
  // place on the pivot and the pivot's default place.
  const glm::vec3 own = camera->local_position();
  for (const float x : {own.x, pan_zoom->_default_position.x}) {
    EXPECT_LE(pan_zoom->_camera_min_x, x);
    EXPECT_GE(pan_zoom->_camera_max_x, x);
  }
  for (const float z : {own.z, pan_zoom->_default_position.z}) {
    EXPECT_LE(pan_zoom->_camera_min_y, z);
    EXPECT_GE(pan_zoom->_camera_max_y, z);
  }
}

}  // namespace
