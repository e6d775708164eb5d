// The pause menu played by taps: the Menu button opens it and stops the calendar, its buttons
// walk the interface's scale through the designer's steps and switch the sound, and Resume (or
// any other way of closing it) lets the calendar run again.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "calendar/time_manager.hpp"
#include "core/component_listener.hpp"
#include "core/pause_menu_panel.hpp"
#include "core/shared.hpp"
#include "engine/prefab.hpp"
#include "game/game.hpp"
#include "support/fixtures.hpp"
#include "support/game_fixtures.hpp"
#include "worlds/world_data.hpp"

namespace {

TEST(PauseMenu, StopsTheCalendarSetsTheScaleAndTheSoundAndResumes) {
  testing_support::TempDir folder;
  auto game = testing_support::StartGame(folder.path());
  PauseMenuPanel* menu = game->pause_menu();
  ASSERT_NE(menu, nullptr);
  engine::SceneObject& canvas = game->scene().canvas->object();
  auto* open = engine::FindByPath(canvas, canvas, "Top Panel/Menu Button")
                   ->GetComponent<engine::ui::Button>();

  ASSERT_TRUE(testing_support::Press(*game, open));
  EXPECT_TRUE(menu->_show_hide->shown());
  EXPECT_TRUE(game->app().calendar->_paused);
  EXPECT_EQ(menu->_scale_text->text, "100%");

  ASSERT_TRUE(testing_support::Press(*game, menu->_larger_button));
  EXPECT_FLOAT_EQ(game->ui_scale(), 1.25f);
  EXPECT_EQ(menu->_scale_text->text, "125%");
  for (int i = 0; i < 3; ++i) testing_support::Press(*game, menu->_larger_button);
  EXPECT_FLOAT_EQ(game->ui_scale(), 2.0f);
  EXPECT_FALSE(menu->_larger_button->interactable);  // the last step
  ASSERT_TRUE(testing_support::Press(*game, menu->_smaller_button));
  EXPECT_FLOAT_EQ(game->ui_scale(), 1.5f);

  ASSERT_TRUE(testing_support::Press(*game, menu->_sound_button));
  EXPECT_FALSE(game->app().data_manager->persistent().bools.Get("sound_on", true));
  EXPECT_EQ(menu->_sound_text->text, menu->_sound_off_text);

  ASSERT_TRUE(testing_support::Press(*game, menu->_resume_button));
  EXPECT_FALSE(menu->_show_hide->shown());
  EXPECT_FALSE(game->app().calendar->_paused);
}

}  // namespace

namespace {

// The cloud row: offline it says so and offers nothing; online the download asks first (Keep
// changes nothing, Replace raises the forced download and closes the menu) and the unlink is
// offered only while an account is linked.
TEST(PauseMenu, TheCloudCopyReplacesThisDevicesProgressOnlyAfterTheQuestion) {
  testing_support::TempDir folder;
  auto game = testing_support::StartGame(folder.path());
  PauseMenuPanel& menu = *game->pause_menu();
  menu.Show();
  EXPECT_EQ(menu._cloud_text->text, menu._offline_text);
  EXPECT_FALSE(testing_support::Press(*game, menu._download_button));
  EXPECT_FALSE(menu._unlink_button->interactable);

  // A service that answers, with a test channel for the download and a counted unlink.
  auto& download =
      const_cast<engine::AssetRegistry&>(game->assets()).Create<GameEvent>("TestDownload");
  int downloads = 0;
  auto& ears = game->host().CreateObject("Ears").AddComponent<ComponentListener>();
  ears.Add(download, [&downloads] { ++downloads; });
  menu._force_download = &download;
  int unlinks = 0;
  menu.online = [] { return true; };
  menu.unlink = [&unlinks] { ++unlinks; };
  auto& linked = const_cast<Utilities::Generic::SharedBool&>(
      game->assets().Get<Utilities::Generic::SharedBool>("SocialIsLinked"));
  linked.SetValue(true);
  menu.Refresh();
  EXPECT_EQ(menu._cloud_text->text, menu._linked_text);

  ASSERT_TRUE(testing_support::Press(*game, menu._download_button));
  EXPECT_TRUE(menu._confirm->shown());
  ASSERT_TRUE(testing_support::Press(*game, menu._confirm_no));
  EXPECT_FALSE(menu._confirm->shown());
  EXPECT_EQ(downloads, 0);
  ASSERT_TRUE(testing_support::Press(*game, menu._unlink_button));
  EXPECT_EQ(unlinks, 1);
  ASSERT_TRUE(testing_support::Press(*game, menu._download_button));
  ASSERT_TRUE(testing_support::Press(*game, menu._confirm_yes));
  EXPECT_EQ(downloads, 1);
  EXPECT_FALSE(menu._show_hide->shown());
}

}  // namespace

