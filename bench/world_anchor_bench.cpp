// The cost of laying out and collecting the drawing of an overlay of staff badges that follow
// their characters, against the same widgets placed by their anchors alone.
#include <benchmark/benchmark.h>

#include "alloc_counter.hpp"
#include "engine/host.hpp"
#include "engine/render.hpp"
#include "engine/ui.hpp"

namespace {

namespace ui = engine::ui;

constexpr glm::vec2 kScreen{540, 960};

// range(0) badges of a bubble, an icon and three bars each; range(1) 1: each follows a
// character in front of the camera, 0: none does (the baseline).
void BM_LayoutStaffOverlay(benchmark::State& state) {
  engine::Host host;
  engine::SceneObject& eye = host.CreateObject("Camera");
  eye.set_position({0, 8, -10});
  auto& camera = eye.AddComponent<engine::Camera>();
  camera.pitch = 30;
  ui::Canvas& canvas = ui::CreateCanvas(host, "Overlay", {540, 960});
  const bool anchored = state.range(1) != 0;
  for (int i = 0; i < state.range(0); ++i) {
    engine::SceneObject& character = host.CreateObject("Character");
    character.set_position({static_cast<float>(i % 5) - 2.0f, 0, static_cast<float>(i / 5)});
    ui::RectTransform& badge = ui::CreateWidget(
        canvas.object(), "Badge", {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0}, {0, 0}, {60, 80}});
    if (anchored) {
      auto& anchor = badge.object().AddComponent<ui::WorldAnchor>();
      anchor.target = &character;
      anchor.camera = &camera;
    }
    ui::CreateImage(badge.object(), "Bubble", "chat_bubble",
                    ui::Placement::At({0.5f, 1}, {0, 0}, {44, 44}));
    ui::CreateImage(badge.object(), "Icon", "icon_working", ui::Placement::Centered({30, 30}));
    for (int bar = 0; bar < 3; ++bar)
      ui::CreateImage(badge.object(), "Bar", "",
                      ui::Placement::At({0.5f, 0}, {0, 10.0f * bar}, {48, 7}));
  }
  ui::LayoutAll(host, kScreen);
  const std::uint64_t before = bench::AllocationCount();
  std::size_t drawn = 0;
  for (auto _ : state) {
    ui::LayoutCanvas(canvas.object(), kScreen);
    drawn += ui::CollectDrawList(canvas.object()).size();
  }
  state.counters["allocs_per_layout"] = static_cast<double>(bench::AllocationCount() - before) /
                                        static_cast<double>(state.iterations());
  state.SetItemsProcessed(state.iterations() * state.range(0));
  benchmark::DoNotOptimize(drawn);
}
BENCHMARK(BM_LayoutStaffOverlay)->Args({20, 0})->Args({20, 1});

}  // namespace
