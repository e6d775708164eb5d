// Reviews of a completed project and the daily sales of released ones.
#include <gtest/gtest.h>

#include "core/component_listener.hpp"
#include "economy/reward_alert.hpp"
#include "marketing/user_base.hpp"
#include "project_fixtures.hpp"
#include "projects/project_reviews_manager.hpp"
#include "projects/project_sales_manager.hpp"

namespace {

using engine::AnimationCurve;
using projects_testing::MakeCurve;
using projects_testing::ProjectTest;

class ReviewsTest : public ProjectTest {
 protected:
  ReviewsTest() {
    auto& object = host().CreateObject("Reviews");
    reviews = &object.AddComponent<Project::ProjectReviewsManager>();
    reviews->_current_project = current;
    // Score = contributions / 10, penalty = −found blockers, combo bonus 1 except Bad (0.5).
    reviews->_contribution_score_curve =
        &MakeCurve(assets, "Score", AnimationCurve::Linear(0, 0, 100, 10));
    reviews->_blocker_penalty_curve =
        &MakeCurve(assets, "Penalty", AnimationCurve::Linear(0, 0, 10, -10));
    AnimationCurve bonus = AnimationCurve::Constant(0, 3, 1);
    bonus.AddKey({4, 0.5f, 0, 0});
    bonus.keys[bonus.keys.size() - 2].out_tangent = INFINITY;  // a step down to Bad
    reviews->_project_combo_rating_bonus_curve = &MakeCurve(assets, "Bonus", bonus);
    reviews->_reviewer_icons = icons;
    reviews->_review_text_options = {{"low", 0, 5}, {"high", 5, 10}};
    reviews->_random = &random;
    project = std::make_unique<Project::Project>(Settings(), TimeManager::GetDateTimeData(),
                                                 nullptr, nullptr);
  }
  engine::Random random{7};
  Project::ProjectReviewsManager* reviews = nullptr;
  std::unique_ptr<Project::Project> project;
};

TEST_F(ReviewsTest, ScoresAreClampedAndAveragedInGenerationOrder) {
  project->AdjustContribution(animation, 123);  // 12.3 before clamping
  reviews->GenerateReviews(*project);
  ASSERT_EQ(project->reviews->list.size(), 4u);
  for (const auto& review : project->reviews->list) {
    EXPECT_FLOAT_EQ(review.score, 10.0f);
    EXPECT_EQ(review.text, "high");
    EXPECT_TRUE(review.reviewer_icon == "owl" || review.reviewer_icon == "fox");
  }
  EXPECT_FLOAT_EQ(project->reviews->average_review_score, 10.0f);

  // Every blocker found: 0 − 4 gives −4, stored as 0.
  project->AdjustContribution(animation, -123);
  project->AdjustBlocker(editing, 4);
  reviews->_find_blocker_probability = 1;
  reviews->_review_text_options = {{"mid", 3, 6}};
  reviews->GenerateReviews(*project);
  EXPECT_FLOAT_EQ(project->reviews->list[0].score, 0.0f);
  EXPECT_EQ(project->reviews->list[0].text, "");
  EXPECT_TRUE(
      log().Contains("[ProjectReviewsManager] Couldn't find an applicable ReviewText option"));
}

TEST_F(ReviewsTest, NoReviewsAskedForLeavesAnEmptyListAndAZeroAverage) {
  project->AdjustContribution(animation, 50);
  reviews->_reviews_to_do = 0;
  reviews->GenerateReviews(*project);
  ASSERT_TRUE(project->reviews.has_value());
  EXPECT_TRUE(project->reviews->list.empty());
  EXPECT_EQ(project->reviews->average_review_score, 0.0f);  // not 0 / 0
}

TEST_F(ReviewsTest, BlockerTrialsFollowTheProbability) {
  project->AdjustContribution(animation, 50);
  project->AdjustBlocker(editing, 3);
  reviews->_find_blocker_probability = 0;
  // Multipliers of 1 (the default) make the range draws exact; three trials, and only an exact
  // 0 finds a blocker.
  random.ScriptFloats({0.0f, 0.2f, 0.9f});
  EXPECT_FLOAT_EQ(reviews->GetScoreFromTotalBlockers(3), -1.0f);
  EXPECT_FALSE(random.HasScripted());
  EXPECT_FLOAT_EQ(reviews->GetScoreFromTotalContributions(50), 5.0f);
  // No blockers: no trials, the penalty is the curve at 0.
  EXPECT_FLOAT_EQ(reviews->GetScoreFromTotalBlockers(0), 0.0f);
}

TEST_F(ReviewsTest, ABoundaryScoreFitsBothTextsAndABadComboHalvesScores) {
  project->AdjustContribution(animation, 50);
  std::set<std::string> texts;
  for (int i = 0; i < 20; ++i) {
    reviews->GenerateReviews(*project);
    for (const auto& review : project->reviews->list) texts.insert(review.text);
  }
  EXPECT_EQ(texts, (std::set<std::string>{"low", "high"}));
  combo_ax->rating = Project::ProjectCategoryComboRating::Bad;
  reviews->GenerateReviews(*project);
  EXPECT_FLOAT_EQ(project->reviews->average_review_score, 2.5f);
  EXPECT_FLOAT_EQ(reviews->AdjustReviewScoreForCategoryAndGenre(4, *project), 2.0f);
}

class SalesTest : public ProjectTest {
 protected:
  SalesTest() {
    auto& users = assets.Create<Marketing::MarketingUserType>("Users");
    users.key = "users";
    users.chance_to_purchase = {0.1f, 0.1f};
    user_base = &assets.Create<Marketing::CurrentUserBase>("UserBase");
    user_base->_marketing_user_types = {&users};
    user_base->Setup();
    user_base->dictionary[0].second = 1000;  // 100 units a day before the sales factors
    auto& object = host().CreateObject("Sales");
    sales = &object.AddComponent<Project::ProjectSalesManager>();
    sales->_current_project = current;
    sales->_current_sales_projects = on_sale;
    sales->_sales_process_started = &Channel("SalesStarted");
    sales->_sales_data_updated = &Channel("SalesUpdated");
    sales->_sales_completed = &Channel("SalesCompleted");
    sales->_sales_completed_for_project = &DataChannel("SalesCompletedForProject");
    sales->_show_notification = &DataChannel("Notification");
    sales->_currency = coins;
    const auto one = [this](const char* name) {
      return &MakeCurve(assets, name, AnimationCurve::Constant(0, 10, 1));
    };
    sales->_quality_multiplier = one("Quality");
    sales->_multiplier_for_popularity_based_on_combo = one("Combo");
    sales->_day_of_week_multiplier = one("Weekday");
    sales->_popularity_multiplier = one("Popularity");
    sales->_bell_curve = &MakeCurve(assets, "Bell", AnimationCurve::Linear(0, 0, 1, 1));
    sales->_porportion_of_sales_by_day_list = {one("Shape")};
    sales->_current_user_base = user_base;
    sales->_unit_sale_price = 10;
    sales->_days_to_sell_for = 3;
    sales->_minimum_currency_threshold = 100;
    sales->_currency_grant_amount = 250;
    sales->_random = &random;
    auto& listen = object.AddComponent<ComponentListener>();
    listen.Add(DataChannel("SalesCompletedForProject"), [this](const engine::Box& box) {
      raised.push_back("ForProject:" + box.As<Project::Project>()->settings.name);
    });
    listen.Add(DataChannel("Notification"), [this](const engine::Box& box) {
      const auto* info = box.As<RewardAlertInfo>();
      notices.push_back(info->title + " | " + info->description);
    });
    Record({"SalesStarted", "SalesUpdated", "SalesCompleted"});
  }
  ~SalesTest() override { TimeManager::OnWeekChanged.Clear(); }

