// The first world's money, as bands over seeded runs: the automatic player moves into the second
// office within its first two months and never goes into debt while the payroll grows, and its
// team grows, trains and levels up; a studio
// that stops releasing runs dry and lives on the weekly grant. The pacing bands of the first world
// as content/README.md describes them: the first release, the first hire and the second office
// early on, a prestige worth doing in the second half of the first year, and each kind of
// spending taking a visible share on the way there.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <ostream>
#include <string>

#include "core/component_listener.hpp"
#include "economy/currency.hpp"
#include "economy/xp_system.hpp"
#include "game/game.hpp"
#include "office/office_data.hpp"
#include "staff/npc_controller.hpp"
#include "support/fixtures.hpp"
#include "worlds/prestige.hpp"

namespace {

int Today() {
  return TimeManager::_date_time.total_number_days();
}

class BalanceTest : public ::testing::Test {
 protected:
  std::unique_ptr<game::Game> Start(bool autoplay, std::uint64_t seed, bool studio_events = false) {
    game::GameOptions options;
    options.data_folder = folder.path();
    options.seed = seed;
    options.autoplay = autoplay;
    options.studio_events = studio_events;
    options.step = 1.0f;  // a calendar tick a frame
    return std::make_unique<game::Game>(options);
  }
  static const Currency& Coins(game::Game& game) { return game.assets().Get<Currency>("Coins"); }
  static int OfficeLevel(game::Game& game) {
    return game.scene().office_manager->_office_data->level->curr_tier_curr_level();
  }

