// Reviews of a completed project and the daily sales of released ones.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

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

// Gives a reviews manager straight-line curves, so that expected scores can be worked out by hand
// from the project's contributions, blockers and combo rating.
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
    // 4 is the number of the Bad rating. The infinite tangent goes on the key before it, so the
    // curve holds 1 up to that point instead of sloping towards 0.5.
    bonus.AddKey({4, 0.5f, 0, 0});
    bonus.keys[bonus.keys.size() - 2].out_tangent = INFINITY;  // a step down to Bad
    reviews->_project_combo_rating_bonus_curve = &MakeCurve(assets, "Bonus", bonus);
    reviews->_reviewer_icons = icons;
    reviews->_review_text_options = {{"low", 0, 5}, {"high", 5, 10}};
    reviews->_random = &random;
    project = std::make_unique<Project::Project>(Settings(), TimeManager::GetDateTimeData(),
                                                 nullptr, nullptr);
  }
  // A fixed seed repeats the same draws on each run; a test that needs particular values queues
  // them with ScriptFloats.
  engine::Random random{7};
  Project::ProjectReviewsManager* reviews = nullptr;
  std::unique_ptr<Project::Project> project;
};

TEST_F(ReviewsTest, ScoresAreClampedAndAveragedInGenerationOrder) {
  project->AdjustContribution(animation, 123);  // 12.3 before clamping
  reviews->GenerateReviews(*project);
  // The fixture sets no count, so four is the component's own default.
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
  // The contributions are back at 0 by now, and a probability of 1 makes all four trials find
  // their blocker, so the penalty curve is read at 4.
  reviews->_find_blocker_probability = 1;
  // The only option covers 3 to 6, so the stored score of 0 matches none: the text stays empty and
  // the manager logs it.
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
  // A draw counts as a find when it does not exceed the probability: 0.0 does, 0.2 and 0.9 do not,
  // so the curve is read at 1 and gives −1.
  EXPECT_FLOAT_EQ(reviews->GetScoreFromTotalBlockers(3), -1.0f);
  EXPECT_FALSE(random.HasScripted());
  EXPECT_FLOAT_EQ(reviews->GetScoreFromTotalContributions(50), 5.0f);
  // No blockers: no trials, the penalty is the curve at 0.
  EXPECT_FLOAT_EQ(reviews->GetScoreFromTotalBlockers(0), 0.0f);
}

TEST_F(ReviewsTest, ABoundaryScoreFitsBothTextsAndABadComboHalvesScores) {
  project->AdjustContribution(animation, 50);
  std::set<std::string> texts;
  // Contributions of 50 score exactly 5, the limit shared by both ranges, and 20 rounds of random
  // picks are enough for both texts to turn up.
  for (int i = 0; i < 20; ++i) {
    reviews->GenerateReviews(*project);
    for (const auto& review : project->reviews->list) texts.insert(review.text);
  }
  EXPECT_EQ(texts, (std::set<std::string>{"low", "high"}));
  // The bonus curve read at Bad gives 0.5, so 5 becomes 2.5 below, and the direct call turns 4
  // into 2.
  combo_ax->rating = Project::ProjectCategoryComboRating::Bad;
  reviews->GenerateReviews(*project);
  EXPECT_FLOAT_EQ(project->reviews->average_review_score, 2.5f);
  EXPECT_FLOAT_EQ(reviews->AdjustReviewScoreForCategoryAndGenre(4, *project), 2.0f);
}

