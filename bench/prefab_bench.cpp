// What building a panel's row from its prefab costs, against building the same widgets in code
// (the baseline): the marketing panel makes one such row per result while the game runs.
#include <benchmark/benchmark.h>

#include "engine/host.hpp"
#include "engine/prefab.hpp"
#include "engine/ui.hpp"
#include "game/content.hpp"
#include "marketing/marketing_manager.hpp"

namespace {

namespace ui = engine::ui;

const engine::AssetRegistry& Content() {
  static const auto* assets = [] {
    auto* made = new engine::AssetRegistry();
    game::LoadContent(*made);
    return made;
  }();
  return *assets;
}

void BM_ResultRowFromPrefab(benchmark::State& state) {
  const auto& row = Content().Get<engine::Prefab>("Marketing Results Row");
  engine::Host host;
  engine::SceneObject& parent = ui::CreateCanvas(host, "Canvas").object();
  for (auto _ : state) {
    engine::SceneObject& made = row.Instantiate(parent);
    benchmark::DoNotOptimize(&made);
    host.Destroy(made);
  }
}
BENCHMARK(BM_ResultRowFromPrefab);

// The same tree, components and values, written out in code.
void BM_ResultRowInCodeBaseline(benchmark::State& state) {
  engine::Host host;
  engine::SceneObject& parent = ui::CreateCanvas(host, "Canvas").object();
  const auto at = [](float x, float w) { return ui::Placement::At({0, 0.5f}, {x, 0}, {w, 24}); };
  for (auto _ : state) {
    ui::Image& row = ui::CreateImage(parent, "Results", "",
                                     ui::Placement{{0, 1}, {1, 1}, {0.5f, 1}, {0, 0}, {0, 28}},
                                     {0.18f, 0.2f, 0.25f, 1});
    auto& entry = row.object().AddComponent<Marketing::MarketingResultsPanel>();
    entry._date_text = &ui::CreateText(row.object(), "Date", "", at(4, 70), 14);
    entry._option_text = &ui::CreateText(row.object(), "Option", "", at(78, 150), 14);
    for (int i = 0; i < 3; ++i) {
      const float x = 232 + 90 * static_cast<float>(i);
      entry._icons.push_back(&ui::CreateImage(row.object(), "Icon", "", at(x, 24)));
      entry._amounts.push_back(&ui::CreateText(row.object(), "Amount", "", at(x + 26, 60), 14));
    }
    benchmark::DoNotOptimize(&entry);
    host.Destroy(row.object());
  }
}
BENCHMARK(BM_ResultRowInCodeBaseline);

}  // namespace
