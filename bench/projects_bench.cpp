// A day of sales with ten projects on sale, and the user base's units for one project with ten
// user types.

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "engine/host.hpp"
#include "engine/log.hpp"
#include "marketing/user_base.hpp"
#include "projects/project.hpp"
#include "projects/project_sales_manager.hpp"

namespace {

// The user base and its user types refer to each other and to the curve by plain pointer, so the
// registry has to live as long as they are used. Keeping it in the same struct ties them together.
struct UserBaseSetup {
  engine::AssetRegistry assets;
  Marketing::CurrentUserBase* user_base = nullptr;

  explicit UserBaseSetup(int types) {
    auto& curve = assets.Create<AnimationCurveSO>("Appetite");
    curve.curve = engine::AnimationCurve::EaseInOut(0, 0, 1, 1);
    user_base = &assets.Create<Marketing::CurrentUserBase>("UserBase");
    for (int i = 0; i < types; ++i) {
      auto& type = assets.Create<Marketing::MarketingUserType>("Type" + std::to_string(i));
      type.key = "type_" + std::to_string(i);
      type.chance_to_purchase = {0.01f, 0.1f};
      type.chance_to_purchase_multiple = {0, 0.3f};
      type.chance_to_purchase_ac = &curve;
      type.chance_to_purchase_multiple_ac = &curve;
      user_base->_marketing_user_types.push_back(&type);
    }
    // Setup runs once all the types are in the list. The loop then overwrites each entry it finds
    // in the dictionary with 12345, so the measured work does not depend on the starting counts.
    user_base->Setup();
    for (auto& entry : user_base->dictionary) entry.second = 12345;
  }
};

void BM_GetUnitsSoldTenUserTypes(benchmark::State& state) {
  UserBaseSetup setup(10);
  float score = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(setup.user_base->GetUnitsSold(score));
    // The score climbs 0, 0.5, 1 up to 10 and then returns to 0, a cycle of 21 values. Steps of
    // 0.5 are exact in a float, so 10 itself is reached.
    score = score >= 10 ? 0 : score + 0.5f;
  }
}
BENCHMARK(BM_GetUnitsSoldTenUserTypes);

// One in-game day of sales for ten released projects (the period is long enough never to end).
void BM_SalesDayTenProjects(benchmark::State& state) {
  // The sink is global, so this silence lasts until the last line of the function resets it. Keep
  // the two calls paired if an early return is ever added.
  engine::SetLogSink([](const engine::LogLine&) {});
  UserBaseSetup setup(3);
  engine::AssetRegistry& assets = setup.assets;
  const auto curve = [&assets](const std::string& name, engine::AnimationCurve c) {
    auto& asset = assets.Create<AnimationCurveSO>(name);
    asset.curve = std::move(c);
    return &asset;
  };
  auto& coins = assets.Create<Currency>("Coins");
  auto& category = assets.Create<Project::ProjectCategory>("Category");
  auto& genre = assets.Create<Project::ProjectCategory>("Genre");
  auto& quality = assets.Create<Project::ProjectQuality>("Quality");
  auto& current = assets.Create<Project::SharedProject>("Current");
  auto& on_sale = assets.Create<Project::SharedProjects>("OnSale");
  auto& updated = assets.Create<GameEvent>("Updated");
  quality.quality_value = 0.5f;
  category.popularity_rating = genre.popularity_rating = 3;

  engine::Host host;
  auto& sales = host.CreateObject("Sales").AddComponent<Project::ProjectSalesManager>();
  sales._current_project = &current;
  sales._current_sales_projects = &on_sale;
  sales._sales_data_updated = &updated;
  sales._currency = &coins;
  sales._quality_multiplier = curve("QualityCurve", engine::AnimationCurve::Linear(0, 0.5f, 1, 1));
  sales._multiplier_for_popularity_based_on_combo =
      curve("ComboCurve", engine::AnimationCurve::Linear(0, 1.5f, 4, 0.5f));
  sales._day_of_week_multiplier =
      curve("Weekday", engine::AnimationCurve::Linear(1, 0.9f, 7, 1.2f));
  sales._popularity_multiplier =
      curve("Popularity", engine::AnimationCurve::Linear(0, 0.6f, 20, 1.6f));
  sales._bell_curve = curve("Bell", engine::AnimationCurve::EaseInOut(0, 0.1f, 1, 0.9f));
  sales._porportion_of_sales_by_day_list = {
      curve("Shape", engine::AnimationCurve::Linear(0, 1, 20, 0.2f))};
  sales._current_user_base = setup.user_base;
  sales._days_to_sell_for = 1 << 30;

  // This is the same list the manager reaches through on_sale, so the projects added here are the
  // ones it sells and the ones cleared below.
  auto& list = on_sale.Ensure();
  for (int i = 0; i < 10; ++i) {
    auto project = std::make_shared<Project::Project>(
        Project::ProjectSettings{"P" + std::to_string(i), nullptr, &category, &genre, &quality},
        DateTimeData(1, 1, 1, 9, 0), nullptr, nullptr);
    project->reviews = Project::ProjectReviews{{}, 6.5f};
    project->sales = Project::ProjectSalesData{{}, 1 << 30, 0};
    // Room for 65,536 entries, sixteen times the 4,096 days between clears. Clearing a vector
    // keeps its capacity, so up to sixteen entries a day fit without a reallocation inside the
    // timing.
    project->sales->sales_data.reserve(1 << 16);
    list.push_back(std::move(project));
  }
  DateTimeData day(1, 1, 1, 0, 0);
  std::int64_t days = 0;
  for (auto _ : state) {
    // The day moves on before the sale, so each call gets a new date.
    day.AdvanceDay();
    sales.ProcessDaysSales(day);
    // Keeps each project's history short so that the measurement is the day, not the growth.
    if (++days % 4096 == 0) {
      state.PauseTiming();
      for (auto& project : list) project->sales->sales_data.clear();
      state.ResumeTiming();
    }
  }
  benchmark::DoNotOptimize(coins.Value());
  engine::SetLogSink({});
}
BENCHMARK(BM_SalesDayTenProjects);

}  // namespace
