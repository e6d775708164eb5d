// How fast the first scene runs without a window. The render time per frame at 540×960 is
// measured by the app itself: `studio --bench-render 300` (offscreen).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "alloc_counter.hpp"
#include "engine/log.hpp"
#include "game/game.hpp"

namespace {

// Keeps the game's log out of the benchmark's output while it lives.
struct QuietLog {
  QuietLog() { engine::SetLogSink([](const engine::LogLine&) {}); }
  ~QuietLog() { engine::SetLogSink({}); }
};

// A game with the automatic player that saves, when it quits, into a folder of its own (never
// the player's), removed afterwards.
class BenchGame {
 public:
  explicit BenchGame(const std::string& label, bool autoplay = true) {
    folder_ = std::filesystem::temp_directory_path() /
              ("studio-bench-" + label + "-" + std::to_string(::getpid()));
    game::GameOptions options;
    options.autoplay = autoplay;
    options.seed = 7;
    options.data_folder = folder_;
    game_ = std::make_unique<game::Game>(options);
  }
  ~BenchGame() {
    game_.reset();
    std::filesystem::remove_all(folder_);
  }
  game::Game& operator*() { return *game_; }
  game::Game* operator->() { return game_.get(); }

 private:
  std::filesystem::path folder_;
  std::unique_ptr<game::Game> game_;
};

// Runs ten seconds of warm-up frames, then the benchmark loop, counting heap allocations per
// iteration and the share of iterations that allocate at all (the autosave every three minutes
// of play does).
template <class Frame>
void RunFrames(benchmark::State& state, game::Game& game, Frame frame) {
  for (int i = 0; i < 600; ++i) game.Step();  // loaded, first decisions made
  const std::uint64_t before = bench::AllocationCount();
  std::int64_t allocating = 0;
  for (auto _ : state) {
    const std::uint64_t start = bench::AllocationCount();
    frame();
    allocating += bench::AllocationCount() != start ? 1 : 0;
  }
  const auto iterations = static_cast<double>(state.iterations());
  state.counters["allocs_per_iteration"] =
      static_cast<double>(bench::AllocationCount() - before) / iterations;
  state.counters["allocating_share"] = static_cast<double>(allocating) / iterations;
  state.SetItemsProcessed(state.iterations());  // items per second = frames per second
}

// One headless frame of the whole game: the host's frame and the automatic player.
void BM_HeadlessOfficeFrame(benchmark::State& state) {
  BenchGame game("frame");
  RunFrames(state, *game, [&] { game->Step(); });
}
BENCHMARK(BM_HeadlessOfficeFrame);

// The same game without the automatic player, as a whole frame and as the host's frame alone:
// what the simulation costs, and what the game adds to it (nothing is laid out).
void BM_GameStepWithoutPlayer(benchmark::State& state) {
  BenchGame game("game", /*autoplay=*/false);
  RunFrames(state, *game, [&] { game->Step(); });
}
BENCHMARK(BM_GameStepWithoutPlayer);

void BM_HostStepOfOffice(benchmark::State& state) {
  BenchGame game("host", /*autoplay=*/false);
  const float step = game->options().step;
  RunFrames(state, *game, [&] { game->host().Step(step); });
}
BENCHMARK(BM_HostStepOfOffice);

// A whole in-game day headless, with the automatic player.
void BM_HeadlessInGameDay(benchmark::State& state) {
  BenchGame game("day");
  const std::int64_t frames = game->FramesForDays(1);
  RunFrames(state, *game, [&] {
    for (std::int64_t i = 0; i < frames; ++i) game->Step();
  });
  state.counters["frames_per_day"] = static_cast<double>(frames);
}
BENCHMARK(BM_HeadlessInGameDay)->Unit(benchmark::kMillisecond);

// The saves of ten in-game years of the automatic player, made once per benchmark run (with a
// one-second step, so that it takes seconds rather than a minute) in a folder of its own.
const std::filesystem::path& TenYearSave() {
  static const std::filesystem::path folder = [] {
    const std::filesystem::path made = std::filesystem::temp_directory_path() /
                                       ("studio-bench-ten-years-" + std::to_string(::getpid()));
    game::GameOptions options;
    options.autoplay = true;
    options.seed = 7;
    options.step = 1.0f;
    options.data_folder = made;
    game::Game game(options);
    for (std::int64_t i = 0, frames = game.FramesForDays(3650); i < frames; ++i) game.Step();
    return made;
  }();
  return folder;
}

// Start-up: making the game and its first frame, in which it loads the player's data. Argument 0
// starts in an empty folder (a first launch), 1 with the ten-year save; the ratio of the two is
// what a long history costs at start-up. Each iteration starts from a fresh copy of the files.
void BM_StartUp(benchmark::State& state) {
  const QuietLog quiet;
  const bool with_save = state.range(0) == 1;
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("studio-bench-start-" + std::to_string(::getpid()));
  game::GameOptions options;
  options.seed = 7;
  options.data_folder = folder;
  std::size_t saved_bytes = 0;
  if (with_save)
    for (const auto& entry : std::filesystem::directory_iterator(TenYearSave()))
      if (entry.path().extension() == ".json") saved_bytes += entry.file_size();
  for (auto _ : state) {
    state.PauseTiming();
    std::filesystem::remove_all(folder);
    if (with_save) std::filesystem::copy(TenYearSave(), folder);
    state.ResumeTiming();
    auto game = std::make_unique<game::Game>(options);
    game->Step();
    benchmark::DoNotOptimize(game->app().data_manager->is_user_data_loaded());
    state.PauseTiming();
    game.reset();  // the quit save is not part of start-up
    state.ResumeTiming();
  }
  std::filesystem::remove_all(folder);
  state.counters["saved_bytes"] = static_cast<double>(saved_bytes);
}
BENCHMARK(BM_StartUp)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
