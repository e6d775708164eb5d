/*
 * Times a 1/60-second advance of 10,000 endless tweens, four on each of 2,500 scene objects, after
 * one untimed advance has started them.
 */
#include <benchmark/benchmark.h>

#include <vector>

#include "engine/host.hpp"
#include "engine/tween.hpp"

namespace {

// One frame of 10,000 running tweens, spread over the kinds the game uses most.
void BM_AdvanceTenThousandTweens(benchmark::State& state) {
  engine::Host host;
  // Declared after the host, so the tweens are destroyed before the objects they point at.
  engine::Tweens tweens;
  std::vector<engine::SceneObject*> objects;
  for (int i = 0; i < 2500; ++i) {
    engine::SceneObject& o = host.CreateObject("Tweened");
    tweens.LocalMove(o, glm::vec3(1.0f), 2.0f).SetLoops(-1, engine::LoopType::kYoyo);
    tweens.LocalRotate(o, glm::vec3(0.0f, 90.0f, 0.0f), 2.0f).SetLoops(-1, engine::LoopType::kYoyo);
    tweens.Scale(o, 2.0f, 2.0f).SetEase(engine::Ease::kOutSine).SetLoops(-1);
    float value = 0;
    // The getter holds its own copy of value, so it returns 0 on every read. Without endless loops
    // these tweens would finish after 120 frames.
    tweens
        .To(
            &o, [value] { return value; }, [](float) {}, 1.0f, 2.0f)
        .SetEase(engine::Ease::kFlash, 5, 0.5f)
        .SetLoops(-1);
  }
  engine::Time time;
  time.delta_time = time.unscaled_delta_time = 1.0f / 60.0f;
  tweens.Advance(time);  // every tween reads its start
  for (auto _ : state) {
    tweens.Advance(time);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(tweens.running_count()));
}
BENCHMARK(BM_AdvanceTenThousandTweens);

}  // namespace
