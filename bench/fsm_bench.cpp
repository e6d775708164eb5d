// The behaviour machine's cost: one transition through a state of three actions that complete
// later, as a staff member's walk, wait and work do. The baseline calls three stored callbacks
// through virtual actions without a machine around them.
#include <benchmark/benchmark.h>

#include <array>
#include <functional>

#include "alloc_counter.hpp"
#include "engine/host.hpp"
#include "staff/fsm.hpp"
#include "staff/fsm_actions.hpp"

namespace {

// Keeps its completion for the benchmark to call, in place (no allocation).
class Pending : public FSM::Action::Base {
 public:
  void Act(FSM::FSMController&, FSM::ActionOnComplete action_on_complete) override {
    completion = action_on_complete;
  }
  void Interrupt(FSM::FSMController&) override {}
  FSM::Action::Completion completes() const override { return FSM::Action::Completion::kLater; }
  FSM::ActionOnComplete completion;
};

void BM_TransitionThroughThreeActions(benchmark::State& state) {
  engine::Host host;
  auto& npc = host.CreateObject("Ada").AddComponent<FSM::FSMController>();
  std::array<Pending, 6> actions;
  FSM::Decision::InterruptionWaiting never;  // evaluated first, never fires
  FSM::Decision::AlwaysTrue always;
  FSM::State a, b;
  a.set_name("A");
  b.set_name("B");
  a.actions = {&actions[0], &actions[1], &actions[2]};
  b.actions = {&actions[3], &actions[4], &actions[5]};
  b.actions_are_sequential = true;
  a.transitions = {{&never, false, &b}, {&always, false, &b}};
  b.transitions = {{&always, false, &a}};

  npc.TransitionToState(&a);
  std::size_t first = 0;  // the current state's actions
  const auto complete_current = [&] {
    for (std::size_t i = first; i < first + 3; ++i) actions[i].completion();
    first = 3 - first;
  };
  complete_current();  // warm-up: both tables have grown
  complete_current();

  const std::uint64_t before = bench::AllocationCount();
  for (auto _ : state) complete_current();
  const std::uint64_t allocations = bench::AllocationCount() - before;
  state.counters["allocs_per_transition"] =
      static_cast<double>(allocations) / static_cast<double>(state.iterations());
  benchmark::DoNotOptimize(npc.current_state);
}
BENCHMARK(BM_TransitionThroughThreeActions);

// Baseline: three actions started and their three callbacks called, without a machine.
class Direct {
 public:
  virtual ~Direct() = default;
  virtual void Act(std::function<void()>* slot, std::function<void()> done) {
    *slot = std::move(done);
  }
};

void BM_ThreeActionsWithoutAMachine(benchmark::State& state) {
  std::array<Direct, 3> actions;
  std::array<std::function<void()>, 3> slots;
  int completed = 0;
  for (auto _ : state) {
    for (std::size_t i = 0; i < 3; ++i) actions[i].Act(&slots[i], [&completed] { ++completed; });
    for (auto& slot : slots) slot();
  }
  benchmark::DoNotOptimize(completed);
}
BENCHMARK(BM_ThreeActionsWithoutAMachine);

}  // namespace
