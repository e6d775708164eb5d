// A project's life through the project manager: start, contributions, the production phase, the
// editing prompt, completion, and the save records of current, on-sale and finished projects.
#include <gtest/gtest.h>

#include "project_fixtures.hpp"

namespace {

using Project::BlockerCounts;
using Project::ContributionCounts;
using Project::ProjectAdjustment;
using projects_testing::ProjectTest;

// Drives the manager through its public calls and reads the results from the shared values,
// channels and world container that ProjectTest set up.
class ProjectManagerTest : public ProjectTest {
 protected:
  // Starts the project the way a channel would, with the settings boxed as a payload. The start is
  // raised inside this call, so a test that wants to see it must call Record first.
  Project::ProjectManager& StartFirst() {
    Project::ProjectManager& manager = MakeManager();
    manager.StartNewProject(engine::Box::Of(Settings()));
    return manager;
  }
  // Reads the same shared value the manager writes. It must hold a project: after
  // current->SetValue(nullptr), this may be used only once a load or start has filled it again.
  Project::Project& Current() { return *current->Value(); }
};

TEST_F(ProjectManagerTest, CountsStayTrackedAndNeverGoBelowZero) {
  Project::Project project(Settings(), TimeManager::GetDateTimeData(), nullptr, nullptr);
  // The counts are seeded from the type's valid lists, so each tracked kind has an entry before
  // any work arrives.
  ASSERT_EQ(project.project_contributions.size(), 2u);
  ASSERT_EQ(project.project_blockers.size(), 1u);
  int updates = 0;
  project.OnProjectUpdated.Add({nullptr, "count"}, [&] { ++updates; });
  project.AdjustContribution(animation, 3);
  // 3 - 5 stops at 0 rather than -2, and the clamped change still raises an update, which makes
  // two in all.
  project.AdjustContribution(animation, -5);
  EXPECT_EQ(project.ContributionCount(animation), 0);
  auto& untracked = MakeContribution("Sound", "sound");
  project.AdjustContribution(&untracked, 4);  // not tracked by the type: ignored, no update
  EXPECT_EQ(updates, 2);
  project.AdjustBlocker(editing, 2);
  project.AdjustContribution(story, 7);
  EXPECT_EQ(project.GetTotalContributions(), 7);
  EXPECT_EQ(project.GetTotalBlockers(), 2);
}

// Progress counts whole calendar days, not hours. A two-day project started on day 4 at noon is at
// 0 for the rest of day 4, at 1/2 on day 5, and done at midnight on day 6, only 36 hours after the
// start.
TEST_F(ProjectManagerTest, ProgressMovesOncePerDayAndEndsAtTheFirstTickOfTheFinishDay) {
  TimeManager::_date_time = DateTimeData(4, 1, 1, 12, 0);
  int finished = 0;
  Project::Project project(Settings(), TimeManager::GetDateTimeData(), nullptr,
                           [&] { ++finished; });
  EXPECT_EQ(project.finish_date_time().total_number_days(),
            project.start_date_time().total_number_days() + 2);
  project.UpdateProgress(DateTimeData(4, 1, 1, 23, 50));
  EXPECT_FLOAT_EQ(project.completion_percentage, 0.0f);
  project.UpdateProgress(DateTimeData(5, 1, 1, 13, 0));
  EXPECT_FLOAT_EQ(project.completion_percentage, 0.5f);
  EXPECT_EQ(finished, 0);
  project.UpdateProgress(DateTimeData(6, 1, 1, 0, 0));
  EXPECT_FLOAT_EQ(project.completion_percentage, 1.0f);
  EXPECT_EQ(finished, 1);

  // With no days to divide by, the project must still reach 1.0, and it does so at the first
  // update on its start day.
  quality->duration_in_days = 0;
  Project::Project instant(Settings(), TimeManager::GetDateTimeData(), nullptr,
                           [&] { ++finished; });
  instant.UpdateProgress(TimeManager::GetDateTimeData());
  EXPECT_FLOAT_EQ(instant.completion_percentage, 1.0f);
  EXPECT_EQ(finished, 2);
}

TEST_F(ProjectManagerTest, OnlyOneProjectRunsUntilItCompletes) {
  Record({"Started", "StartedAnalytics", "Completed", "PromptForEditing"});
  Project::ProjectManager& manager = StartFirst();
  ASSERT_NE(manager.current_project(), nullptr);
  Project::Project* first = manager.current_project();
  EXPECT_TRUE(first->subscribed());
  manager.StartNewProject(engine::Box::Of(Settings("Second")));  // in production
  EXPECT_EQ(manager.current_project(), first);
  // Called directly to reach the prompt without ticking through the two days.
  manager.ProjectContributionsFinished();  // awaiting the decision
  EXPECT_TRUE(calendar->_paused);
  manager.StartNewProject(engine::Box::Of(Settings("Second")));
  EXPECT_EQ(manager.current_project(), first);
  manager.ProceedWithEditing(true);  // editing
  EXPECT_FALSE(calendar->_paused);
  manager.StartNewProject(engine::Box::Of(Settings("Second")));
  EXPECT_EQ(manager.current_project(), first);
  manager.StartNewProject(engine::Box::Of(42));  // not settings
  // Answering false completes the project from the editing phase too, not only from the prompt.
  manager.ProceedWithEditing(false);
  EXPECT_TRUE(first->completed);
  EXPECT_FALSE(first->subscribed());
  // By now the first project is complete and would give way to a new one, so it is the empty box
  // alone that makes this start fail. A completed project stays current until it is replaced.
  manager.StartNewProject(engine::Box{});
  EXPECT_EQ(manager.current_project(), first);
  manager.StartNewProject(engine::Box::Of(Settings("Second")));
  EXPECT_EQ(manager.current_project()->settings.name, "Second");
  // The refused starts leave no trace here. Completion raises Started with false before Completed,
  // and the accepted second start repeats the opening pair.
  EXPECT_EQ(raised,
            (std::vector<std::string>{"Started:true", "StartedAnalytics:true",
                                      "PromptForEditing:true", "Started:false", "Completed:true",
                                      "Started:true", "StartedAnalytics:true"}));
}

TEST_F(ProjectManagerTest, ContributionsArriveAsOnePayloadOfBothMaps) {
  Project::ProjectManager& manager = StartFirst();
  int updates = 0;
  Current().OnProjectUpdated.Add({nullptr, "count"}, [&] { ++updates; });
  // Each map entry is applied as its own adjustment, so two contributions and one blocker raise
  // three updates.
  manager.AdjustProject(
      engine::Box::Of(ProjectAdjustment{{{animation, 4}, {story, 0}}, {{editing, 3}}}));
  EXPECT_EQ(Current().ContributionCount(animation), 4);
  EXPECT_EQ(Current().BlockerCount(editing), 3);
  EXPECT_EQ(updates, 3);  // the 0 entry counts too
  // Other shapes are ignored.
  manager.AdjustProject(engine::Box::Of(
      std::make_pair(BlockerCounts{{editing, 1}}, ContributionCounts{{animation, 1}})));
  manager.AdjustProject(engine::Box::Of(ContributionCounts{{animation, 1}}));
  EXPECT_EQ(Current().ContributionCount(animation), 4);
  // Removing more blockers than there are earns an edit for each one asked.
  manager.AdjustProject(engine::Box::Of(ProjectAdjustment{{}, {{editing, -5}}}));
  EXPECT_EQ(Current().BlockerCount(editing), 0);
  EXPECT_EQ(edits->Value(), 5);
}

TEST_F(ProjectManagerTest, EditingCompletesAtTheFirstTickWithoutBlockers) {
  Project::ProjectManager& manager = StartFirst();
  // Blockers present at the finish day are what keep the editing phase open later on.
  manager.AdjustBlocker(editing, 2);
  TickToNextDay();
  TickToNextDay();  // the finish day: the prompt pauses the calendar
  EXPECT_TRUE(calendar->_paused);
  manager.ProceedWithEditing(true);
  // Answering true resumed the calendar, so this tick reaches the project, but the two blockers
  // left keep it from completing.
  calendar->Tick();
  EXPECT_FALSE(Current().completed);
  // Removing the last blockers pays two edits but does not complete the project by itself; the
  // next tick does.
  manager.AdjustBlocker(editing, -2);
  EXPECT_EQ(edits->Value(), 2);
  calendar->Tick();
  EXPECT_TRUE(Current().completed);
  EXPECT_TRUE(calendar->_paused);  // until the reviews are closed
  // Completed: further work is ignored.
  manager.AdjustProject(engine::Box::Of(ProjectAdjustment{{{animation, 4}}, {}}));
  EXPECT_EQ(Current().ContributionCount(animation), 0);
}

TEST_F(ProjectManagerTest, CompletionDiscoversTheComboAndGivesXPToGenreAndCategory) {
  Project::ProjectManager& manager = StartFirst();
  // XP is the contributions less the blockers still left: 150 + 100 - 30 = 220. Genre and category
  // each get the full amount, and 220 at 100 a level puts the category at level 2.
  manager.AdjustProject(
      engine::Box::Of(ProjectAdjustment{{{animation, 150}, {story, 100}}, {{editing, 30}}}));
  manager.ProceedWithEditing(false);  // released with its blockers
  EXPECT_TRUE(combo_ax->discovered);
  EXPECT_EQ(genre_x->xp_system->lifetime_xp(), 220);
  EXPECT_EQ(category_a->xp_system->lifetime_xp(), 220);
  EXPECT_EQ(category_a->xp_system->curr_level(), 2);
  EXPECT_EQ(category_b->xp_system->lifetime_xp(), 0);
  // Answering the prompt again changes nothing.
  manager.ProceedWithEditing(false);
  EXPECT_EQ(category_a->xp_system->lifetime_xp(), 220);
}

TEST_F(ProjectManagerTest, SavedProjectsComeBackWithTheirStateAndChannels) {
  Project::ProjectManager& manager = StartFirst();
  manager.AdjustProject(engine::Box::Of(ProjectAdjustment{{{story, 9}}, {{editing, 2}}}));
  // The fixture's icon list holds "owl" and "fox", so "gone" stands for an image that no longer
  // exists at load time.
  Current().reviews =
      Project::ProjectReviews{{{7.5f, "Good", "fox"}, {6.0f, "Fine", "gone"}}, 6.75f};
  auto released = std::make_shared<Project::Project>(
      Settings("Old"), TimeManager::GetDateTimeData(), nullptr, nullptr);
  released->completed = true;
  released->sales = Project::ProjectSalesData{{}, 3, 4};
  // The value is optional: an empty list and no list at all are different states, and the test
  // later resets to no list.
  on_sale->SetValue(Project::SharedProjects::List{released});
  manager.Save();
  const auto& records = world->data.projects.Value();
  ASSERT_EQ(records.at("current_project").size(), 1u);
  EXPECT_EQ(records.at("current_project")[0].project_contributions.at("story"), 9);
  EXPECT_EQ(records.at("current_project")[0].reviews.list[0].reviewer_icon_key, "fox");
  ASSERT_EQ(records.at("current_sales_projects").size(), 1u);

  // Both shared values are cleared, so what the checks find afterwards must come from the saved
  // records.
  current->SetValue(nullptr);
  on_sale->SetValue(std::nullopt);
  // An unknown saved kind is dropped; a damaged negative count comes back as 0.
  world->data.projects.Value()["current_project"][0].project_contributions["dance"] = 3;
  world->data.projects.Value()["current_project"][0].project_blockers["editing"] = -4;
  // Recording begins after the first start, so the list holds only what Load raises.
  Record({"Started", "ResumeSales"});
  manager.Load();
  ASSERT_NE(manager.current_project(), nullptr);
  EXPECT_EQ(Current().settings.type, type);
  EXPECT_EQ(Current().settings.genre, genre_x);
  EXPECT_EQ(Current().ContributionCount(story), 9);
  EXPECT_EQ(Current().ContributionCount(animation), 0);  // absent from the save: added at 0
  // Two entries, not three: the type's own kinds decide what is tracked, so story and animation
  // stay and "dance" is left out.
  EXPECT_EQ(Current().project_contributions.size(), 2u);
  EXPECT_EQ(Current().BlockerCount(editing), 0);
  ASSERT_TRUE(Current().reviews.has_value());
  // The save holds an icon key, and Load looks it up in the reviewer icon list; a key without a
  // match gives an empty icon but keeps the review.
  EXPECT_EQ(Current().reviews->list[0].reviewer_icon, "fox");
  EXPECT_EQ(Current().reviews->list[1].reviewer_icon, "");  // no such image
  EXPECT_FLOAT_EQ(Current().reviews->average_review_score, 6.75f);
  EXPECT_TRUE(Current().subscribed());
  ASSERT_TRUE(on_sale->Value().has_value());
  ASSERT_EQ(on_sale->Value()->size(), 1u);
  EXPECT_EQ((*on_sale->Value())[0]->sales, (Project::ProjectSalesData{{}, 3, 4}));
  EXPECT_EQ(raised, (std::vector<std::string>{"Started:true", "ResumeSales:true"}));
}

TEST_F(ProjectManagerTest, EmptyAndUndescribableRecords) {
  Project::ProjectManager& manager = MakeManager();
  // The empty record has no settings, and that is how Load later tells that there is no project to
  // restore.
  manager.Save();  // no current project: one empty record
  ASSERT_EQ(world->data.projects.Value().at("current_project").size(), 1u);
  EXPECT_FALSE(world->data.projects.Value().at("current_project")[0].settings.has_value());
  // Sales records without settings still resume the (empty) sales list.
  world->data.projects.Set("current_sales_projects", {Project::ProjectSaveData{}, {}});
  Record({"Started", "ResumeSales"});
  manager.Load();
  EXPECT_EQ(manager.current_project(), nullptr);
  ASSERT_TRUE(on_sale->Value().has_value());
  EXPECT_TRUE(on_sale->Value()->empty());
  // Nothing was restored as current, so Started stays silent while the sales still resume.
  EXPECT_EQ(raised, std::vector<std::string>{"ResumeSales:true"});
  // A record whose keys match nothing in the catalogue is skipped, so it cannot block new starts.
  Project::ProjectSaveData stray;
  // Only the type key is unknown; category, genre and quality all match. One missing key is enough
  // to drop the record.
  stray.settings = Project::ProjectSettingsSaveData{"Lost", "nope", "a", "x", "two_days"};
  world->data.projects.Set("current_project", {stray});
  manager.Load();
  EXPECT_EQ(manager.current_project(), nullptr);
  manager.StartNewProject(engine::Box::Of(Settings()));
  EXPECT_NE(manager.current_project(), nullptr);
}

TEST_F(ProjectManagerTest, ARestoredCompletedProjectStaysQuiet) {
  Project::ProjectManager& manager = StartFirst();
  manager.ProceedWithEditing(false);
  manager.Save();
  current->SetValue(nullptr);
  // Started after the original project was begun and finished, so a raise in the list could only
  // come from Load.
  Record({"Started"});
  manager.Load();
  ASSERT_NE(manager.current_project(), nullptr);
  EXPECT_TRUE(Current().completed);
  // Without a subscription, calendar ticks no longer reach the project, so it cannot finish a
  // second time and give its XP again.
  EXPECT_FALSE(Current().subscribed());
  EXPECT_TRUE(raised.empty());
}

TEST_F(ProjectManagerTest, ASavedEditingPromptReturnsAtTheFirstTickAfterLoading) {
  Project::ProjectManager& manager = StartFirst();
  TickToNextDay();
  TickToNextDay();
  EXPECT_TRUE(calendar->_paused);
  manager.Save();
  // Clearing the project and lifting the pause imitates a new session, where neither is carried
  // over in memory.
  current->SetValue(nullptr);
  calendar->Pause(false);
  Record({"PromptForEditing"});
  manager.Load();
  // The clock still stands on the finish day, so this tick finds the production time used up and
  // raises the prompt again.
  calendar->Tick();
  EXPECT_EQ(raised, std::vector<std::string>{"PromptForEditing:true"});
}

TEST_F(ProjectManagerTest, FinishedSalesGoIntoTheHistory) {
  Project::ProjectManager& manager = StartFirst();
  Current().reviews = Project::ProjectReviews{{}, 8.25f};
  // Each entry holds a date and two numbers. The history adds up the second ones, 30 + 50 = 80,
  // not the first, which would give 8.
  Current().sales = Project::ProjectSalesData{
      {{TimeManager::GetDateTimeData(), 3, 30}, {TimeManager::GetDateTimeData(), 5, 50}}, 0, 2};
  manager.SaveSalesProjectToPast(engine::Box::Of(std::string("not a project")));
  // Ref boxes a reference instead of a copy, so the project must stay alive during the call. It is
  // still in production here, and the history accepts it all the same.
  manager.SaveSalesProjectToPast(engine::Box::Ref(Current()));
  const auto& history = world->data.projects_past.Value();
  // One entry shows that the boxed string before it was ignored.
  ASSERT_EQ(history.size(), 1u);
  EXPECT_EQ(history[0].name, "First");
  // The history keeps plain keys instead of asset pointers, so an entry can be read without the
  // catalogue.
  EXPECT_EQ(history[0].type_key, "short");
  EXPECT_EQ(history[0].category_key, "a");
  EXPECT_EQ(history[0].genre_key, "x");
  EXPECT_EQ(history[0].quality_key, "two_days");
  EXPECT_FLOAT_EQ(history[0].rating, 8.25f);
  EXPECT_FLOAT_EQ(history[0].sales, 80.0f);
  EXPECT_EQ(history[0].finish_date_time, Current().finish_date_time());
}

}  // namespace
