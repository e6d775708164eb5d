// The asset state loader with the real content: currencies from the world, sessions, and the
// prestige reset of the world's money.
#include "persistence/asset_state_loader.hpp"

#include <gtest/gtest.h>

#include "game/content.hpp"
#include "support/fixtures.hpp"

namespace {

// Kept as the first base so that the content is loaded before the host and the loader are built,
// and outlives them both.
struct WithContent {
  WithContent() { game::LoadContent(assets); }
  engine::AssetRegistry assets;
};

class AssetStateLoaderTest : public WithContent, public testing_support::HostTest {
 protected:
  AssetStateLoaderTest() {
    auto& object = host().CreateObject("App");
    loader = &object.AddComponent<AssetStateLoader>();
    // Fills the loader's fields from the scene settings stored under this path, so the tests run
    // with the game's own wiring. It must come before Load and before World() or Persistent(),
    // which read those fields.
    assets.Get<game::SceneSettings>("OfficeSceneSettings")
        .Apply(*loader, "App/AssetStateLoader", assets);
  }
  User::Data::UserDataWorld& World() { return loader->_data_world->data; }
  User::Data::UserDataPersistent& Persistent() { return loader->_data_persistent->data; }

  AssetStateLoader* loader = nullptr;
};

// With nothing saved, the world's starting gold counts both as the balance and as earned over the
// lifetime, and the gems begin at starting_edits().
TEST_F(AssetStateLoaderTest, ANewWorldStartsWithItsStartingGold) {
  const double starting_gold = loader->_curr_world->starting_gold();
  ASSERT_GT(starting_gold, 0);
  loader->Load();
  EXPECT_EQ(loader->_coins->Value(), starting_gold);
  EXPECT_EQ(loader->_coins->Value_lifetime(), starting_gold);
  EXPECT_EQ(loader->_gems->Value(), loader->_curr_world->starting_edits());
}

TEST_F(AssetStateLoaderTest, SavedBalancesComeBackAndEveryLoadCountsASessionForTheDay) {
  World().doubles.Set("coins", 1234);
  World().doubles.Set("coins_lifetime", 5000);
  World().doubles.Set("edits", 7);
  int loaded = 0;
  // Added before the first Load so that both loads are counted.
  loader->on_loaded.Add({nullptr, "count"}, [&] { ++loaded; });
  loader->Load();
  loader->Load();
  EXPECT_EQ(loader->_coins->Value(), 1234);
  EXPECT_EQ(loader->_coins->Value_lifetime(), 5000);
  EXPECT_EQ(loader->_edits->Value(), 7);
  EXPECT_EQ(loaded, 2);
  const auto& sessions = Persistent().List_sessions.Value();
  ASSERT_EQ(sessions.size(), 1u);
  // Both loads fall on the same day, so they share one entry with a 1 for each session. Its key is
  // the day's midnight, not the time of loading.
  EXPECT_EQ(sessions.begin()->second, (std::vector<float>{1.0f, 1.0f}));
  EXPECT_EQ(sessions.begin()->first,
            std::chrono::time_point_cast<engine::Ticks>(
                std::chrono::floor<std::chrono::days>(testing_support::FixedNow())));

  // 1234 + 66 gives the 1300 expected in the world's table after Save.
  loader->_coins->Add(66, true);
  loader->_edits->Add(3, true);
  loader->Save();
  EXPECT_EQ(World().doubles.Get("coins", 0), 1300);
  EXPECT_EQ(World().doubles.Get("edits_lifetime", 0), 3);  // no saved lifetime: 0 + 3
  EXPECT_EQ(World().dates.Get("last_played", {}), testing_support::FixedNow());
  EXPECT_EQ(Persistent().dates.Get("last_played", {}), testing_support::FixedNow());
  // The categories saved their unlock state.
  EXPECT_FALSE(World().category_save_data.Value().empty());
}

TEST_F(AssetStateLoaderTest, APrestigeResetsTheCoinsButKeepsTheGems) {
  World().doubles.Set("coins", 99999);
  World().doubles.Set("gems", 12);
  loader->Load();
  loader->Prestige();
  const double starting_gold = loader->_curr_world->starting_gold();
  // Prestige writes the reset balance to the world's table itself; no Save is called here. The
  // live coins must match it, or a later save would bring back the 99999.
  EXPECT_EQ(World().doubles.Get("coins", 0), starting_gold);
  EXPECT_EQ(loader->_coins->Value(), starting_gold);
  EXPECT_EQ(loader->_gems->Value(), 12);
}

}  // namespace
