// What opening a staff member's details panel costs: a tap's opening of a hidden panel, and the
// panel's own share of it, against the refresh of an already open one (its texts and stamina bar
// written again), with the heap allocations of each.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "alloc_counter.hpp"
#include "engine/log.hpp"
#include "game/game.hpp"
#include "game/staff_panels_ui.hpp"
#include "staff/npc_controller.hpp"
#include "staff/npc_details.hpp"

namespace {

struct QuietLog {
  QuietLog() {
    engine::SetLogSink([](const engine::LogLine&) {});
  }
  ~QuietLog() { engine::SetLogSink({}); }
};

// A new studio with its staff seated and the staff panels on its canvas, in a folder of its own.
class DetailsGame {
 public:
  DetailsGame() {
    folder_ = std::filesystem::temp_directory_path() /
              ("studio-bench-details-" + std::to_string(::getpid()));
    game::GameOptions options;
    options.seed = 7;
    options.data_folder = folder_;
    game_ = std::make_unique<game::Game>(options);
    panels = game_->staff_panels();
    for (int i = 0; i < 60 * 10; ++i) game_->Step();
    member = game_->staff().members().front();
  }
  ~DetailsGame() {
    game_.reset();
    std::filesystem::remove_all(folder_);
  }

  // Closes the panel and runs a frame, outside the timing: between two taps the game runs, and
  // the host clears its stopped routines on a frame.
  void CloseBetween(benchmark::State& state) {
    state.PauseTiming();
    panels.details->Hide();
    game_->Step();
    state.ResumeTiming();
  }

  game::StaffPanelsUi panels;
  NPC::NPCController* member = nullptr;

 private:
  std::filesystem::path folder_;
  std::unique_ptr<game::Game> game_;
};

template <class Body, class Between>
void CountAllocations(benchmark::State& state, Body body, Between between) {
  std::uint64_t allocations = 0;
  for (auto _ : state) {
    const std::uint64_t start = bench::AllocationCount();
    body();
    allocations += bench::AllocationCount() - start;
    between();
  }
  state.counters["allocs_per_iteration"] =
      static_cast<double>(allocations) / static_cast<double>(state.iterations());
}

// A tap on a member opens its hidden panel.
void BM_DetailsOpen(benchmark::State& state) {
  QuietLog quiet;
  DetailsGame game;
  NPC::NPCDetailsPanel& details = *game.panels.details;
  CountAllocations(
      state,
      [&] {
        game.member->HandleClick();
        benchmark::DoNotOptimize(details.shown());
      },
      [&] { game.CloseBetween(state); });
}
BENCHMARK(BM_DetailsOpen);

// The panel's own part of the opening: shown for the member directly, without the tap's channels.
void BM_DetailsShow(benchmark::State& state) {
  QuietLog quiet;
  DetailsGame game;
  NPC::NPCDetailsPanel& details = *game.panels.details;
  CountAllocations(
      state,
      [&] {
        details.Show(game.member);
        benchmark::DoNotOptimize(details.shown());
      },
      [&] { game.CloseBetween(state); });
}
BENCHMARK(BM_DetailsShow);

// The baseline: the open panel writes its texts, stamina bar and buttons again.
void BM_DetailsRefreshOpen(benchmark::State& state) {
  QuietLog quiet;
  DetailsGame game;
  NPC::NPCDetailsPanel& details = *game.panels.details;
  details.Show(game.member);
  CountAllocations(
      state,
      [&] {
        details.UpdateText();
        details.UpdateStaminaBar();
        details.UpdateButtonStatus();
        benchmark::DoNotOptimize(details.shown());
      },
      [] {});
}
BENCHMARK(BM_DetailsRefreshOpen);

}  // namespace
