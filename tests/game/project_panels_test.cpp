// The project panels in the composed game with its real content: what the display, the editing
// prompt, the reviews panel and the history show, and that every wait for the player has a panel
// with a button that ends it, also after the game is quit and started again in the middle of it.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <string>

#include "core/display_number_converter.hpp"
#include "engine/format.hpp"
#include "engine/ui.hpp"
#include "game/game.hpp"
#include "support/fixtures.hpp"

namespace {

namespace ui = engine::ui;

class ProjectPanelsTest : public ::testing::Test {
 protected:
  static constexpr float kStep = 0.05f;

  std::unique_ptr<game::Game> Start() {
    game::GameOptions options;
    options.data_folder = folder.path();
    options.seed = 7;
    options.step = kStep;
    auto game = std::make_unique<game::Game>(options);
    game->Step();  // loads the saves
    return game;
  }
  template <class T>
  static T& Get(game::Game& game, const std::string& name) {
    return game.assets().Get<T>(name);
  }
  // Pays for a standard project and starts it, with some work and `blockers` blockers on it.
  static Project::Project& StartProject(game::Game& game, const std::string& name,
                                        int blockers) {
    const game::ProjectScene& projects = game.projects();
    Project::ProjectSettings settings{name, &Get<Project::ProjectType>(game, "AnimatedShort"),
                                      &Get<Project::ProjectCategory>(game, "CategoryComedy"),
                                      &Get<Project::ProjectCategory>(game, "GenreSlapstick"),
                                      &Get<Project::ProjectQuality>(game, "QualityStandard")};
    Get<Currency>(game, "Coins").Add(settings.Price(), false);
    EXPECT_TRUE(Get<Currency>(game, "Coins").Purchase(settings.Price()));
    projects.start_project->Raise("test", engine::Box::Of(settings));
    auto* animation = &Get<Project::ProjectContribution>(game, "Animation");
    auto* editing = &Get<Project::ProjectBlocker>(game, "Editing");
    projects.contribute->Raise("test", engine::Box::Of(Project::ProjectAdjustment{
                                           {{animation, 80}}, {{editing, blockers}}}));
    return *projects.manager->current_project();
  }
  // Ticks the calendar until it pauses (the project waits for the player).
  static void TickUntilPaused(game::Game& game) {
    TimeManager& calendar = *game.app().calendar;
    for (int i = 0; i < 144 * 30 && !calendar._paused; ++i) calendar.Tick();
  }
  static void StepSeconds(game::Game& game, double seconds) {
    StepUntil(game, game.host().time().time + seconds);
  }
  static void StepUntil(game::Game& game, double time) {
    while (game.host().time().time < time - 1e-6) game.Step();
  }
  static bool Paused(game::Game& game) { return game.app().calendar->_paused; }
  // The element with this text (an interactable one, unless told), as the window shows it; null
  // when there is none.
  static const ui::Element* Shown(game::Game& game, const std::string& text,
                                  bool interactable = true) {
    game.LayoutUi();
    static std::vector<ui::Element> elements;
    elements = ui::VisibleElements(game.host());
    return ui::FindElementByText(elements, text, interactable);
  }
  // Taps the element with this text where the window shows it; false when it is not there.
  static bool TapText(game::Game& game, const std::string& text) {
    const ui::Element* element = Shown(game, text);
    if (element == nullptr) return false;
    const ui::Rect rect = element->rect;
    return ui::Tap(game.host(), rect.center());
  }

