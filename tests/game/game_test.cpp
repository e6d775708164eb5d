#include "game/game.hpp"

#include <gtest/gtest.h>

#include "engine/ui.hpp"

namespace {

namespace ui = engine::ui;

class QuitListener : public engine::Component {
 public:
  int* quits = nullptr;
  void OnApplicationQuit() override { ++*quits; }
};

TEST(Game, BuildsTheOfficeWithItsPanel) {
  game::Game game({});
  const game::OfficeScene& scene = game.scene();
  ASSERT_NE(scene.camera, nullptr);
  ASSERT_NE(scene.lighting, nullptr);
  EXPECT_GE(scene.desks.size(), 4u);
  EXPECT_FALSE(scene.staff.empty());
  ASSERT_NE(scene.date_text, nullptr);
  ASSERT_NE(scene.money_text, nullptr);
  EXPECT_EQ(ui::StripRichText(scene.date_text->text), "Day 1");
  EXPECT_EQ(ui::StripRichText(scene.money_text->text), "$ 0");
  // The camera looks down at the floor from above it.
  EXPECT_GT(scene.camera->object().position().y, 0);
  EXPECT_LT(scene.camera->Forward().y, 0);
}

TEST(Game, TheWorkButtonEarnsMoneyAndTheDaysGoBy) {
  game::GameOptions options;
  options.step = 0.5f;
  game::Game game(options);
  const game::OfficeScene& scene = game.scene();
  // A tap in the middle of the button, in screen pixels, reaches it.
  const auto* rect = scene.work_button->object().GetComponent<ui::RectTransform>();
  ASSERT_TRUE(ui::Tap(game.host(), rect->rect.center() * scene.canvas->scale_factor));
  for (std::int64_t i = 0; i < game.FramesForDays(1); ++i) game.Step();
  EXPECT_EQ(scene.status->day(), 2);
  EXPECT_EQ(ui::StripRichText(scene.date_text->text), "Day 2");
  EXPECT_EQ(ui::StripRichText(scene.money_text->text), "$ 25");
}

TEST(Game, AutomaticPlayerTapsThroughTheUserInterface) {
  game::GameOptions options;
  options.autoplay = true;
  options.ui_scale = 1.5f;  // the taps follow the laid-out widgets wherever they are
  game::Game game(options);
  for (int i = 0; i < 60 * 30; ++i) game.Step();
  ASSERT_NE(game.auto_player(), nullptr);
  EXPECT_GE(game.auto_player()->taps(), 4);
  EXPECT_EQ(game.scene().status->work_done(), game.auto_player()->taps());
  EXPECT_NE(game.Summary().find("1800 frames"), std::string::npos) << game.Summary();
}

TEST(Game, UiScaleEnlargesTheCanvasAndFollowsTheScreen) {
  game::Game game({});
  const ui::Canvas& canvas = *game.scene().canvas;
  EXPECT_FLOAT_EQ(canvas.scale_factor, 1.0f);
  game.SetScreen({1080, 1920}, 1.0f);
  EXPECT_FLOAT_EQ(canvas.scale_factor, 2.0f);
  game.SetScreen({540, 960}, 2.0f);
  EXPECT_FLOAT_EQ(canvas.scale_factor, 2.0f);
  EXPECT_FLOAT_EQ(canvas.size.x, 270.0f);
  EXPECT_EQ(canvas.reference_size, glm::vec2(540, 960));  // the designer's value is kept
}

TEST(Game, QuitReachesEveryComponentOnce) {
  int quits = 0;
  {
    game::Game game({});
    game.host().CreateObject("Listener").AddComponent<QuitListener>().quits = &quits;
    game.Step();
    game.Quit();
    game.Quit();
    EXPECT_EQ(quits, 1);
  }
  EXPECT_EQ(quits, 1);  // destroying the game after Quit does not quit again
}

}  // namespace
