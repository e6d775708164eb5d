// What the screen's effects cost a headless run: thirty in-game days of the automatic player
// with the coin flights and the balance's rising amounts (argument 1) and without them
// (argument 0, the baseline). The ratio of the two is what the effects add.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "core/object_pooler.hpp"
#include "economy/reward_alert.hpp"
#include "engine/log.hpp"
#include "game/game.hpp"

namespace {

void BM_ThirtyHeadlessDays(benchmark::State& state) {
  engine::SetLogSink([](const engine::LogLine&) {});
  const bool effects = state.range(0) == 1;
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("studio-bench-fx-" + std::to_string(::getpid()));
  std::int64_t flights = 0;
  for (auto _ : state) {
    state.PauseTiming();
    std::filesystem::remove_all(folder);
    game::GameOptions options;
    options.autoplay = true;
    options.seed = 7;
    options.data_folder = folder;
    auto game = std::make_unique<game::Game>(options);
    const game::FxScene& fx = game->fx();
    if (!effects) {
      if (fx.coin_flights != nullptr) fx.coin_flights->coin_count = 0;
      if (fx.balance_changes != nullptr) {
        fx.balance_changes->_rising_text = nullptr;
        fx.balance_changes->_show_currency_animation_ui = nullptr;
      }
    }
    const std::int64_t frames = game->FramesForDays(30);
    state.ResumeTiming();
    for (std::int64_t i = 0; i < frames; ++i) game->Step();
    state.PauseTiming();
    if (fx.coin_pool != nullptr)
      flights = static_cast<std::int64_t>(fx.coin_pool->_game_objects_pool.size() +
                                          fx.coin_pool->GetActive().size());
    game.reset();
    state.ResumeTiming();
  }
  std::filesystem::remove_all(folder);
  engine::SetLogSink({});
  state.counters["coins_made"] = static_cast<double>(flights);
}
BENCHMARK(BM_ThirtyHeadlessDays)->Arg(0)->Arg(1)->Iterations(2)->Unit(benchmark::kMillisecond);

}  // namespace
