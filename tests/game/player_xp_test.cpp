// The studio's level in the running game: its XP grows with the gold balance after the world has
// loaded (loading the balances drops the gold's listeners, so the manager listens anew), the
// badge by the coins follows it, and it is kept in the persistent data across a restart.
#include <gtest/gtest.h>

#include <string>

#include "economy/currency.hpp"
#include "economy/xp_system.hpp"
#include "engine/format.hpp"
#include "game/game.hpp"
#include "support/fixtures.hpp"
#include "support/game_fixtures.hpp"

namespace {

TEST(PlayerXP, GrowsWithTheGoldShowsByTheCoinsAndSurvivesARestart) {
  testing_support::TempDir folder;
  double lifetime = 0;
  {
    auto game = testing_support::StartGame(folder.path());
    const game::EconomyUi& economy = game->scene().economy;
    ASSERT_NE(economy.player_xp, nullptr);
    ASSERT_NE(economy.player_level, nullptr);
    auto& system = game->assets().Get<XPSystemPersistent>("PlayerXPSystem");
    auto& coins = const_cast<Currency&>(game->assets().Get<Currency>("Coins"));
    const double before = system.lifetime_xp();
    coins.Add(100000, true);
    EXPECT_DOUBLE_EQ(system.lifetime_xp(), before + coins.Value());  // the whole new balance
    for (int tick = 0; tick < 40; ++tick) game->Step(1.0f);          // a level a calendar tick
    EXPECT_GT(system.curr_level(), 0);
    EXPECT_EQ(economy.player_level->_level_text->text, engine::FormatN0(system.curr_level()));
    lifetime = system.lifetime_xp();
    game->Quit();
  }
  auto game = testing_support::StartGame(folder.path());
  const auto& system = game->assets().Get<XPSystemPersistent>("PlayerXPSystem");
  EXPECT_DOUBLE_EQ(system.lifetime_xp(), lifetime);
  EXPECT_GT(system.curr_level(), 0);
}

}  // namespace