// Runs sales managers on round numbers: 100 units a day at a price of 10, with the other factors
// at 1 once Day has queued the bell draw, so a day earns 1000. The sales events and the completed
// project's name go into one list, raised, which lets tests check their order; notifications go to
// notices.
class SalesTest : public ProjectTest {
 protected:
  SalesTest() {
    auto& users = assets.Create<Marketing::MarketingUserType>("Users");
    users.key = "users";
    users.chance_to_purchase = {0.1f, 0.1f};
    user_base = &assets.Create<Marketing::CurrentUserBase>("UserBase");
    user_base->_marketing_user_types = {&users};
    // The user count is written after Setup, when the entry for this user type is there to take
    // it.
    user_base->Setup();
    user_base->dictionary[0].second = 1000;  // 100 units a day before the sales factors
    sales = &MakeSales();
    auto& listen = host().CreateObject("Listeners").AddComponent<ComponentListener>();
    listen.Add(DataChannel("SalesCompletedForProject"), [this](const engine::Box& box) {
      raised.push_back("ForProject:" + box.As<Project::Project>()->settings.name);
    });
    listen.Add(DataChannel("Notification"), [this](const engine::Box& box) {
      const auto* info = box.As<RewardAlertInfo>();
      notices.push_back(info->title + " | " + info->description);
    });
    Record({"SalesStarted", "SalesUpdated", "SalesCompleted"});
  }
  // The week event is static, so a handler left on it would still refer to this test's component
  // and could run during a later test.
  ~SalesTest() override { TimeManager::OnWeekChanged.Clear(); }

  // A sales component on its own object, as the scene sets it up.
  Project::ProjectSalesManager& MakeSales() {
    auto& object = host().CreateObject("Sales");
    auto* sales = &object.AddComponent<Project::ProjectSalesManager>();
    sales->_current_project = current;
    sales->_current_sales_projects = on_sale;
    sales->_sales_process_started = &Channel("SalesStarted");
    sales->_sales_data_updated = &Channel("SalesUpdated");
    sales->_sales_completed = &Channel("SalesCompleted");
    sales->_sales_completed_for_project = &DataChannel("SalesCompletedForProject");
    sales->_show_notification = &DataChannel("Notification");
    sales->_currency = coins;
    // Returns a curve that is 1 from 0 to 10, and reuses the asset of that name if it exists,
    // because MakeSales runs again when a test simulates a restart.
    const auto one = [this](const char* name) {
      if (auto* made = assets.Find<AnimationCurveSO>(name)) return made;
      return &MakeCurve(assets, name, AnimationCurve::Constant(0, 10, 1));
    };
    sales->_quality_multiplier = one("Quality");
    sales->_multiplier_for_popularity_based_on_combo = one("Combo");
    sales->_day_of_week_multiplier = one("Weekday");
    sales->_popularity_multiplier = one("Popularity");
    sales->_bell_curve = assets.Find<AnimationCurveSO>("Bell");
    // The bell curve returns its input, so a draw of 0.5 gives 0.5, and the factor, twice that, is
    // 1.
    if (sales->_bell_curve == nullptr)
      sales->_bell_curve = &MakeCurve(assets, "Bell", AnimationCurve::Linear(0, 0, 1, 1));
    sales->_porportion_of_sales_by_day_list = {one("Shape")};
    sales->_current_user_base = user_base;
    sales->_unit_sale_price = 10;
    sales->_days_to_sell_for = 3;
    sales->_minimum_currency_threshold = 100;
    sales->_currency_grant_amount = 250;
    sales->_random = &random;
    return *sales;
  }

  // Makes a completed current project (average score 5) and releases it.
  std::shared_ptr<Project::Project> Release(const std::string& name) {
    auto project = std::make_shared<Project::Project>(
        Settings(name), TimeManager::GetDateTimeData(), nullptr, nullptr);
    project->completed = true;
    project->reviews = Project::ProjectReviews{{}, 5};
    // StartSalesProcess takes no argument and sells the current project, so the project has to be
    // completed, rated and current before the call.
    current->SetValue(project);
    sales->StartSalesProcess();
    // The returned handle keeps the project readable after its sale ends and it leaves the on-sale
    // list.
    return project;
  }
  // Moves the date, queues the draw and then raises the day event, because the draw is used up
  // while the handlers run. One queued value covers one project; a second one on sale that day
  // draws from the seeded generator, so its exact units are not predictable by hand.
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
  // The order matters to listeners: both completion events come before SalesUpdated for the same
  // day.
  EXPECT_EQ(raised, (std::vector<std::string>{"SalesStarted:true", "SalesCompleted:true",
                                              "ForProject:Solo", "SalesUpdated:true"}));
  EXPECT_EQ(notices, std::vector<std::string>{"Sales For Solo Finished | Total Earnings: 1k"});
  EXPECT_TRUE(on_sale->Value()->empty());
  EXPECT_FALSE(sales->processing_days());
}

