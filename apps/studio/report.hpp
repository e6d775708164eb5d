#pragma once

// The balance report of a headless run: one row of the studio's numbers per in-game day, written
// as a CSV table, and a plot of the main curves laid out from the "Balance Report" prefab.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/asset.hpp"
#include "engine/host.hpp"
#include "game/game.hpp"

namespace studio {

// The studio at the end of one in-game day, read from the game's own state.
struct BalanceRow {
  std::int64_t day = 0;  // in-game days since the player's data loaded
  double coins = 0;
  double gems = 0;
  double edits = 0;
  double lifetime_coins = 0;
  std::int64_t staff = 0;
  double salaries_paid = 0;       // this run
  std::int64_t office_level = 0;  // 1 for the first office
  std::int64_t users = 0;
  std::int64_t projects_released = 0;  // on sale now or in the history
  double average_review = 0;           // over those releases; 0 before the first
  std::int64_t prestige_count = 0;     // prestiges done in this world
  double prestige_gems = 0;            // what a prestige would pay now
  bool prestige_available = false;     // the menu's requirement is met
  // Coins the automatic player spent this run, by what they bought (0 without it).
  double spent_projects = 0;
  double spent_hires = 0;  // recruitment drives and hiring prices
  double spent_marketing = 0;
  double spent_unlocks = 0;  // categories and genres
  double spent_offices = 0;
  double spent_training = 0;
};

BalanceRow SampleBalance(const game::Game& game, std::int64_t day);

// The header line and one line per row.
std::string BalanceCsv(const std::vector<BalanceRow>& rows);

// Instantiates the "Balance Report" prefab in `host` (a host of its own, for an offscreen canvas)
// and writes the rows into its graphs and legends. Returns the canvas's size in pixels, the size
// to draw it at.
glm::ivec2 BuildBalancePlot(engine::Host& host, const engine::AssetRegistry& assets,
                            const std::vector<BalanceRow>& rows);

// Writes DIR/report.csv; throws std::runtime_error when it cannot.
void WriteBalanceCsv(const std::filesystem::path& folder, const std::vector<BalanceRow>& rows);

}  // namespace studio
