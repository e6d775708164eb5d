// The loading screen as the player meets it: at start it covers the office while the world's
// scenes load, follows their progress, shows a tip, lets no tap through and holds the calendar;
// it goes one second after loading is done and its minimum time is up, and only then does the
// welcome notice come. A prestige loads the world's scenes again behind it.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "calendar/time_manager.hpp"
#include "core/shared.hpp"
#include "engine/prefab.hpp"
#include "game/game.hpp"
#include "support/fixtures.hpp"
#include "support/game_fixtures.hpp"

namespace {

int ScenesNamed(const engine::Host& host, std::string_view name) {
  return static_cast<int>(std::count_if(host.scenes().begin(), host.scenes().end(),
                                        [&](const auto& scene) { return scene->name() == name; }));
}

// Steps until the loading panel has gone, at most `seconds` of game time.
bool StepUntilLoaded(game::Game& game, float seconds = 10.0f) {
  for (float t = 0; t < seconds && game.loading().shown(); t += game.options().step) game.Step();
  return !game.loading().shown();
}

engine::ui::Button* WorkButton(game::Game& game) {
  return game.scene().work_button;
}

void WithLoadingScreen(game::GameOptions& options) {
  options.loading_screen = true;
}

TEST(LoadingScreen, CoversTheStartUntilTheWorldsScenesAreLoaded) {
  testing_support::TempDir folder;
  game::GameOptions options;
  options.data_folder = folder.path();
  options.seed = 7;
  options.step = 0.25f;
  options.loading_screen = true;
  game::Game game(options);
  std::vector<std::string> notices;
  testing_support::RecordNotices(game, notices);
  game.Step();

  const game::LoadingScene& loading = game.loading();
  ASSERT_NE(loading.panel, nullptr);
  EXPECT_TRUE(loading.shown());
  EXPECT_TRUE(game.app().calendar->_paused);
  EXPECT_FALSE(testing_support::Press(game, WorkButton(game))) << "a tap went through the panel";
  const auto& tips = game.assets().Get<Utilities::Generic::SharedStringList>("LoadingTips").Value();
  EXPECT_NE(std::find(tips.begin(), tips.end(), loading.panel->_tip_text->text), tips.end())
      << loading.panel->_tip_text->text;
  const auto& pictures =
      game.assets().Get<Utilities::Generic::SharedSpriteList>("LoadingBackgrounds").Value();
  EXPECT_NE(std::find(pictures.begin(), pictures.end(), loading.panel->_background_image->sprite),
            pictures.end());

  // A few frames load the group: the shared studio grounds first, then the first world's street.
  for (int i = 0; i < 4; ++i) game.Step();
  EXPECT_EQ(ScenesNamed(game.host(), "Studio Grounds"), 1);
  EXPECT_EQ(ScenesNamed(game.host(), "Garage Street"), 1);
  EXPECT_EQ(ScenesNamed(game.host(), "Downtown Skyline"), 0);
  EXPECT_NE(game.host().FindObject("Mailbox"), nullptr);
  EXPECT_EQ(loading.panel->_loading_progress_text->text, "100%");
  EXPECT_FLOAT_EQ(loading.panel->_loading_progress_bar->value(), 1.0f);
  // Loaded, but the minimum time is not up: the panel stays and the welcome waits.
  EXPECT_TRUE(loading.shown());
  EXPECT_TRUE(notices.empty());

  ASSERT_TRUE(StepUntilLoaded(game));
  EXPECT_FALSE(game.app().calendar->_paused);
  EXPECT_EQ(notices.size(), 1u);
  EXPECT_TRUE(testing_support::Press(game, WorkButton(game)));
}

TEST(LoadingScreen, APrestigeLoadsTheWorldsScenesAgainInPlace) {
  testing_support::TempDir folder;
  auto game = testing_support::StartGame(folder.path(), WithLoadingScreen);
  ASSERT_TRUE(StepUntilLoaded(*game));
  const World::PrestigeManager* prestige = game->worlds().prestige;
  ASSERT_NE(prestige, nullptr);
  ASSERT_NE(prestige->_reload_game_level, nullptr);

  prestige->_reload_game_level->Raise("test", true);
  EXPECT_TRUE(game->loading().shown());
  EXPECT_TRUE(game->app().calendar->_paused);
  ASSERT_TRUE(StepUntilLoaded(*game));
  EXPECT_EQ(ScenesNamed(game->host(), "Studio Grounds"), 1);
  EXPECT_EQ(ScenesNamed(game->host(), "Garage Street"), 1);
  EXPECT_FALSE(game->app().calendar->_paused);
}

// A change of world, chosen by taps, builds the game again; the new game loads the other world's
// group: the shared grounds with the downtown skyline instead of the garage street.
TEST(LoadingScreen, AChangeOfWorldLoadsTheOtherWorldsScenery) {
  testing_support::TempDir folder;
  auto game = testing_support::StartGame(folder.path(), WithLoadingScreen);
  ASSERT_TRUE(StepUntilLoaded(*game));
  const game::WorldScene* worlds = &game->worlds();
  ASSERT_TRUE(testing_support::Press(*game, worlds->prestige_button));
  ASSERT_TRUE(testing_support::Press(*game, worlds->worlds_button));
  ASSERT_EQ(worlds->selection->buttons.size(), 2u);
  ASSERT_TRUE(testing_support::Press(*game, worlds->selection->buttons[1]));
  ASSERT_TRUE(game->reload_requested());
  game->Discard();
  game.reset();

  game = testing_support::StartGame(folder.path(), WithLoadingScreen);
  EXPECT_TRUE(game->loading().shown());
  ASSERT_TRUE(StepUntilLoaded(*game));
  EXPECT_EQ(ScenesNamed(game->host(), "Studio Grounds"), 1);
  EXPECT_EQ(ScenesNamed(game->host(), "Garage Street"), 0);
  EXPECT_EQ(ScenesNamed(game->host(), "Downtown Skyline"), 1);
  EXPECT_EQ(game->host().FindObject("Mailbox"), nullptr);
}

// The automatic player waits for the panel to go instead of tapping at it.
TEST(LoadingScreen, TheAutomaticPlayerWaitsForIt) {
  testing_support::TempDir folder;
  auto game = testing_support::StartGame(folder.path(), [](game::GameOptions& options) {
    WithLoadingScreen(options);
    options.autoplay = true;
  });
  ASSERT_TRUE(game->loading().shown());
  while (game->loading().shown()) {
    ASSERT_EQ(game->auto_player()->taps(), 0);
    game->Step();
  }
  for (int i = 0; i < 200 && game->auto_player()->taps() == 0; ++i) game->Step();
  EXPECT_GT(game->auto_player()->taps(), 0);
}

// Without the option the scenes still load, and nothing covers the office.
TEST(LoadingScreen, IsLeftOutUnlessAsked) {
  testing_support::TempDir folder;
  auto game = testing_support::StartGame(folder.path());
  for (int i = 0; i < 4; ++i) game->Step();
  EXPECT_EQ(game->loading().panel, nullptr);
  EXPECT_EQ(ScenesNamed(game->host(), "Garage Street"), 1);
  EXPECT_TRUE(testing_support::Press(*game, WorkButton(*game)));
}

}  // namespace