namespace {

// A tap at `fraction` of the way along a slider, as a player's finger lands on it.
bool TapSlider(game::Game& game, engine::ui::Slider* slider, float fraction) {
  if (slider == nullptr) return false;
  game.host().EnsureUiLayout();
  const auto* rect = slider->object().GetComponent<engine::ui::RectTransform>();
  const float scale = game.scene().canvas->scale_factor;
  const glm::vec2 point{(rect->rect.x + rect->rect.width * fraction) * scale,
                        rect->rect.center().y * scale};
  if (engine::ui::TapHandler(game.host(), point) != slider) return false;
  return engine::ui::Tap(game.host(), point);
}

// In the first world the speed toggle doubles the game's pace (the host's time scale, which the
// calendar follows) with its fast look, and a second tap brings it back; the volume slider keeps
// the player's volume in the persistent data set, which a new game on the same saves shows.
TEST(PauseMenu, SpeedsTheGameUpAndSetsTheVolumeByTaps) {
  testing_support::TempDir folder;
  {
    auto game = testing_support::StartGame(folder.path());
    PauseMenuPanel& menu = *game->pause_menu();
    menu.Show();
    game->Step();
    ASSERT_NE(menu._speed_row, nullptr);
    EXPECT_TRUE(menu._speed_row->active_self());
    EXPECT_EQ(menu._speed_text->text, "1x");
    auto* icon = menu._speed_button->object().FindChild("Icon")->GetComponent<engine::ui::Image>();
    const std::string normal_icon = icon->sprite;

    ASSERT_TRUE(testing_support::Press(*game, menu._speed_button));
    EXPECT_FLOAT_EQ(game->host().time().time_scale, 2.0f);
    EXPECT_EQ(menu._speed_text->text, "2x");
    EXPECT_EQ(icon->sprite, "icon_fast_forward_on");
    ASSERT_TRUE(testing_support::Press(*game, menu._speed_button));
    EXPECT_FLOAT_EQ(game->host().time().time_scale, 1.0f);
    EXPECT_EQ(menu._speed_text->text, "1x");
    EXPECT_EQ(icon->sprite, normal_icon);

    EXPECT_EQ(menu._volume_text->text, "100%");
    ASSERT_TRUE(TapSlider(*game, menu._volume_slider, 0.25f));
    EXPECT_NEAR(menu.volume(), 0.25f, 0.02f);
    EXPECT_EQ(menu._volume_text->text, std::to_string(std::lround(menu.volume() * 100.0f)) + "%");
    EXPECT_TRUE(menu.sound_on()) << "the volume leaves the sound switch alone";
    menu.Hide();
  }
  auto again = testing_support::StartGame(folder.path());
  again->pause_menu()->Show();
  EXPECT_NEAR(again->pause_menu()->volume(), 0.25f, 0.02f);
  EXPECT_NEAR(again->pause_menu()->_volume_slider->value(), 25.0f, 2.0f);
}

// A world the content does not allow it in shows no speed toggle.
TEST(PauseMenu, OffersNoSpeedUpWhereTheWorldDoesNotAllowIt) {
  testing_support::TempDir folder;
  auto game = testing_support::StartGame(folder.path());
  auto& current =
      const_cast<World::WorldContainer&>(game->assets().Get<World::WorldContainer>("CurrentWorld"));
  current.world = &game->assets().Get<World::WorldData>("World2");
  PauseMenuPanel& menu = *game->pause_menu();
  menu.Show();
  EXPECT_FALSE(menu._speed_row->active_self());
  EXPECT_FALSE(testing_support::Press(*game, menu._speed_button));
  EXPECT_FLOAT_EQ(game->host().time().time_scale, 1.0f);
}

}  // namespace
