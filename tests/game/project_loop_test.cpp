// One project through the composed game and its real content, only through the channels the
// panels use: start, production days, the editing prompt, completion, reviews, release, daily
// sales into the coins and the history entry, with the game quit and started again halfway
// through production and halfway through the sales.
#include <gtest/gtest.h>

#include <algorithm>

#include "core/component_listener.hpp"
#include "game/game.hpp"
#include "support/fixtures.hpp"

namespace {

class ProjectLoopTest : public ::testing::Test {
 protected:
  std::unique_ptr<game::Game> Start() {
    game::GameOptions options;
    options.data_folder = folder.path();
    options.seed = 7;
    auto game = std::make_unique<game::Game>(options);
    game->Step();  // loads the saves
    return game;
  }
  template <class T>
  static T& Get(game::Game& game, const std::string& name) {
    return game.assets().Get<T>(name);
  }
  // Ticks until the calendar's running day count reaches `day` (or it pauses).
  static void TickToDay(game::Game& game, int day) {
    TimeManager& calendar = *game.app().calendar;
    for (int i = 0; i < 144 * 40 && TimeManager::_date_time.total_number_days() < day; ++i) {
      if (calendar._paused) return;
      calendar.Tick();
    }
  }
  static int Today() { return TimeManager::_date_time.total_number_days(); }

