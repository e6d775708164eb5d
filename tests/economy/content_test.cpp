/*
 * Loads the game's content folder into an asset registry and checks that links between assets are
 * filled in, then checks how a broken content file is reported. The first test fails when an asset
 * it names is missing, lacks a link it checks or has unsorted tiers, so it guards the content as
 * much as the loader. The second test builds its own folder with one bad file.
 */
#include "game/content.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>

#include "core/game_event.hpp"
#include "core/shared.hpp"
#include "economy/currency.hpp"
#include "economy/economy_assets.hpp"
#include "economy/idle_attribute.hpp"
#include "economy/idle_button.hpp"
#include "economy/xp_system.hpp"
#include "engine/asset.hpp"
#include "persistence/user_data_containers.hpp"
#include "support/fixtures.hpp"

namespace {

TEST(EconomyContentTest, TheWholeContentFolderLoadsAndResolves) {
  engine::AssetRegistry registry;
  ASSERT_NO_THROW(game::LoadContent(registry));

  for (const char* name : {"Coins", "Gems", "Edits", "TrainingPoints"}) {
    const auto& currency = registry.Get<Currency>(name);
    ASSERT_NE(currency.Type(), nullptr) << name;
    EXPECT_FALSE(currency.Type()->icon.empty()) << name;
    EXPECT_NE(currency.Currency_changed, nullptr) << name;
  }
  for (const char* name : {"CoinsAnalytics", "GemsAnalytics"}) {
    const auto& tracker = registry.Get<CurrencyAnalytics>(name);
    // A tracker's tier is a position in this list that moves up as thresholds are crossed, so they
    // must not descend; equal neighbours pass this check.
    EXPECT_TRUE(std::is_sorted(tracker.Currency_tiers.begin(), tracker.Currency_tiers.end()));
    EXPECT_NE(tracker.Currency_tier_reached, nullptr);
  }

  // The XP tracks: 67 XP for the first category level, as the designers expect.
  auto& category = registry.Get<XPSystemWorld>("CategoryXPSystem");
  ASSERT_NE(category._user_data_world_container, nullptr);
  category.Load();
  EXPECT_EQ(category.next_cost(), 67);
  EXPECT_NE(category._xp_system_colors, nullptr);
  for (const char* name : {"GenreXPSystem", "StaffXPSystem"})
    EXPECT_NE(registry.Get<XPSystemWorld>(name)._xp_idle_attribute, nullptr) << name;
  EXPECT_NE(registry.Get<XPSystemPersistent>("PlayerXPSystem")._user_data_persistent_container,
            nullptr);

  const auto& speed = registry.Get<SpeedUpSettings>("SpeedUp");
  EXPECT_GT(speed._speed, 1.0f);
  EXPECT_NE(speed._time_scale, nullptr);

  EXPECT_NE(registry.Find<GameEventData>("OnRewardAlert"), nullptr);
}

TEST(EconomyContentTest, ABadFieldNamesTheFileAndTheAsset) {
  engine::AssetRegistry registry;
  RegisterEconomyAssets(registry);
  const testing_support::TempDir temp;
  const std::filesystem::path& folder = temp.path();
  {
    // The inner block closes the stream, which flushes the JSON to disk before LoadDirectory reads
    // it.
    std::ofstream file(folder / "bad.json");
    file << R"({"IdleAttribute": {"Broken": {"tier_attributes": [{"max_level": "ten"}]}}})";
  }
  try {
    registry.LoadDirectory(folder);
    // Loading and finishing share the try block, so the error may come from either step; its text
    // has to hold the asset's name and the path to the field, list index included.
    registry.Finish();
    ADD_FAILURE() << "a bad content file must fail";
  } catch (const engine::ContentError& error) {
    EXPECT_NE(std::string(error.what()).find("Broken"), std::string::npos);
    EXPECT_NE(std::string(error.what()).find("tier_attributes[0].max_level"), std::string::npos);
  }
}

}  // namespace