TEST_F(SalesTest, TwoReleasesKeepTheirOwnDaysAndOnlyTheLastEndStopsTheDays) {
  // First sells on days 1 to 3 and Second on days 2 to 4, so they overlap for two days, and the
  // day handler has to keep running for Second after First ends.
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
  // Both events describe the sales as a whole: the second release joins sales already started, and
  // the end of First completes nothing while Second is still on sale.
  EXPECT_EQ(std::count(raised.begin(), raised.end(), "SalesStarted:true"), 1);
  EXPECT_EQ(std::count(raised.begin(), raised.end(), "SalesCompleted:true"), 1);
  ASSERT_EQ(first.sales->sales_data.size(), 3u);
  EXPECT_FLOAT_EQ(first.sales->sales_data[0].units_sold, 100);
  EXPECT_FLOAT_EQ(first.sales->GetTotalRevenue(), 3000);
}

TEST_F(SalesTest, ReleasingTheSameProjectTwiceSellsItOnce) {
  Release("Once");
  // Release has left the project current, so this call meets a project that is already on the
  // list.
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
  // With a chance of 1 the units are users × 0.5: 25 gives 12.5 and goes down to the even 12, 27
  // gives 13.5 and goes up to the even 14.
  for (auto [users, expected] : {std::pair{25.0f, 12.0f}, {27.0f, 14.0f}, {0.0f, 0.0f}}) {
    user_base->dictionary[0].second = users;
    random.ScriptFloats({0.5f});
    EXPECT_FLOAT_EQ(sales->DetermineUnitsSold(project, today), expected) << users;
  }
  // DetermineUnitsSold moves the project's day counter itself, once per call, even when nothing
  // sells, so a call made just to look at a number changes later results.
  EXPECT_EQ(project.sales->current_sales_day, 3);
}

// Every factor with its own curve, so that each input is pinned by the result. The project
// sells 100 units a day before the factors (1000 users, a share of 0.1).
TEST_F(SalesTest, EachDayOfSalesMultipliesTheShapeBellBaseQualityWeekdayAndPopularity) {
  // Setting the chosen curve directly bypasses the random pick. The line gives 0.5 on day 0 and
  // 0.5 + 2 × 0.05 = 0.6 on day 2.
  sales->_sales_curve_to_use =
      &MakeCurve(assets, "Rising", AnimationCurve::Linear(0, 0.5f, 10, 1.0f));
  // Bad quality 0, 2 is worth 3: quality 1 is worth 1.5 and counts as 1.
  sales->_quality_multiplier = &MakeCurve(assets, "Quality2", AnimationCurve::Linear(0, 0, 2, 3));
  // Monday 1, rising 0.2 a weekday to 2.2 on Sunday.
  sales->_day_of_week_multiplier =
      &MakeCurve(assets, "Weekday2", AnimationCurve::Linear(1, 1, 7, 2.2f));
  // The combo's rating number (Amazing 0 ... Bad 4) weighs the popularity: 1.5 down to 0.5.
  sales->_multiplier_for_popularity_based_on_combo =
      &MakeCurve(assets, "Combo2", AnimationCurve::Linear(0, 1.5f, 4, 0.5f));
  sales->_popularity_multiplier =
      &MakeCurve(assets, "Popularity2", AnimationCurve::Linear(0, 1, 10, 2));
  // The popularity curve is 1 + x / 10. The first case reads it at 1.5 × 2 = 3 and the second at
  // 1.0 × 3 = 3, so both factors are 1.3.
  genre_y->popularity_rating = 2;

  struct Case {
    const char* label;
    Project::ProjectCategory* category;
    Project::ProjectCategory* genre;
    float quality_value;
    // The day counter before the call; the shape curve is read at this value, and the counter is
    // one higher afterwards.
    int sales_day;
    DateTimeData when;
    float bell_draw;
    float expected;
  };
  const Case cases[] = {
      // b 0.5, c + c 0.6, d 1.5 clamped to 1, e Wednesday 1.4, a Amazing 1.5, f at 1.5 × 2: 1.3.
      // ((0.5 × 0.6) × 100) × 1 × 1.4 × 1.3 = 54.6.
      {"amazing combo, clamped quality, a Wednesday", category_a, genre_x, 1.0f, 0,
       DateTimeData(10, 1, 1, 9, 0), 0.3f, 55},
      // b 0.6, c + c 1.6, d 0.75, e Saturday 2.0, a Nothing (2) 1.0, f at 1.0 × 3: 1.3.
      // ((0.6 × 1.6) × 100) × 0.75 × 2.0 × 1.3 = 187.2.
      {"no combo, half quality, a Saturday on day 2", category_b, genre_y, 0.5f, 2,
       DateTimeData(13, 1, 1, 9, 0), 0.8f, 187},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    quality->quality_value = c.quality_value;
    Project::Project project({"Pinned", type, c.category, c.genre, quality},
                             TimeManager::GetDateTimeData(), nullptr, nullptr);
    project.reviews = Project::ProjectReviews{{}, 5};
    project.sales = Project::ProjectSalesData{{}, 5, c.sales_day};
    random.ScriptFloats({c.bell_draw});
    EXPECT_FLOAT_EQ(sales->DetermineUnitsSold(project, c.when), c.expected);
    EXPECT_EQ(project.sales->current_sales_day, c.sales_day + 1);
  }
}