  // Makes a completed current project (average score 5) and releases it.
  std::shared_ptr<Project::Project> Release(const std::string& name) {
    auto project = std::make_shared<Project::Project>(
        Settings(name), TimeManager::GetDateTimeData(), nullptr, nullptr);
    project->completed = true;
    project->reviews = Project::ProjectReviews{{}, 5};
    current->SetValue(project);
    sales->StartSalesProcess();
    return project;
  }
  void Day() {
    TimeManager::_date_time.AdvanceDay();
    random.ScriptFloats({0.5f});  // the bell factor: c + c = 1
    TimeManager::OnDayChanged.Invoke(TimeManager::_date_time);
  }

  engine::Random random{3};
  Marketing::CurrentUserBase* user_base = nullptr;
  Project::ProjectSalesManager* sales = nullptr;
  std::vector<std::string> notices;
};

TEST_F(SalesTest, AOneDayPeriodEndsOnItsDayBeforeTheUpdate) {
  sales->_days_to_sell_for = 1;
  Release("Solo");
  Day();
  EXPECT_EQ(coins->Value(), 2000);  // 1000 + 100 units × 10
  EXPECT_EQ(raised, (std::vector<std::string>{"SalesStarted:true", "SalesCompleted:true",
                                              "ForProject:Solo", "SalesUpdated:true"}));
  EXPECT_EQ(notices, std::vector<std::string>{"Sales For Solo Finished | Total Earnings: 1k"});
  EXPECT_TRUE(on_sale->Value()->empty());
  EXPECT_FALSE(sales->processing_days());
}

TEST_F(SalesTest, TwoReleasesKeepTheirOwnDaysAndOnlyTheLastEndStopsTheDays) {
  auto first_handle = Release("First");
  Project::Project& first = *first_handle;
  Day();
  auto second_handle = Release("Second");
  Project::Project& second = *second_handle;  // sales already running: nothing re-registered
  Day();
  EXPECT_EQ(first.sales->current_sales_day, 2);
  EXPECT_EQ(second.sales->current_sales_day, 1);
  Day();  // the first ends
  EXPECT_TRUE(sales->processing_days());
  ASSERT_EQ(on_sale->Value()->size(), 1u);
  Day();
  EXPECT_EQ(second.sales->sales_days_remaining, 0);
  EXPECT_FALSE(sales->processing_days());
  EXPECT_EQ(std::count(raised.begin(), raised.end(), "SalesStarted:true"), 1);
  EXPECT_EQ(std::count(raised.begin(), raised.end(), "SalesCompleted:true"), 1);
  ASSERT_EQ(first.sales->sales_data.size(), 3u);
  EXPECT_FLOAT_EQ(first.sales->sales_data[0].units_sold, 100);
  EXPECT_FLOAT_EQ(first.sales->GetTotalRevenue(), 3000);
}

TEST_F(SalesTest, ReleasingTheSameProjectTwiceSellsItOnce) {
  Release("Once");
  sales->StartSalesProcess();
  EXPECT_EQ(on_sale->Value()->size(), 1u);
}

TEST_F(SalesTest, UnitsRoundHalfToEven) {
  auto handle = Release("Round");
  Project::Project& project = *handle;
  const DateTimeData today = TimeManager::GetDateTimeData();
  // Every user buys one; the quality halves it: 12.5, 13.5 and 0 units before rounding.
  user_base->dictionary[0].first->chance_to_purchase = {1, 1};
  sales->_quality_multiplier = &MakeCurve(assets, "Half", AnimationCurve::Constant(0, 10, 0.5f));
  for (auto [users, expected] : {std::pair{25.0f, 12.0f}, {27.0f, 14.0f}, {0.0f, 0.0f}}) {
    user_base->dictionary[0].second = users;
    random.ScriptFloats({0.5f});
    EXPECT_FLOAT_EQ(sales->DetermineUnitsSold(project, today), expected) << users;
  }
  EXPECT_EQ(project.sales->current_sales_day, 3);
}

TEST_F(SalesTest, TheMoneyRescuePaysOnlyAnIdleStudioWithNothingFreshOnSale) {
  coins->Load(100, 100);
  auto producing = std::make_shared<Project::Project>(Settings(), TimeManager::GetDateTimeData(),
                                                      nullptr, nullptr);
  current->SetValue(producing);
  sales->CheckIfUserHasEnoughMoney(TimeManager::GetDateTimeData());
  EXPECT_EQ(coins->Value(), 100);  // producing
  producing->completed = true;
  auto fresh_handle = Release("Fresh");
  Project::Project& fresh = *fresh_handle;
  sales->CheckIfUserHasEnoughMoney(TimeManager::GetDateTimeData());
  EXPECT_EQ(coins->Value(), 100);  // within the first 14 sales days
  fresh.sales->current_sales_day = 14;
  coins->Load(101, 101);
  sales->CheckIfUserHasEnoughMoney(TimeManager::GetDateTimeData());
  EXPECT_EQ(coins->Value(), 101);  // above the threshold
  coins->Load(100, 100);
  TimeManager::OnWeekChanged.Invoke(TimeManager::GetDateTimeData());  // registered by the release
  EXPECT_EQ(coins->Value(), 350);
  EXPECT_EQ(notices.back(),
            "Money Shortage | Looks like you are low on money, here's $250 to get you back on "
            "your feet");
}

TEST_F(SalesTest, ReleasesAfterAnIdleSpellKeepOneWeeklyRescue) {
  sales->_days_to_sell_for = 1;
  auto first = Release("First");
  Day();  // over: the days stop, the weekly check stays
  auto second = Release("Second");
  Day();
  coins->Load(0, 0);
  TimeManager::OnWeekChanged.Invoke(TimeManager::GetDateTimeData());
  EXPECT_EQ(coins->Value(), 250);  // paid once, not once per release
}

TEST_F(SalesTest, AResumeAfterLoadingSellsAgainButLeavesTheRescueOff) {
  auto project = std::make_shared<Project::Project>(
      Settings("Saved"), TimeManager::GetDateTimeData(), nullptr, nullptr);
  project->reviews = Project::ProjectReviews{{}, 5};
  project->sales = Project::ProjectSalesData{{}, 2, 5};
  on_sale->SetValue(Project::SharedProjects::List{project});
  sales->ContinueSalesProcess();
  EXPECT_TRUE(sales->processing_days());
  EXPECT_FALSE(sales->checking_weeks());
  Day();
  EXPECT_EQ(project->sales->current_sales_day, 6);
  EXPECT_EQ(project->sales->sales_days_remaining, 1);
}

}  // namespace