  testing_support::TempDir folder;
};

TEST_F(ProjectPanelsTest, TheDisplayShowsTheRunningProjectAndItsName) {
  auto game = Start();
  const game::ProjectPanelsUi& panels = game->projects().panels;
  ASSERT_NE(panels.display, nullptr);
  ASSERT_NE(panels.name, nullptr);
  EXPECT_FALSE(panels.display->_show_hide->shown());
  Project::Project& project = StartProject(*game, "Pilot", 2);
  EXPECT_TRUE(panels.display->_show_hide->shown());
  // Four contribution kinds and one blocker kind, in the type's order.
  ASSERT_EQ(panels.display->rows_in_use, 5u);
  EXPECT_EQ(panels.display->rows[0]->_label->text, "Animation");
  EXPECT_EQ(panels.display->rows[0]->_value->text, "80");
  EXPECT_EQ(panels.display->rows[4]->_value->text, "2");
  EXPECT_NE(Shown(*game, "Current : Pilot", false), nullptr);

  project.completion_percentage = 0.5f;
  project.OnProjectUpdated.Invoke();
  EXPECT_EQ(panels.display->_completion_text->text, "50%");
  EXPECT_FLOAT_EQ(panels.display->_completion_bar->fill_amount, 0.5f);

  TickUntilPaused(*game);
  ASSERT_TRUE(TapText(*game, "Complete Now"));
  ASSERT_TRUE(project.completed);
  // A completed project leaves the display and hides the current name.
  EXPECT_FALSE(panels.display->_show_hide->shown());
  EXPECT_FALSE(panels.name->_text->object().active_self());
  EXPECT_FALSE(panels.name->_divider->active_self());
}

TEST_F(ProjectPanelsTest, TheEditingPromptsAnswersEditOrCompleteNow) {
  struct Case {
    const char* button;
    bool editing;
    bool completed;
  };
  for (const Case& c : {Case{"Edit First", true, false}, Case{"Complete Now", false, true}}) {
    SCOPED_TRACE(c.button);
    testing_support::TempDir own;
    game::GameOptions options;
    options.data_folder = own.path();
    options.step = kStep;
    game::Game game(options);
    game.Step();
    Project::Project& project = StartProject(game, "Pilot", 3);
    TickUntilPaused(game);
    const auto* prompt = game.projects().panels.editing_prompt;
    ASSERT_TRUE(prompt->shown());
    EXPECT_NE(prompt->_body_text->text.find("Blockers left in the project: 3."), std::string::npos);
    ASSERT_TRUE(TapText(game, c.button));
    EXPECT_FALSE(prompt->shown());
    EXPECT_EQ(project.in_editing_stage, c.editing);
    EXPECT_EQ(project.completed, c.completed);
    // Editing lets the calendar run; completing opens the reviews, and the calendar waits.
    EXPECT_EQ(game.projects().panels.reviews_panel->shown(), c.completed);
    EXPECT_EQ(Paused(game), c.completed);
    if (!c.editing) continue;
    // The staff remove the blockers on their working days; the tick after the last one
    // completes the project.
    const int give_up = TimeManager::_date_time.total_number_days() + 6;
    while (!project.completed && TimeManager::_date_time.total_number_days() < give_up)
      game.Step();
    EXPECT_EQ(project.GetTotalBlockers(), 0);
    EXPECT_TRUE(project.completed);
    EXPECT_TRUE(game.projects().panels.reviews_panel->shown());
  }
}

TEST_F(ProjectPanelsTest, FourReviewsRevealOneSecondApartThenTheAverageAndTheRelease) {
  auto game = Start();
  const game::ProjectPanelsUi& panels = game->projects().panels;
  Project::Project& project = StartProject(*game, "Pilot", 0);
  TickUntilPaused(*game);
  ASSERT_TRUE(TapText(*game, "Complete Now"));
  ASSERT_TRUE(panels.reviews_panel->shown());
  ASSERT_EQ(project.reviews->list.size(), 4u);
  // The summary of the completed project.
  ASSERT_EQ(panels.completed_panel->rows_in_use, 5u);
  EXPECT_EQ(panels.completed_panel->rows[0]->_value->text, "80");

  Project::ProjectReviewsPanel& reviews = *panels.reviews_panel;
  game->Step();  // the reveal begins with the first review
  const double begin = game->host().time().time;
  for (int shown = 1; shown <= 4; ++shown) {
    SCOPED_TRACE(shown);
    EXPECT_EQ(reviews.revealed(), shown);
    StepUntil(*game, begin + shown - 0.1);
    EXPECT_EQ(reviews.revealed(), shown);
    EXPECT_FALSE(reviews.release_shown());
    EXPECT_TRUE(reviews._average_text->text.empty());
    StepUntil(*game, begin + shown + kStep);
  }
  EXPECT_TRUE(reviews.release_shown());
  StepSeconds(*game, 0.5);
  const std::string average = engine::FormatZeroPointZero(project.reviews->average_review_score);
  EXPECT_EQ(reviews._average_text->text, "Average score: " + average);
  const Project::ProjectReviewRow& first = *reviews.rows[0];
  EXPECT_EQ(first._review_text->text, project.reviews->list[0].text);
  EXPECT_EQ(first._score_text->text, engine::FormatZeroPointZero(project.reviews->list[0].score));

  // The release puts the project on sale, closes the panel and lets the calendar run.
  EXPECT_TRUE(Paused(*game));
  ASSERT_TRUE(TapText(*game, "Release"));
  EXPECT_FALSE(reviews.shown());
  ASSERT_TRUE(project.sales.has_value());
  EXPECT_FALSE(Paused(*game));
  EXPECT_EQ(game->projects().sales->_current_sales_projects->Value()->size(), 1u);
  reviews.Release();  // a second release adds nothing
  EXPECT_EQ(game->projects().sales->_current_sales_projects->Value()->size(), 1u);
}

TEST_F(ProjectPanelsTest, EveryWaitForThePlayerIsAnsweredInTheWindowAlsoAfterARestart) {
  {
    auto game = Start();
    StartProject(*game, "Pilot", 2);
    TickUntilPaused(*game);
    EXPECT_TRUE(Paused(*game));
    EXPECT_NE(Shown(*game, "Complete Now"), nullptr);
    EXPECT_NE(Shown(*game, "Edit First"), nullptr);
  }  // quitting at the prompt saves
  {
    auto game = Start();
    StepSeconds(*game, 1.5);  // the first tick ends the production again
    EXPECT_TRUE(Paused(*game));
    ASSERT_NE(Shown(*game, "Complete Now"), nullptr);
    ASSERT_TRUE(TapText(*game, "Complete Now"));
    EXPECT_TRUE(game->projects().manager->current_project()->completed);
    EXPECT_TRUE(Paused(*game));
    StepSeconds(*game, 5);
    EXPECT_NE(Shown(*game, "Release"), nullptr);
  }  // quitting between completion and release saves
  {
    auto game = Start();
    EXPECT_TRUE(Paused(*game));
    EXPECT_TRUE(game->projects().panels.reviews_panel->shown());
    StepSeconds(*game, 5);
    EXPECT_TRUE(Paused(*game));
    ASSERT_TRUE(TapText(*game, "Release"));
    const Project::Project* project = game->projects().manager->current_project();
    ASSERT_NE(project, nullptr);
    EXPECT_TRUE(project->sales.has_value());
    EXPECT_FALSE(Paused(*game));
    const int day = TimeManager::_date_time.total_number_days();
    for (int i = 0; i < 144; ++i) game->app().calendar->Tick();
    EXPECT_EQ(TimeManager::_date_time.total_number_days(), day + 1);
    EXPECT_EQ(project->sales->current_sales_day, 1);
  }
}

TEST_F(ProjectPanelsTest, TheHistoryAddsARowPerNewEntryOnlyAndTheSalesPanelShowsTheNewest) {
  auto game = Start();
  const game::ProjectPanelsUi& panels = game->projects().panels;
  auto& history = game->app().data_manager->world().projects_past;
  Project::ProjectSaveDataSimple entry;
  entry.name = "Pilot";
  entry.rating = 6.25f;
  entry.sales = 12500;
  entry.start_date_time = TimeManager::_date_time;
  history.SetValue({entry});

  ASSERT_TRUE(TapText(*game, "History"));
  ASSERT_TRUE(panels.history_panel->_show_hide->shown());
  ASSERT_EQ(panels.history_panel->rows.size(), 1u);
  const Project::ProjectHistoryPanel& row = *panels.history_panel->rows[0];
  const DateTimeData& start = entry.start_date_time;
  EXPECT_EQ(row._date_text->text, fmt::format("{}.{}.{}", start.year(), start._month,
                                              start.current_week_in_month()));
  EXPECT_EQ(row._title_text->text, "Pilot");
  EXPECT_EQ(row._rating_text->text, "6.3");
  EXPECT_EQ(row._sales_text->text, "$12.5k");
  // Closed with the back key and opened again: nothing new, nothing added.
  EXPECT_TRUE(ui::CloseTopPanel(game->host()));
  ASSERT_TRUE(TapText(*game, "History"));
  EXPECT_EQ(panels.history_panel->rows.size(), 1u);
  panels.history_panel->_show_hide->Hide();
  entry.name = "Sequel";
  auto entries = history.Value();
  entries.push_back(entry);
  history.SetValue(entries);
  ASSERT_TRUE(TapText(*game, "History"));
  ASSERT_EQ(panels.history_panel->rows.size(), 2u);
  EXPECT_EQ(panels.history_panel->rows[1]->_title_text->text, "Sequel");
  // A history longer than the panel opens at its newest rows and scrolls back to the oldest.
  panels.history_panel->_show_hide->Hide();
  entries = history.Value();
  for (int i = 0; i < 40; ++i) entries.push_back(entry);
  entries.back().name = "Newest";
  history.SetValue(entries);
  ASSERT_TRUE(TapText(*game, "History"));
  Project::ProjectTopProjectsPanel& list = *panels.history_panel;
  ASSERT_EQ(list.rows.size(), 42u);
  const std::size_t shown = list.rows_shown();
  ASSERT_GT(shown, 3u);
  ASSERT_LT(shown, 42u);
  EXPECT_EQ(list.first_shown() + shown, 42u);
  EXPECT_NE(Shown(*game, "Newest", false), nullptr);
  EXPECT_EQ(Shown(*game, "Pilot", false), nullptr);
  list.Scroll(-100);
  EXPECT_EQ(list.first_shown(), 0u);
  EXPECT_NE(Shown(*game, "Pilot", false), nullptr);
  EXPECT_EQ(Shown(*game, "Newest", false), nullptr);

  // One menu at a time: the sales panel closes the history. With nothing on sale it is empty;
  // then it shows the newest release's weeks.
  ASSERT_TRUE(TapText(*game, "Sales"));
  EXPECT_FALSE(panels.history_panel->_show_hide->shown());
  const Project::ProjectSalesPanelPersistent& sales = *panels.sales_panel;
  EXPECT_TRUE(sales._title_text->text.empty());
  EXPECT_TRUE(sales._graph->points.empty());
  ui::CloseTopPanel(game->host());
  Project::Project& project = StartProject(*game, "Pilot", 0);
  TickUntilPaused(*game);
  ASSERT_TRUE(TapText(*game, "Complete Now"));
  StepSeconds(*game, 5);
  ASSERT_TRUE(TapText(*game, "Release"));
  for (int i = 0; i < 144 * 8; ++i) game->app().calendar->Tick();
  ASSERT_EQ(project.sales->sales_data.size(), 8u);
  ASSERT_TRUE(TapText(*game, "Sales"));
  EXPECT_EQ(sales._title_text->text, "Pilot");
  EXPECT_EQ(sales._units_text->text,
            Utilities::DisplayNumberConverter::ConvertNumber(project.sales->GetTotalUnitsSold()) +
                " Units Sold");
  EXPECT_EQ(sales._graph->points, Project::WeeklyRevenuePoints(*project.sales));
  EXPECT_FALSE(sales._graph->x_labels.empty());
  EXPECT_EQ(sales._graph->x_labels[0].text, "W0");
  EXPECT_EQ(sales._graph->y_labels.front().text, "$0");
  // The window lists the graph with its labels.
  game->LayoutUi();
  const auto elements = ui::VisibleElements(game->host());
  const ui::Element* graph =
      ui::FindElementByPath(elements, "Canvas/Project Sales Panel/Content/Graph");
  ASSERT_NE(graph, nullptr);
  EXPECT_EQ(graph->text.rfind("W0", 0), 0u);
}

}  // namespace
