// The debug console's commands on a running game: each goes through the game's own operations
// and answers with a line; bad input gets its usage and changes nothing.
#include "game/dev_commands.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "calendar/time_manager.hpp"
#include "economy/currency.hpp"
#include "engine/format.hpp"
#include "game/game.hpp"
#include "projects/project_catalogue.hpp"
#include "staff/npc_controller.hpp"
#include "support/fixtures.hpp"
#include "support/game_fixtures.hpp"

namespace {

// The steps run in order on one game and build on each other, so each compares with a value read
// just before its command, not with a fixed number.
TEST(DevCommands, EachCommandPlaysThroughTheGamesOwnOperations) {
  testing_support::TempDir folder;
  auto game = testing_support::StartGame(folder.path());
  const auto& coins = game->assets().Get<Currency>("Coins");
  const double before = coins.Value();
  EXPECT_EQ(game::RunDevCommand(*game, "coins 1000"), "Coins: " + engine::FormatN0(before + 1000));
  EXPECT_DOUBLE_EQ(coins.Value(), before + 1000);
  // A word in place of the number must leave the balance at the sum the first command reached.
  EXPECT_EQ(game::RunDevCommand(*game, "coins lots"), "usage: coins N");
  EXPECT_DOUBLE_EQ(coins.Value(), before + 1000);

  const int day = TimeManager::_date_time.total_number_days();
  EXPECT_EQ(game::RunDevCommand(*game, "days 2"), "played 2 days");
  EXPECT_EQ(TimeManager::_date_time.total_number_days(), day + 2);

  const std::size_t members = game->staff().members().size();
  // Searching backwards from position 0 can match only at the start, so this checks the prefix and
  // leaves the rest of the answer open.
  EXPECT_EQ(game::RunDevCommand(*game, "hire").rfind("hired ", 0), 0u);
  ASSERT_EQ(game->staff().members().size(), members + 1);
  // The name is copied before the firing, so the expected answer does not depend on the member
  // afterwards.
  const std::string name = game->staff().members().back()->npc_data().name;
  EXPECT_EQ(game::RunDevCommand(*game, "fire " + name), "fired " + name);
  EXPECT_EQ(game->staff().members().size(), members);
  // The name contains a space: all the words after the command count as one name.
  EXPECT_EQ(game::RunDevCommand(*game, "fire Nobody Here"), "nobody called Nobody Here");

  EXPECT_NE(game::RunDevCommand(*game, "unlock"), "discovered 0");
  for (Project::ProjectCategory* category :
       game->assets().Get<Project::ProjectCategories>("Categories").Value())
    EXPECT_TRUE(category->discovered()) << category->name();

  EXPECT_EQ(game::RunDevCommand(*game, "save"), "saved");
  EXPECT_TRUE(std::filesystem::exists(folder.path() / "velk_world_1.json"));
  EXPECT_EQ(game::RunDevCommand(*game, "event"), "studio events are off");
  // One requested entry comes back without a line break, not even a trailing one.
  EXPECT_EQ(game::RunDevCommand(*game, "log 1").find('\n'), std::string::npos);
  EXPECT_EQ(game::RunDevCommand(*game, "jump").rfind("unknown command \"jump\"", 0), 0u);
  // Checked before the load too, to show that none of the earlier commands, save included, raised
  // the request.
  EXPECT_FALSE(game->reload_requested());
  game::RunDevCommand(*game, "load");
  EXPECT_TRUE(game->reload_requested());
}

}  // namespace
