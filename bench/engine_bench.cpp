// The cost of the engine's hot paths: raising a channel, one frame of the host, waking routines.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "alloc_counter.hpp"
#include "core/game_event.hpp"
#include "engine/host.hpp"

namespace {

void BM_RaiseChannel(benchmark::State& state) {
  engine::Host host;
  GameEvent channel;
  channel.set_name("OnTick");
  int calls = 0;
  engine::SceneObject& object = host.CreateObject("Listeners");
  // The object stays inactive while listeners are added, because Event and Response are filled in
  // after AddComponent returns. Activating it afterwards brings the listeners up with their
  // channel already set.
  object.SetActive(false);
  for (int i = 0; i < state.range(0); ++i) {
    auto& listener = object.AddComponent<GameEventListener>();
    listener.Event = &channel;
    listener.Response.Add({nullptr, "Count"}, [&calls](bool) { ++calls; });
  }
  object.SetActive(true);

  // Read once around the whole loop, so the listeners' setup is left out and the counter's own
  // reads add nothing to a raise.
  const std::uint64_t before = bench::AllocationCount();
  for (auto _ : state) channel.Raise("bench", true);
  const std::uint64_t allocations = bench::AllocationCount() - before;
  state.counters["allocs_per_raise"] =
      static_cast<double>(allocations) / static_cast<double>(state.iterations());
  // An item is one listener called, so the rates for 1, 10 and 1000 listeners can be compared
  // directly.
  state.SetItemsProcessed(state.iterations() * state.range(0));
  benchmark::DoNotOptimize(calls);
}
BENCHMARK(BM_RaiseChannel)->Arg(1)->Arg(10)->Arg(1000);

// Does next to no work in Update, so the frame time is mostly the host's own cost of reaching each
// component.
class Ticker : public engine::Component {
 public:
  void Update() override { ++ticks; }
  int ticks = 0;
};

void BM_HostStep(benchmark::State& state) {
  engine::Host host;
  for (int i = 0; i < state.range(0); ++i) {
    host.CreateObject("Ticker").AddComponent<Ticker>();
  }
  // An untimed first frame keeps any first-frame work of the new components out of the
  // measurement.
  host.Step(1.0f / 60.0f);
  for (auto _ : state) host.Step(1.0f / 60.0f);
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_HostStep)->Arg(0)->Arg(1000)->Arg(10000);

// Never finishes, so the number of waiting routines stays the same however many frames are run.
engine::Routine WaitFrames() {
  for (;;) co_await engine::NextFrame{};
}

// Every frame wakes all 10,000 routines.
void BM_ResumeRoutines(benchmark::State& state) {
  engine::Host host;
  struct Owner : engine::Component {};
  Owner& owner = host.CreateObject("Owner").AddComponent<Owner>();
  for (int i = 0; i < state.range(0); ++i) owner.StartRoutine(WaitFrames());
  for (auto _ : state) host.Step(1.0f / 60.0f);
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ResumeRoutines)->Arg(10000);

}  // namespace
