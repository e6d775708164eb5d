// Idle attribute operations and a large XP gain.

#include <benchmark/benchmark.h>

#include "economy/currency.hpp"
#include "economy/idle_attribute.hpp"
#include "economy/xp_system.hpp"
#include "engine/log.hpp"
#include "persistence/user_data_containers.hpp"

namespace {

// Holds an attribute together with what it points to: its tiers refer to the two curves and its
// currency pointer to coins, all members of the same object. A copied Track would still point into
// the one it was copied from, so the benchmarks build it in place and keep it there.
struct Track {
  ExponentialIncreasing exponential;
  LinearIncreasing linear;
  Currency coins;
  IdleAttribute attribute;

  // Three tiers of 50, 100 and 200 levels.
  Track() {
    // The tiers hold 350 levels in total and end at 50, 150 and 350. The start levels used below
    // follow from this: 120 lies in the second tier and 300 in the third.
    for (int levels : {50, 100, 200}) {
      TierAttribute tier;
      tier.max_level = levels;
      tier.cost.base_value = 100;
      tier.cost.secondary_value = 1.05f;
      tier.cost.curve = &exponential;
      tier.value.base_value = 1;
      tier.value.secondary_value = 0.5f;
      tier.value.curve = &linear;
      attribute.tier_attributes.push_back(tier);
    }
    attribute._currency = &coins;
  }
};

void BM_IdleAttributeLevelUpAndPrices(benchmark::State& state) {
  Track track;
  for (auto _ : state) {
    // Reloading in each pass stops the level from climbing between iterations, so the prices are
    // read at the same point of the track. The reload is part of the measured time.
    track.attribute.LoadCascade(120);
    track.attribute.LevelUp();
    benchmark::DoNotOptimize(track.attribute.next_cost());
    benchmark::DoNotOptimize(track.attribute.curr_cost());
    benchmark::DoNotOptimize(track.attribute.next_value());
    benchmark::DoNotOptimize(track.attribute.GetCascadeLevel());
  }
}
BENCHMARK(BM_IdleAttributeLevelUpAndPrices);

void BM_IdleAttributeUpgrade(benchmark::State& state) {
  Track track;
  for (auto _ : state) {
    // Level and balance are both put back before each batch. Without this, 100 upgrades a pass
    // would use up the 350 levels in the fourth pass. The two resets are timed too, but spread
    // over 100 upgrades.
    track.attribute.LoadCascade(0);
    track.coins.Set(1e12);
    for (int i = 0; i < 100; ++i) benchmark::DoNotOptimize(track.attribute.Upgrade());
  }
  state.SetItemsProcessed(state.iterations() * 100);
}
BENCHMARK(BM_IdleAttributeUpgrade);

void BM_IdleAttributeSellValueAndMaxCost(benchmark::State& state) {
  Track track;
  // Loaded once, outside the timing, 50 levels short of the track's end.
  track.attribute.LoadCascade(300);
  for (auto _ : state) {
    benchmark::DoNotOptimize(track.attribute.GetSellValue());
    benchmark::DoNotOptimize(track.attribute.GetSellValueMax());
    benchmark::DoNotOptimize(track.attribute.MaxCost());
  }
}
BENCHMARK(BM_IdleAttributeSellValueAndMaxCost);

void BM_IdleAttributeLoadCascadeCost(benchmark::State& state) {
  Track track;
  for (auto _ : state) benchmark::DoNotOptimize(track.attribute.LoadCascadeCost(5e6));
}
BENCHMARK(BM_IdleAttributeLoadCascadeCost);

// One gain worth 10,000 levels of 10 XP each, with a level-up callback per level.
void BM_XPGainOfTenThousandLevels(benchmark::State& state) {
  engine::SetLogSink([](const engine::LogLine&) {});
  LinearIncreasing linear;
  ExponentialIncreasing exponential;
  IdleAttribute track;
  TierAttribute tier;
  // Twice the levels that one gain brings, so the cap does not cut the gain short.
  tier.max_level = 20000;
  tier.cost.base_value = 10;
  // A growth factor of 1 keeps the exponential cost flat at 10 XP, which is why 10.0 * 10000 XP
  // buys 10,000 levels.
  tier.cost.secondary_value = 1;
  tier.cost.curve = &exponential;
  tier.value.curve = &linear;
  track.tier_attributes.push_back(tier);
  User::Data::UserDataWorldContainer world;
  XPSystemWorld system;
  system._xp_idle_attribute = &track;
  system._user_data_world_container = &world;
  int level_ups = 0;
  system.action_on_level_up.Add({nullptr, "count"}, [&level_ups] { ++level_ups; });
  for (auto _ : state) {
    state.PauseTiming();
    // Reloads with the clock stopped, so the timing covers the gain and the read of the level.
    system.Load();
    state.ResumeTiming();
    system.Add(10.0 * 10000);
    benchmark::DoNotOptimize(system.curr_level());
  }
  state.counters["levels"] = static_cast<double>(system.curr_level());
  engine::SetLogSink({});
}
BENCHMARK(BM_XPGainOfTenThousandLevels)->Unit(benchmark::kMicrosecond);

}  // namespace
