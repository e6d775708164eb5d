// How fast the first scene runs without a window. The render time per frame at 540×960 is
// measured by the app itself: `studio --bench-render 300` (offscreen).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "alloc_counter.hpp"
#include "game/game.hpp"

namespace {

// A game with the automatic player that saves, when it quits, into a folder of its own (never
// the player's), removed afterwards.
class BenchGame {
 public:
  explicit BenchGame(const std::string& label) {
    folder_ = std::filesystem::temp_directory_path() /
              ("studio-bench-" + label + "-" + std::to_string(::getpid()));
    game::GameOptions options;
    options.autoplay = true;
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
// iteration.
template <class Frame>
void RunFrames(benchmark::State& state, game::Game& game, Frame frame) {
  for (int i = 0; i < 600; ++i) game.Step();  // loaded, first decisions made
  const std::uint64_t before = bench::AllocationCount();
  for (auto _ : state) frame();
  state.counters["allocs_per_iteration"] =
      static_cast<double>(bench::AllocationCount() - before) /
      static_cast<double>(state.iterations());
  state.SetItemsProcessed(state.iterations());  // items per second = frames per second
}

// One headless frame of the whole game: the host's frame and the automatic player.
void BM_HeadlessOfficeFrame(benchmark::State& state) {
  BenchGame game("frame");
  RunFrames(state, *game, [&] { game->Step(); });
}
BENCHMARK(BM_HeadlessOfficeFrame);

// The host's frame alone, with the same scene: what the simulation costs.
void BM_HostStepOfOffice(benchmark::State& state) {
  BenchGame game("host");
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

}  // namespace
