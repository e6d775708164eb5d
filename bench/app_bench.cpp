// How fast the first scene runs without a window. The render time per frame at 540×960 is
// measured by the app itself: `studio --bench-render 300` (offscreen).
#include <benchmark/benchmark.h>

#include "game/game.hpp"

namespace {

void BM_HeadlessOfficeFrame(benchmark::State& state) {
  game::GameOptions options;
  options.autoplay = true;
  game::Game game(options);
  for (auto _ : state) game.Step();
  state.SetItemsProcessed(state.iterations());  // items per second = frames per second
}
BENCHMARK(BM_HeadlessOfficeFrame);

}  // namespace
