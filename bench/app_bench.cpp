// How fast the first scene runs without a window. The render time per frame at 540×960 is
// measured by the app itself: `studio --bench-render 300` (offscreen).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "game/game.hpp"

namespace {

void BM_HeadlessOfficeFrame(benchmark::State& state) {
  // The game saves when it quits: into a folder of its own, never the player's.
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("studio-bench-" + std::to_string(::getpid()));
  {
    game::GameOptions options;
    options.autoplay = true;
    options.data_folder = folder;
    game::Game game(options);
    for (auto _ : state) game.Step();
    state.SetItemsProcessed(state.iterations());  // items per second = frames per second
  }
  std::filesystem::remove_all(folder);
}
BENCHMARK(BM_HeadlessOfficeFrame);

}  // namespace