  testing_support::TempDir folder;
};

TEST_F(BalanceTest, TheAutomaticPlayerGrowsIntoTheSecondOfficeAndPaysAndTrainsItsStaff) {
  auto game = Start(true, 7);
  const NPC::NPCStaffManager& roster = *game->staff().roster;
  int second_office_day = -1;
  double lowest = Coins(*game).Value();
  int months = 0;
  double paid_before = 0;
  int unpaid_months = 0;
  game->Step();  // the world loads
  const int first_day = Today();
  int day = first_day;
  for (std::int64_t i = 0, frames = game->FramesForDays(120); i < frames; ++i) {
    game->Step();
    lowest = std::min(lowest, Coins(*game).Value());
    if (Today() == day) continue;
    day = Today();
    if (second_office_day < 0 && OfficeLevel(*game) >= 1) second_office_day = day - first_day;
    if (roster.salary_months > months) {  // a month change: its salaries were paid
      months = roster.salary_months;
      if (roster.salaries_paid <= paid_before) ++unpaid_months;
      paid_before = roster.salaries_paid;
    }
  }
  EXPECT_GE(second_office_day, 15);
  EXPECT_LE(second_office_day, 60);
  EXPECT_GE(lowest, 0);
  EXPECT_EQ(months, 4);
  EXPECT_EQ(unpaid_months, 0);
  const game::AutoPlayer& player = *game->auto_player();
  EXPECT_GT(player.hires(), 0);  // the payroll grows with the office
  EXPECT_GT(game->staff().members().size(), 3u);
  EXPECT_GE(player.trainings_collected(), 1);
  EXPECT_GT(player.spent_on_training(), 0);
  int highest_level = 0;
  for (const NPC::NPCController* member : game->staff().members())
    highest_level = std::max(highest_level, member->npc_data().xp_system->cascade_level());
  EXPECT_GT(highest_level, 1);
  // Salaries are the studio's running cost: more than its productions and hiring together.
  EXPECT_GT(roster.salaries_paid, player.spent_on_projects() + player.spent_on_hires());
}

TEST_F(BalanceTest, AStudioThatStopsReleasingRunsDryAndLivesOnTheWeeklyGrant) {
  auto game = Start(false, 7);
  game->Step();  // the world loads
  const game::ProjectScene& projects = game->projects();
  // One release, made by the staff alone; then the studio stops.
  const auto& assets = game->assets();
  Project::ProjectSettings settings{"Last One", &assets.Get<Project::ProjectType>("AnimatedShort"),
                                    &assets.Get<Project::ProjectCategory>("CategoryComedy"),
                                    &assets.Get<Project::ProjectCategory>("GenreSlapstick"),
                                    &assets.Get<Project::ProjectQuality>("QualityStandard")};
  projects.start_project->Raise("test", engine::Box::Of(settings));
  auto& ears = game->host().CreateObject("Ears").AddComponent<ComponentListener>();
  ears.Add(*projects.manager->_prompt_for_editing,
           [&projects] { projects.proceed_with_editing->Raise("test", false); });
  ears.Add(*projects.manager->_project_completed, [&projects] {
    projects.release_project->Raise("test", true);
    projects.reviews_closed->Raise("test", true);
  });
  const double grant = projects.sales->_currency_grant_amount;
  double lowest = Coins(*game).Value();
  int grants = 0;
  double before = lowest;
  for (std::int64_t i = 0, frames = game->FramesForDays(150); i < frames; ++i) {
    game->Step();
    const double now = Coins(*game).Value();
    lowest = std::min(lowest, now);
    if (now - before == grant) ++grants;
    before = now;
  }
  ASSERT_FALSE(game->app().data_manager->world().projects_past.Value().empty());
  EXPECT_GE(lowest, 0);  // salaries it cannot pay are not charged
  EXPECT_LE(lowest, projects.sales->_minimum_currency_threshold);
  EXPECT_GE(grants, 1);
}

// Plays `game` a frame at a time until `done` says so at a day change or `last_day` is over;
// returns the lowest coin balance seen on any frame.
template <class Done>
double PlayUntil(game::Game& game, int last_day, Done done) {
  game.Step();  // the world loads
  const int first_day = Today();
  const Currency& coins = game.assets().Get<Currency>("Coins");
  double lowest = coins.Value();
  for (int day = first_day; day - first_day < last_day;) {
    game.Step();
    lowest = std::min(lowest, coins.Value());
    if (Today() == day) continue;
    day = Today();
    if (done(day - first_day)) break;
  }
  return lowest;
}

struct EarlyCase {
  std::uint64_t seed;
  bool studio_events;
};

void PrintTo(const EarlyCase& c, std::ostream* out) {
  *out << "seed " << c.seed << (c.studio_events ? " with" : " without") << " studio events";
}

class EarlyPacing : public BalanceTest, public ::testing::WithParamInterface<EarlyCase> {};

// The day numbers are those of the balance report: day N is the N-th in-game day's end.
TEST_P(EarlyPacing, FirstReleaseFirstHireAndSecondOfficeComeEarly) {
  auto game = Start(true, GetParam().seed, GetParam().studio_events);
  const game::AutoPlayer& player = *game->auto_player();
  int release_day = -1, hire_day = -1, office_day = -1;
  const double lowest = PlayUntil(*game, 60, [&](int day) {
    if (release_day < 0 && player.projects_released() > 0) release_day = day;
    if (hire_day < 0 && player.hires() > 0) hire_day = day;
    if (office_day < 0 && OfficeLevel(*game) >= 1) office_day = day;
    return release_day >= 0 && hire_day >= 0 && office_day >= 0;
  });
  EXPECT_GE(release_day, 1);
  EXPECT_LE(release_day, 10);
  EXPECT_GE(hire_day, 1);
  EXPECT_LE(hire_day, 3);
  EXPECT_GE(office_day, 15);
  EXPECT_LE(office_day, 60);
  EXPECT_GE(lowest, 0);
}

INSTANTIATE_TEST_SUITE_P(Seeds, EarlyPacing,
                         ::testing::Values(EarlyCase{7, true}, EarlyCase{11, true},
                                           EarlyCase{23, true}, EarlyCase{7, false}),
                         [](const ::testing::TestParamInfo<EarlyCase>& info) {
                           return "Seed" + std::to_string(info.param.seed) +
                                  (info.param.studio_events ? "WithEvents" : "WithoutEvents");
                         });

// A prestige becomes worth doing (the menu's requirement met and the gems at least the automatic
// player's minimum) between days 150 and 400, never in debt on the way; salaries, marketing,
// unlocks, offices and training each take at least 3 % of the coins spent until then.
TEST_F(BalanceTest, APrestigeIsWorthDoingInTheSecondHalfOfTheFirstYear) {
  auto game = Start(true, 7, true);
  const game::WorldScene& worlds = game->worlds();
  ASSERT_NE(worlds.menu, nullptr);
  ASSERT_NE(worlds.prestige, nullptr);
  const auto available = [&worlds] {
    return worlds.prestige->prestiges() > 0 ||
           (worlds.menu->RequirementMet() &&
            worlds.prestige->GetNewPrestigePoints() >= worlds.auto_rule.min_gems);
  };
  int available_day = -1;
  const double lowest = PlayUntil(*game, 400, [&](int day) {
    if (available()) available_day = day;
    return available_day >= 0;
  });
  EXPECT_GE(available_day, 150);
  EXPECT_LE(available_day, 400);
  EXPECT_GE(lowest, 0);

  const game::AutoPlayer& player = *game->auto_player();
  const double salaries = game->staff().roster->salaries_paid;
  const double spent = salaries + player.spent_on_projects() + player.spent_on_hires() +
                       player.spent_on_marketing() + player.spent_on_unlocks() +
                       player.spent_on_offices() + player.spent_on_training();
  ASSERT_GT(spent, 0);
  const struct {
    const char* kind;
    double coins;
  } shares[] = {{"salaries", salaries},
                {"marketing", player.spent_on_marketing()},
                {"unlocks", player.spent_on_unlocks()},
                {"offices", player.spent_on_offices()},
                {"training", player.spent_on_training()}};
  for (const auto& share : shares) EXPECT_GE(share.coins / spent, 0.03) << share.kind;
}

}  // namespace
