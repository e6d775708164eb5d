/*
 * Checks how experience turns into levels. A system keeps a lifetime total, and its level, its XP
 * within that level and its next cost follow from that total and a cost track; only the total is
 * saved, and loading has to arrive at the same place again. The world system takes every level a
 * gain covers at once, while the persistent one climbs a level per Refresh. The last tests step
 * time to watch two bars replay the levels gained.
 */
#include "economy/xp_system.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "economy/currency.hpp"
#include "economy/idle_attribute.hpp"
#include "economy_fixtures.hpp"
#include "engine/tween.hpp"
#include "engine/ui.hpp"
#include "persistence/user_data_containers.hpp"

namespace {

using economy_testing::EconomyTest;

// XP needed from level 0: 67, then 100, 150, 225, 338, ...
class XPSystemTest : public EconomyTest {
 protected:
  // The track starts at 100 and grows by 1.5. Level 0 lies one step before its first entry, so its
  // cost is 100 / 1.5 = 66.7, rounded to 67.
  XPSystemTest()
      : attribute(MakeAttribute("XPTrack", {{20, 100}})),
        world(assets.Create<User::Data::UserDataWorldContainer>("World")),
        system(assets.Create<XPSystemWorld>("CategoryXP")) {
    system._xp_idle_attribute = &attribute;
    system._key = "category";
    system._user_data_world_container = &world;
    // Runs once per level gained, not once per Add, so level_ups counts levels.
    system.action_on_level_up.Add({nullptr, "count"}, [this] { ++level_ups; });
  }

