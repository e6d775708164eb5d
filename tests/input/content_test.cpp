#include <gtest/gtest.h>

#include "engine/asset.hpp"
#include "game/content.hpp"
#include "input/pan_zoom.hpp"
#include "input/player_input_manager.hpp"
#include "support/fixtures.hpp"

namespace {

// The designers' values for the player's hands and the office camera read into the components
// as the composition reads them.
TEST(InputContent, TheInputSettingsFillTheComponents) {
  engine::AssetRegistry assets;
  game::LoadContent(assets);
  const auto& settings = assets.Get<game::SceneSettings>("InputSceneSettings");

  engine::Host host;
  engine::SceneObject& camera = host.CreateObject("Main Camera");
  auto& input = camera.AddComponent<PlayerInputManager>();
  auto& pan_zoom = camera.AddComponent<PanZoom>();
  settings.Apply(input, "Main Camera/PlayerInputManager", assets);
  settings.Apply(pan_zoom, "Main Camera/PanZoom", assets);

  EXPECT_EQ(input._input_drag_data, &assets.Get<GameEventData>("OnInputDrag"));
  EXPECT_EQ(input._mouse_button_down, &assets.Get<GameEvent>("OnMouseButtonDown"));
  EXPECT_NE(input._input_mouse_down_position, nullptr);
  EXPECT_FALSE(input._layers.empty());
  EXPECT_NE(input._ground_layer, 0u);
  EXPECT_GT(input._long_click_threshold, 0.0f);
  EXPECT_LT(pan_zoom.zoomOutMin, pan_zoom.zoomOutMax);
  EXPECT_LE(pan_zoom._camera_min_x, pan_zoom._camera_max_x);
  EXPECT_LE(pan_zoom._camera_min_y, pan_zoom._camera_max_y);
  // The camera hangs at the pivot: its own x and z must lie within the pan limits, which the zoom
  // applies to it as well.
  EXPECT_LE(pan_zoom._camera_min_x, 0.0f);
  EXPECT_GE(pan_zoom._camera_max_x, 0.0f);
  EXPECT_LE(pan_zoom._camera_min_y, 0.0f);
  EXPECT_GE(pan_zoom._camera_max_y, 0.0f);
}

}  // namespace