// The shape of a sales period is picked once, by the rule of every random pick from a list of
// curves: the last of two or more is never picked.
TEST_F(SalesTest, TheSalesShapeIsPickedOnceAndNeverTheLastOfSeveral) {
  std::vector<AnimationCurveSO*> shapes;
  for (const char* name : {"Early", "Late", "Never"})
    shapes.push_back(&MakeCurve(assets, name, AnimationCurve::Constant(0, 30, 1)));
  struct Case {
    std::size_t count;
    std::set<std::string> pickable;
  };
  // A single shape is picked as it is; two leave just the first, three leave the first two.
  const Case cases[] = {{1, {"Early"}}, {2, {"Early"}}, {3, {"Early", "Late"}}};
  auto handle = Release("Shaped");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.count);
    sales->_porportion_of_sales_by_day_list.assign(shapes.begin(),
                                                   shapes.begin() + static_cast<long>(c.count));
    std::set<std::string> picked;
    for (int i = 0; i < 100; ++i) {
      // Clearing the chosen curve forces a new pick; 100 rounds make it very unlikely that a
      // pickable shape fails to appear.
      sales->_sales_curve_to_use = nullptr;
      sales->DetermineUnitsSold(*handle, TimeManager::GetDateTimeData());
      ASSERT_NE(sales->_sales_curve_to_use, nullptr);
      picked.insert(sales->_sales_curve_to_use->name());
    }
    EXPECT_EQ(picked, c.pickable);
  }
  // Once picked, the shape serves every later day.
  AnimationCurveSO* kept = sales->_sales_curve_to_use;
  for (int i = 0; i < 20; ++i) sales->DetermineUnitsSold(*handle, TimeManager::GetDateTimeData());
  EXPECT_EQ(sales->_sales_curve_to_use, kept);
}