  IdleAttribute& attribute;
  User::Data::UserDataWorldContainer& world;
  XPSystemWorld& system;
  int level_ups = 0;
};

TEST_F(XPSystemTest, GainsLevelsOnePerStepAndLoadsToTheSameState) {
  system.Load();
  EXPECT_EQ(system.curr_level(), 0);
  EXPECT_EQ(system.curr_xp(), 0);
  EXPECT_EQ(system.next_cost(), 67);
  system.Add(67);  // exactly the cost at level -1
  EXPECT_EQ(system.curr_level(), 1);
  EXPECT_EQ(system.curr_xp(), 0);
  // 485 XP pays 100, 150 and 225 and leaves 10 towards the next cost of 338.
  system.Add(100 + 150 + 225 + 10);  // three more levels at once
  EXPECT_EQ(level_ups, 4);
  EXPECT_EQ(system.curr_level(), 4);
  EXPECT_EQ(system.curr_xp(), 10);
  EXPECT_FLOAT_EQ(system.progress_to_level(), 10.0f / 338.0f);
  EXPECT_EQ(attribute.curr_tier_curr_level(), 0);  // the authored attribute is never moved

  system.Save();
  EXPECT_EQ(world.data.doubles.Get("category_lifetime_xp", 0), 67 + 485);
  // A second system with the same key and container stands in for a restart.
  auto& again = assets.Create<XPSystemWorld>("Reloaded");
  again._xp_idle_attribute = &attribute;
  again._key = "category";
  again._user_data_world_container = &world;
  // Only the total of 552 was stored; taking off 67, 100, 150 and 225 again gives level 4 with 10
  // left.
  again.Load();
  EXPECT_EQ(again.curr_level(), 4);
  EXPECT_EQ(again.curr_xp(), 10);
  EXPECT_TRUE(log().Contains("Reloaded Loading lifetime: 552"));
}

TEST_F(XPSystemTest, TenThousandLevelsInOneGainUseALoop) {
  // A factor of 1 keeps the price at 10 for each level, and 20000 entries keep the end of the
  // track out of reach.
  auto& long_track = MakeAttribute("LongTrack", {{20000, 10, 1.0f}});  // 10 XP per level
  system._xp_idle_attribute = &long_track;
  system.Load();
  // If each level called the next one, this gain would nest 10000 calls deep.
  system.Add(10.0 * 10000 + 5);
  EXPECT_EQ(level_ups, 10000);
  EXPECT_EQ(system.curr_level(), 10000);
  EXPECT_EQ(system.curr_xp(), 5);
}

TEST_F(XPSystemTest, CopiesOfATemplateSaveUnderTheirOwnKeys) {
  EXPECT_EQ(system.GetKey(), "category_lifetime_xp");
  // Both copies start with the template's track, key and container. Loading must give each its own
  // track, or a gain in one would move the other.
  XPSystemWorld a(system);
  XPSystemWorld b(system);
  a.LoadWithKey("A");
  b.LoadWithKey("B");
  a.Add(67 + 100);
  b.Add(67);
  EXPECT_NE(a._xp_idle_attribute, b._xp_idle_attribute);
  EXPECT_EQ(a.curr_level(), 2);
  EXPECT_EQ(b.curr_level(), 1);
  // Both write to the same container, so only the name placed inside the key keeps their totals
  // apart.
  a.Save();
  b.Save();
  EXPECT_EQ(world.data.doubles.Get("category_A_lifetime_xp", 0), 167);
  EXPECT_EQ(world.data.doubles.Get("category_B_lifetime_xp", 0), 67);
  EXPECT_TRUE(log().Contains("CategoryXP Loading lifetime: A category_A_lifetime_xp 0"));

  XPSystemWorld copy_of_a(a);  // a copy gets its own track, at the same position
  EXPECT_NE(copy_of_a._xp_idle_attribute, a._xp_idle_attribute);
  EXPECT_EQ(copy_of_a.curr_level(), 2);

  // Removes the saved total, so the load that follows starts from 0 and not from 167.
  a.Unsave();
  a.LoadWithKey("A");
  EXPECT_EQ(a.curr_level(), 0);
  EXPECT_EQ(a.lifetime_xp(), 0);
}

TEST_F(XPSystemTest, AFreeLevelStopsTheGainInsteadOfSpinning) {
  // A price of 0 is covered by any balance and uses none of it up, so a loop that runs while XP
  // covers the cost would make no progress through the XP. The system stays at level 0, keeps the
  // 50 and logs a warning.
  auto& free_track = MakeAttribute("FreeTrack", {{5, 0}});
  system._xp_idle_attribute = &free_track;
  system.Load();
  system.Add(50);
  EXPECT_EQ(system.curr_level(), 0);
  EXPECT_EQ(system.curr_xp(), 50);
  EXPECT_GE(log().Warnings(), 1);
}

TEST_F(XPSystemTest, PersistentSystemGainsOneLevelPerRefresh) {
  auto& persistent_data = assets.Create<User::Data::UserDataPersistentContainer>("Persistent");
  auto& player = assets.Create<XPSystemPersistent>("PlayerXP");
  player._xp_idle_attribute = &attribute;
  player._key = "player";
  player._user_data_persistent_container = &persistent_data;
  int changes = 0;
  player.action_on_change.Add({nullptr, "count"}, [&] { ++changes; });
  player.Load();
  EXPECT_EQ(changes, 1);
  // 317 XP pays for exactly three levels, which the three Refresh calls then take one by one.
  player.Add(67 + 100 + 150);
  EXPECT_EQ(player.curr_level(), 0);  // adding alone never levels
  player.Refresh();
  EXPECT_EQ(player.curr_level(), 1);
  player.Refresh();
  player.Refresh();
  EXPECT_EQ(player.curr_level(), 3);
  EXPECT_EQ(changes, 4);
  player.Save();
  EXPECT_EQ(persistent_data.data.doubles.Get("player_lifetime_xp", 0), 317);

  // The manager feeds it the whole gold balance on every change.
  auto& gold = MakeCurrency("Gold", 0);
  auto& manager = host().CreateObject("XP").AddComponent<XPSystemManager>();
  // Both references are set before the frame below, in which the manager starts and reloads the
  // player.
  manager._xp_system_persistent_player = &player;
  manager._player_gold = &gold;
  StepFrames(1);
  EXPECT_EQ(player.curr_level(), 3);  // reloaded from the saved lifetime
  gold.Add(100, true);
  gold.Add(50, true);
  // The balances after the two gains are 100 and 150, so 250 is added although only 150 gold came
  // in.
  EXPECT_EQ(player.lifetime_xp(), 317 + 100 + 150);
  // The manager's listener has to go with its object; if it stayed, the next coin would add the
  // whole balance of 151.
  host().Destroy(manager.object());
  gold.Add(1, true);
  EXPECT_EQ(player.lifetime_xp(), 567);
}

TEST_F(XPSystemTest, ColourRampsPickByShareOfTheTier) {
  auto& colors = assets.Create<XPSystemColors>("Ramp");
  // Only the red part differs, from 0 to 0.4, so each comparison identifies one entry.
  for (int i = 0; i < 5; ++i) colors.colors.push_back({0.1f * i, 0, 0, 1});
  // Half of five colours is 2.5, rounded down to index 2. A full share would give index 5 and is
  // held at the last entry, 4.
  EXPECT_EQ(colors.GetColorTier(5, 10), colors.colors[2]);
  EXPECT_EQ(colors.GetColorTier(10, 10), colors.colors[4]);
  EXPECT_EQ(colors.GetColor(1), colors.colors[1]);
  // An index past the end also falls back to the last colour.
  EXPECT_EQ(colors.GetColor(99), colors.colors[4]);
  system._xp_system_colors = &colors;
  system.Load();
  EXPECT_EQ(system.GetColor(), colors.colors[0]);
}

TEST_F(XPSystemTest, BarAnimatesThroughEveryLevelGained) {
  auto& canvas = engine::ui::CreateCanvas(host(), "Canvas").object();
  auto& bar = canvas.AddComponent<XPSystemUIBar>();
  bar._level_text = &engine::ui::CreateText(canvas, "Level", "", engine::ui::Placement{});
  bar._fill_image = &engine::ui::CreateImage(canvas, "Fill", "", engine::ui::Placement{});
  system.Load();
  // 67 and 100 pay for two levels, and 75 is half of the next 150.
  system.Add(67 + 100 + 75);  // level 2, half way to 3
  // Setup shows the current state at once; only AnimateXPGain makes the bar move.
  bar.Setup(&system);
  EXPECT_EQ(bar._level_text->text, "Lvl 2");
  EXPECT_FLOAT_EQ(bar._fill_image->fill_amount, 0.5f);

  // 75 completes level 3, 225 completes level 4, and 84.5 is a quarter of 338.
  system.Add(75 + 225 + 84.5);  // level 4, a quarter of 338
  bar.AnimateXPGain();
  // Each stretch takes about a second whatever its length, so half a second into the run from 0.5
  // to 1 the bar stands at 0.75.
  StepSeconds(0.5);
  EXPECT_NEAR(bar._fill_image->fill_amount, 0.75f, 0.02f);
  EXPECT_EQ(bar._level_text->text, "Lvl 2");
  StepSeconds(1.0);
  EXPECT_EQ(bar._level_text->text, "Lvl 3");
  StepSeconds(1.0);
  EXPECT_EQ(bar._level_text->text, "Lvl 4");
  EXPECT_LT(bar._fill_image->fill_amount, 0.25f);
  StepSeconds(0.55);
  EXPECT_FLOAT_EQ(bar._fill_image->fill_amount, 0.25f);
  EXPECT_EQ(bar._curr_level, 4);
  // The animation must end its routine once the last stretch is done.
  EXPECT_EQ(host().routine_count(), 0u);
}

TEST_F(XPSystemTest, PlayerBarReplaysGainedLevels) {
  auto& persistent_data = assets.Create<User::Data::UserDataPersistentContainer>("Persistent");
  auto& player = assets.Create<XPSystemPersistent>("PlayerXP");
  player._xp_idle_attribute = &attribute;
  player._key = "player";
  player._user_data_persistent_container = &persistent_data;
  player.Load();
  auto& canvas = engine::ui::CreateCanvas(host(), "Canvas").object();
  auto& ui = canvas.AddComponent<XPSystemUI>();
  ui._level_text = &engine::ui::CreateText(canvas, "Level", "", engine::ui::Placement{});
  ui._fill_image_alt = &engine::ui::CreateImage(canvas, "Fill", "", engine::ui::Placement{});
  ui._fill_image_alt->fill_amount = 0;
  ui._xp_system_persistent = &player;
  // The first frame shows level 0, the starting point for the replay below.
  StepFrames(1);
  EXPECT_EQ(ui._level_text->text, "0");

  // A reload that lands two levels higher fills the bar twice, then to the progress.
  persistent_data.data.doubles.Set("player_lifetime_xp", 67 + 100 + 75);
  player.Load();
  // The text jumps to the new level at once, while the bar still has both levels to play.
  EXPECT_EQ(ui._level_text->text, "2");
  // One fill takes about two seconds: nearly full at 1.9 s, emptied by 2.2, nearly full again at
  // 3.8, and resting at the progress by 6.1.
  StepSeconds(1.9);
  EXPECT_GT(ui._fill_image_alt->fill_amount, 0.9f);
  StepSeconds(0.3);
  EXPECT_LT(ui._fill_image_alt->fill_amount, 0.3f);  // emptied after the first level
  StepSeconds(1.6);
  EXPECT_GT(ui._fill_image_alt->fill_amount, 0.9f);
  StepSeconds(2.3);
  EXPECT_FLOAT_EQ(ui._fill_image_alt->fill_amount, 0.5f);
  EXPECT_TRUE(log().Contains("Setting fill: 75 150 0.5"));

  // The shown level is read with its group separators: 1,000 is above 2, so nothing replays.
  ui._level_text->text = "1,000";
  ui._fill_image_alt->fill_amount = 0;
  ui.UpdateUI(false);
  // Time for a single fill. With two levels to replay the bar would still be near empty here, not
  // at 0.5.
  StepSeconds(2.1);
  EXPECT_FLOAT_EQ(ui._fill_image_alt->fill_amount, 0.5f);
}

}  // namespace
