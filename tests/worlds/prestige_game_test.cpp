/*
 * Plays prestiges, world switches and world results in whole games started on a temporary data
 * folder, mostly by pressing the buttons a player would. Releases are made by calling Advance on
 * the world's progress instead of running projects. Where a test restarts, it ends the running
 * game, destroys it and starts another on the same folder, so the state found afterwards has come
 * through the save files. Some tests also decode those files and check the entries directly.
 * Pointers and references into a game do not survive its restart and have to be fetched again.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "economy/currency.hpp"
#include "game/game.hpp"
#include "persistence/encryptor_decryptor.hpp"
#include "support/fixtures.hpp"
#include "support/game_fixtures.hpp"

namespace {

using testing_support::Press;
using testing_support::RecordNotices;
using testing_support::StartGame;

// A save file as JSON: every byte XOR 43.
nlohmann::json ReadSave(const std::filesystem::path& file) {
  // Binary mode matters: a newline translation would alter encoded bytes before they are decoded.
  std::ifstream in(file, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  std::string json = text.str();
  // XOR with the same number undoes itself: '{' is 123 and is stored as 80, and 80 ^ 43 is 123
  // again.
  for (char& c : json) c = static_cast<char>(c ^ 43);
  // An absent or empty file ends up as empty text, which parse rejects with an exception, so the
  // test fails here.
  return nlohmann::json::parse(json);
}

// The entry `key` of a saved dictionary container.
template <class T>
T SavedEntry(const nlohmann::json& container, const std::string& key, T fallback) {
  // Accepts the dictionary bare or wrapped in "Value", and then either as an object keyed by name
  // or as an array of pairs. For "gems", {"gems": 22} and [{"item_1": "gems", "item_2": 22}] both
  // give 22.
  const nlohmann::json& value = container.contains("Value") ? container["Value"] : container;
  if (value.is_object() && value.contains(key)) return value[key].get<T>();
  if (value.is_array())
    for (const auto& pair : value)
      if (pair.is_object() && pair.value("item_1", std::string()) == key) return pair["item_2"].get<T>();
  // The callers pass a fallback that differs from the value they expect, so a missing entry fails
  // their check instead of slipping through.
  return fallback;
}

Currency& CurrencyOf(game::Game& game, const char* name) {
  return game.assets().Get<Currency>(name);
}

// Counts in quarter-second steps, so 1 second is four steps and a part of a step is rounded up. A
// quarter is exact in binary, so the sum does not drift.
void StepSeconds(game::Game& game, float seconds) {
  for (float t = 0; t < seconds; t += 0.25f) game.Step();
}

// The studio reaches three releases in this run: a prestige would pay (1 + 3)² = 16 gems. The
// world asks for three (its requirement is content; the first world's asks for more).
void ReleaseThreeProjects(game::Game& game) {
  // Set before the menu is opened, since the menu's text and its action are checked against this
  // requirement.
  game.assets()
      .Get<User::Data::UserDataWorldContainer>("UserDataWorldActive")
      .data.ints.Set("wave_prestige_requirement", 3);
  for (int i = 0; i < 3; ++i) game.worlds().progress->Advance();
}

// The upgrade is bought before the prestige so that the reset has something to spare. Gems go from
// 10 to 6 with the purchase, then to 22 with the gain of 16.
TEST(PrestigeGameTest, APrestigeFromTheMenuPaysGemsResetsTheWorldAndKeepsTheUpgrades) {
  testing_support::TempDir folder;
  auto game = StartGame(folder.path());
  std::vector<std::string> notices;
  RecordNotices(*game, notices);
  const game::WorldScene& worlds = game->worlds();
  ASSERT_NE(worlds.prestige_button, nullptr);
  Currency& coins = CurrencyOf(*game, "Coins");
  Currency& gems = CurrencyOf(*game, "Gems");
  // Brings the coins to 4,500, far from the 750 expected after the reset, so coins that were left
  // alone cannot pass for reset ones.
  coins.Add(4000, true);
  gems.Add(10, true);

  // A level of "Head Start" for 4 gems, from the details panel.
  ASSERT_TRUE(Press(*game, worlds.prestige_button));
  ASSERT_TRUE(Press(*game, worlds.menu->_prestige_details_panel_button));
  // Must hold before the next line indexes the list.
  ASSERT_EQ(worlds.details->_idle_buttons.size(), 1u);
  ASSERT_TRUE(Press(*game, worlds.details->_idle_buttons[0]->_button));
  EXPECT_EQ(gems.Value(), 6);
  EXPECT_EQ(worlds.details->_description->text, "6");
  worlds.details->Hide();

  ReleaseThreeProjects(*game);
  ASSERT_TRUE(Press(*game, worlds.prestige_button));
  EXPECT_EQ(worlds.menu->_gems_text->text, "16");
  // The requirement of 3 reads as Wave 4 because the text counts waves from 1.
  EXPECT_EQ(worlds.menu->_min_gems_text->text, "Prestige available at Tier 1 Wave 4");
  // This button leads to the confirmation, which repeats the gain; the prestige itself waits for
  // the second press.
  ASSERT_TRUE(Press(*game, worlds.menu->_action_button));
  EXPECT_EQ(worlds.confirm->_gems_text->text, "16");
  ASSERT_TRUE(Press(*game, worlds.confirm->_confirm));
  StepSeconds(*game, 1);

  EXPECT_EQ(gems.Value(), 22);
  // The world's 500 starting coins and the upgrade's 250.
  EXPECT_EQ(coins.Value(), 750);
  auto& world = game->assets().Get<User::Data::UserDataWorldContainer>("UserDataWorldActive").data;
  // The fallback of -1 tells a counter reset to 0 from an entry that is not there.
  EXPECT_EQ(world.ints_prestige.Get("furthest_wave_reached", -1), 0);
  EXPECT_EQ(world.analytics.Get("prestige", 0), 1);
  EXPECT_EQ(game->worlds().prestige->prestiges(), 1);
  const auto& head_start = game->assets().Get<IdleAttribute>("PrestigeHeadStart");
  EXPECT_EQ(head_start.curr_tier_curr_level(), 1);
  EXPECT_FALSE(game->staff().members().empty());  // the studio keeps its staff
  EXPECT_EQ(std::count(notices.begin(), notices.end(), "Gained 16 gems!"), 1);

  // The saves hold it; a new start shows no second notice and keeps the upgrade.
  game->Quit();
  // Read after Quit, so the file holds the state the game ended with.
  const nlohmann::json saved = ReadSave(folder.path() / "velk_world_1.json");
  EXPECT_EQ(SavedEntry(saved["analytics"], "prestige", 0), 1);
  EXPECT_EQ(SavedEntry(saved["doubles"], "gems", 0.0), 22.0);
  game.reset();
  auto again = StartGame(folder.path());
  std::vector<std::string> later;
  RecordNotices(*again, later);
  StepSeconds(*again, 1);
  EXPECT_EQ(std::count(later.begin(), later.end(), "Gained 16 gems!"), 0);
  EXPECT_EQ(again->assets().Get<IdleAttribute>("PrestigeHeadStart").curr_tier_curr_level(), 1);
  EXPECT_EQ(CurrencyOf(*again, "Gems").Value(), 22);
}

TEST(PrestigeGameTest, TheMenuRefusesAWorldWithoutPrestigesLeft) {
  testing_support::TempDir folder;
  auto game = StartGame(folder.path());
  const game::WorldScene& worlds = game->worlds();
  auto& gameplay = game->assets().Get<World::WorldGameplayData>("World1Gameplay");
  // A limit that is switched on and set to 1. With the shared counter at 1 as well, no prestige is
  // left, and the menu shows dashes and a disabled button.
  gameplay.max_prestiges = {true, 1};
  game->assets().Get<Utilities::Generic::SharedInt>("Prestiges").SetValue(1);
  ASSERT_TRUE(Press(*game, worlds.prestige_button));
  EXPECT_EQ(worlds.menu->_title->text, "--");
  EXPECT_EQ(worlds.menu->_description->text, "--");
  EXPECT_FALSE(worlds.menu->_action_button->interactable);
  gameplay.max_prestiges = {false, 0};
}

TEST(WorldGameTest, ASwitchToTheOtherWorldAndBackKeepsBothSaves) {
  testing_support::TempDir folder;
  auto game = StartGame(folder.path());
  CurrencyOf(*game, "Coins").Add(734, true);  // 1,234 coins in the first world
  // A pointer, because it has to be aimed at the new game's scene after a restart; the old scene
  // is gone once the game is reset.
  const game::WorldScene* worlds = &game->worlds();
  ASSERT_TRUE(Press(*game, worlds->prestige_button));
  ASSERT_TRUE(Press(*game, worlds->worlds_button));
  ASSERT_EQ(worlds->selection->buttons.size(), 2u);
  EXPECT_FALSE(worlds->selection->buttons[0]->interactable);  // the world in play
  ASSERT_TRUE(Press(*game, worlds->selection->buttons[1]));
  // The press only asks for a reload. The test carries it out by dropping this game and starting
  // the next on the same folder.
  ASSERT_TRUE(game->reload_requested());
  game->Discard();
  game.reset();

  game = StartGame(folder.path());
  EXPECT_EQ(game->worlds().manager->_world_to_load->world->key, "world_2");
  EXPECT_EQ(CurrencyOf(*game, "Coins").Value(), 2500);  // the second world's starting coins
  // Makes 2,501, which cannot be mistaken for the second world's starting coins when its save is
  // read at the end.
  CurrencyOf(*game, "Coins").Add(1, true);
  worlds = &game->worlds();
  ASSERT_TRUE(Press(*game, worlds->prestige_button));
  ASSERT_TRUE(Press(*game, worlds->worlds_button));
  ASSERT_TRUE(Press(*game, worlds->selection->buttons[0]));
  ASSERT_TRUE(game->reload_requested());
  game->Discard();
  game.reset();

  game = StartGame(folder.path());
  EXPECT_EQ(game->worlds().manager->_world_to_load->world->key, "world_1");
  EXPECT_EQ(CurrencyOf(*game, "Coins").Value(), 1234);
  game->Quit();
  // The first world was in play at Quit, so this file shows that the second world's coins
  // outlasted the switch back.
  const nlohmann::json second = ReadSave(folder.path() / "velk_world_2.json");
  EXPECT_EQ(SavedEntry(second["doubles"], "coins", 0.0), 2501.0);
  const nlohmann::json persistent = ReadSave(folder.path() / "velk_data_persistent.json");
  // The last switch went from the second world to the first, hence this order of current and
  // previous.
  EXPECT_EQ(SavedEntry(persistent["strings"], "curr_world", std::string()), "world_1");
  EXPECT_EQ(SavedEntry(persistent["strings"], "previous_world", std::string()), "world_2");
}

TEST(WorldGameTest, AMetConditionPaysItsRewardOnceAndShowsTheResults) {
  testing_support::TempDir folder;
  auto game = StartGame(folder.path());
  Currency& gems = CurrencyOf(*game, "Gems");
  // The reward is measured against the gems the game starts with, so the test does not depend on
  // that amount.
  const double before = gems.Value();
  for (int release = 0; release < 12; ++release) game->worlds().progress->Advance();
  EXPECT_EQ(gems.Value(), before + 50);
  const World::WorldConditionsPanel& results = *game->worlds().results;
  ASSERT_TRUE(results._results_group->shown());
  ASSERT_EQ(results.condition_rows.size(), 1u);
  EXPECT_EQ(results.condition_rows[0].second, "Success");
  EXPECT_EQ(results._title->text, "World Results");
  // Two more releases and a new start with the same counters: no second payment.
  game->worlds().progress->Advance();
  game->Quit();
  game.reset();
  game = StartGame(folder.path());
  StepSeconds(*game, 1);
  // Looked up again, as `gems` belonged to the game destroyed above. The same total means the
  // reward was saved and not paid again.
  EXPECT_EQ(CurrencyOf(*game, "Gems").Value(), before + 50);
}

}  // namespace
