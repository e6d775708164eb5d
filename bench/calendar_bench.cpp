// The cost of one calendar tick with its notifications, with a few subscribers on each list.
#include <benchmark/benchmark.h>

#include "alloc_counter.hpp"
#include "calendar/time_manager.hpp"
#include "engine/host.hpp"

namespace {

void BM_CalendarTick(benchmark::State& state) {
  engine::Host host;
  auto& manager = host.CreateObject("TimeManager").AddComponent<TimeManager>();
  int calls = 0;
  const int subscribers = static_cast<int>(state.range(0));
  TimeManager::DateTimeList* lists[] = {
      &TimeManager::OnDateTimeChanged, &TimeManager::OnDayChanged,    &TimeManager::OnWeekChanged,
      &TimeManager::OnMonthChanged,    &TimeManager::OnSeasonChanged, &TimeManager::OnYearChanged};
  for (auto* list : lists) {
    // Every subscription uses the same key, so an argument of 10 makes 60 Add calls over the six
    // lists.
    for (int i = 0; i < subscribers; ++i)
      list->Add({&calls, "Count"}, [&calls](DateTimeData) { ++calls; });
  }
  // The date is static, so it is set here to start each run from the same day.
  TimeManager::_date_time = DateTimeData(1, 1, 1, 0, 0);
  // Read after subscribing, so that allocations made by Add stay out of the per-tick figure.
  const std::uint64_t before = bench::AllocationCount();
  for (auto _ : state) manager.Tick();
  state.counters["allocs_per_tick"] = static_cast<double>(bench::AllocationCount() - before) /
                                      static_cast<double>(state.iterations());
  benchmark::DoNotOptimize(calls);
  // The static lists outlive this call while their callbacks refer to the local counter, so they
  // are emptied before returning, repeating until Remove finds nothing more.
  for (auto* list : lists) {
    while (list->Remove({&calls, "Count"})) {
    }
  }
}
BENCHMARK(BM_CalendarTick)->Arg(1)->Arg(10);

}  // namespace