  testing_support::TempDir folder;
};

TEST_F(ProjectLoopTest, AProjectIsMadeReviewedSoldAndRemembered) {
  int start_day = 0;
  double coins_at_release = 0;
  {
    auto game = Start();
    const game::ProjectScene& projects = game->projects();
    auto& coins = Get<Currency>(*game, "Coins");
    ASSERT_EQ(coins.Value(), 500);
    // The new-project flow pays for the picks, then sends them.
    Project::ProjectSettings settings{"Pilot", &Get<Project::ProjectType>(*game, "AnimatedShort"),
                                      &Get<Project::ProjectCategory>(*game, "CategoryComedy"),
                                      &Get<Project::ProjectCategory>(*game, "GenreSlapstick"),
                                      &Get<Project::ProjectQuality>(*game, "QualityStandard")};
    ASSERT_TRUE(settings.category->discovered());
    ASSERT_TRUE(coins.Purchase(settings.Price()));
    projects.start_project->Raise("test", engine::Box::Of(settings));
    ASSERT_NE(projects.manager->current_project(), nullptr);
    start_day = Today();
    auto* animation = &Get<Project::ProjectContribution>(*game, "Animation");
    auto* editing = &Get<Project::ProjectBlocker>(*game, "Editing");
    projects.contribute->Raise(
        "test", engine::Box::Of(Project::ProjectAdjustment{{{animation, 120}}, {{editing, 3}}}));
    TickToDay(*game, start_day + 2);
    EXPECT_FLOAT_EQ(projects.manager->current_project()->completion_percentage, 0.4f);
  }  // quitting saves

  {
    auto game = Start();
    const game::ProjectScene& projects = game->projects();
    Project::Project* project = projects.manager->current_project();
    ASSERT_NE(project, nullptr);
    EXPECT_EQ(project->settings.name, "Pilot");
    EXPECT_EQ(project->GetTotalContributions(), 120);
    EXPECT_EQ(project->GetTotalBlockers(), 3);
    int prompts = 0;
    auto& ears = game->host().CreateObject("Ears").AddComponent<ComponentListener>();
    ears.Add(*projects.manager->_prompt_for_editing, [&] { ++prompts; });
    TickToDay(*game, start_day + 6);
    EXPECT_EQ(prompts, 1);
    EXPECT_EQ(Today(), start_day + 5);  // the calendar waits for the answer
    projects.proceed_with_editing->Raise("test", true);
    game->app().calendar->Tick();
    EXPECT_FALSE(project->completed);
    // Staff remove the blockers: one edit each.
    auto& edits = Get<Currency>(*game, "Edits");
    const double edits_before = edits.Value();
    auto* editing = &Get<Project::ProjectBlocker>(*game, "Editing");
    projects.contribute->Raise("test",
                               engine::Box::Of(Project::ProjectAdjustment{{}, {{editing, -3}}}));
    EXPECT_EQ(edits.Value(), edits_before + 3);
    game->app().calendar->Tick();
    ASSERT_TRUE(project->completed);
    EXPECT_TRUE(Get<Project::ProjectCategoryCombo>(*game, "ComboComedySlapstick").discovered);
    EXPECT_EQ(project->settings.category->xp_system->lifetime_xp(), 120);
    EXPECT_EQ(project->settings.genre->xp_system->lifetime_xp(), 120);
    ASSERT_TRUE(project->reviews.has_value());
    EXPECT_EQ(project->reviews->list.size(), 4u);
    EXPECT_GT(project->reviews->average_review_score, 0);
    EXPECT_TRUE(game->app().calendar->_paused);  // until the reviews are closed

    auto& coins = Get<Currency>(*game, "Coins");
    coins_at_release = coins.Value();
    projects.release_project->Raise("test", true);
    projects.reviews_closed->Raise("test", true);
    ASSERT_TRUE(project->sales.has_value());
    const int release_day = Today();
    TickToDay(*game, release_day + 10);
    EXPECT_EQ(project->sales->current_sales_day, 10);
    EXPECT_GT(coins.Value(), coins_at_release);
    EXPECT_FLOAT_EQ(static_cast<float>(coins.Value() - coins_at_release),
                    project->sales->GetTotalRevenue());
    coins_at_release = coins.Value();
  }

  {
    auto game = Start();
    const game::ProjectScene& projects = game->projects();
    const auto& on_sale = game->projects().sales->_current_sales_projects->Value();
    ASSERT_TRUE(on_sale.has_value());
    ASSERT_EQ(on_sale->size(), 1u);
    const std::shared_ptr<Project::Project> project = on_sale->front();
    EXPECT_EQ(project->sales->sales_days_remaining, 10);
    EXPECT_TRUE(projects.sales->processing_days());
    // The rest of the period, at one day per day.
    TickToDay(*game, Today() + 11);
    EXPECT_TRUE(on_sale->empty());
    EXPECT_EQ(project->sales->sales_data.size(), 20u);
    const auto& history = game->app().data_manager->world().projects_past.Value();
    ASSERT_EQ(history.size(), 1u);
    EXPECT_EQ(history[0].name, "Pilot");
    EXPECT_EQ(history[0].category_key, "comedy");
    EXPECT_FLOAT_EQ(history[0].sales, project->sales->GetTotalRevenue());
    EXPECT_FLOAT_EQ(history[0].rating, project->reviews->average_review_score);
    EXPECT_GT(Get<Currency>(*game, "Coins").Value(), coins_at_release);
    game->Quit();
    EXPECT_EQ(game->app().data_manager->world().doubles.Get("coins", 0),
              Get<Currency>(*game, "Coins").Value());
  }
}

TEST_F(ProjectLoopTest, TheAutomaticPlayerStartsReleasesAndMarkets) {
  game::GameOptions options;
  options.data_folder = folder.path();
  options.seed = 7;
  options.autoplay = true;
  options.step = 1.0f;  // a calendar tick a frame
  game::Game game(options);
  for (std::int64_t i = 0, frames = game.FramesForDays(14); i < frames; ++i) game.Step();
  const game::AutoPlayer& player = *game.auto_player();
  EXPECT_EQ(player.projects_started(), 2);  // the second right after the first one's release
  EXPECT_EQ(player.projects_released(), 1);
  const Project::Project* current = game.projects().manager->current_project();
  ASSERT_NE(current, nullptr);
  // Started through the new-project panel, under one of its titles.
  const auto& titles = game.assets().Get<Utilities::Generic::SharedStringList>("ProjectTitles");
  EXPECT_NE(std::find(titles.Value().begin(), titles.Value().end(), current->settings.name),
            titles.Value().end())
      << current->settings.name;
  EXPECT_GT(current->GetTotalContributions(), 0);  // the work button's taps
  ASSERT_TRUE(game.projects().sales->_current_sales_projects->Value().has_value());
  EXPECT_EQ(game.projects().sales->_current_sales_projects->Value()->size(), 1u);
  // It saves for a bigger office while its desks fill up, and markets once it has room to grow.
  for (std::int64_t i = 0, frames = game.FramesForDays(30); i < frames; ++i) game.Step();
  EXPECT_GE(player.office_upgrades(), 1);
  EXPECT_GE(player.campaigns_bought(), 1);
}

}  // namespace