// A game that quit with nothing on sale comes back without anything to sell, and its next
// release starts the daily sales and the weekly rescue as a first release does.
TEST_F(SalesTest, AfterAQuitWithNothingOnSaleTheNextReleaseStartsTheSales) {
  struct Case {
    const char* label;
    std::vector<Project::ProjectSaveData> saved;
    std::vector<std::string> heard_at_load;
  };
  // An empty saved list resumes nothing. A record without settings makes the list non-empty, so
  // the resume runs and raises SalesStarted, yet no project comes out of it.
  const std::vector<Case> cases = {
      {"an empty list", {}, {}},
      {"records without settings", {Project::ProjectSaveData{}}, {"SalesStarted:true"}},
  };
  Project::ProjectManager& manager = MakeManager(false);
  // The lambda reads sales when the channel is raised, so it reaches the component created for the
  // current start and not the destroyed one.
  host().CreateObject("Resume").AddComponent<ComponentListener>().Add(
      Channel("ResumeSales"), [this] { sales->ContinueSalesProcess(); });
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // The quit: nothing on sale is saved.
    on_sale->SetValue(Project::SharedProjects::List{});
    manager.Save();
    ASSERT_TRUE(world->data.projects.Value().at("current_sales_projects").empty());
    if (!c.saved.empty()) world->data.projects.Set("current_sales_projects", c.saved);
    // The next start: a fresh sales component, then the load of the saved world.
    host().Destroy(sales->object());
    // The week event outlives the destroyed component, so it is cleared to keep an earlier
    // registration out of the simulated start.
    TimeManager::OnWeekChanged.Clear();
    sales = &MakeSales();
    // The list has no value at all here, so the one found after the load must come from the load.
    on_sale->SetValue(std::nullopt);
    raised.clear();
    coins->Load(1000, 1000);
    manager.Load();
    ASSERT_TRUE(on_sale->Value().has_value());
    EXPECT_TRUE(on_sale->Value()->empty());
    EXPECT_EQ(raised, c.heard_at_load);
    EXPECT_FALSE(sales->checking_weeks());

    auto released = Release("After");
    EXPECT_TRUE(sales->processing_days());
    EXPECT_TRUE(sales->checking_weeks());
    // The release raises SalesStarted once on top of what the load raised: one in total for the
    // empty list, two for the record without settings.
    EXPECT_EQ(std::count(raised.begin(), raised.end(), "SalesStarted:true"),
              static_cast<long>(c.heard_at_load.size()) + 1);
    for (int day = 0; day < sales->_days_to_sell_for; ++day) Day();
    EXPECT_EQ(released->sales->sales_data.size(), 3u);
    EXPECT_EQ(coins->Value(), 1000 + 3 * 100 * 10);
    EXPECT_FALSE(sales->processing_days());
    EXPECT_EQ(std::count(raised.begin(), raised.end(), "SalesCompleted:true"), 1);
    EXPECT_TRUE(on_sale->Value()->empty());
  }
}

// Each check removes one obstacle, from a project in production, through a fresh sale, to a
// balance just above the threshold, until the last one pays.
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
  // 14 is the first counter value that no longer holds the rescue back, even with the project
  // still on sale.
  fresh.sales->current_sales_day = 14;
  // The threshold of 100 is inclusive: 101 gets nothing, while 100 gets the grant of 250 and ends
  // at 350.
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
  // Both one-day sales are over, so neither a project in production nor a fresh sale holds the
  // payment back.
  TimeManager::OnWeekChanged.Invoke(TimeManager::GetDateTimeData());
  EXPECT_EQ(coins->Value(), 250);  // paid once, not once per release
}

TEST_F(SalesTest, AResumeAfterLoadingSellsAgainButLeavesTheRescueOff) {
  auto project = std::make_shared<Project::Project>(
      Settings("Saved"), TimeManager::GetDateTimeData(), nullptr, nullptr);
  project->reviews = Project::ProjectReviews{{}, 5};
  // Saved in the middle of its sale: two days remaining, five already sold.
  project->sales = Project::ProjectSalesData{{}, 2, 5};
  on_sale->SetValue(Project::SharedProjects::List{project});
  sales->ContinueSalesProcess();
  EXPECT_TRUE(sales->processing_days());
  // A release registers the weekly check and a resume does not.
  EXPECT_FALSE(sales->checking_weeks());
  Day();
  // The counters go on from the saved values, 5 to 6 and 2 to 1, and do not restart from
  // _days_to_sell_for.
  EXPECT_EQ(project->sales->current_sales_day, 6);
  EXPECT_EQ(project->sales->sales_days_remaining, 1);
}

}  // namespace
