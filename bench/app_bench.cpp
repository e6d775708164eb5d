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

}  // namespace
