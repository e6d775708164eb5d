#include <benchmark/benchmark.h>

#include "alloc_counter.hpp"
#include "engine/host.hpp"
#include "engine/particles.hpp"

namespace {

constexpr int kSystems = 50;

// A frame of a host with 50 objects; with_particles gives each a lively looping particle system
// (64 particles budget, 40 per second, a burst every second, gravity and a colour ramp), warmed
// up until the budgets are in use. Without them the same frame is the baseline.
void RunFrames(benchmark::State& state, bool with_particles) {
  engine::Host host(engine::HostOptions{42, nullptr});
  for (int i = 0; i < kSystems; ++i) {
    engine::SceneObject& object = host.CreateObject("Effect");
    object.set_local_position(glm::vec3(float(i), 0.0f, 0.0f));
    if (!with_particles) continue;
    auto& system = object.AddComponent<engine::ParticleSystem>();
    system.max_particles = 64;
    system.rate_over_time = 40.0f;
    system.burst = 10;
    system.looping = true;
    system.start_lifetime = {1.0f, 2.0f};
    system.start_speed = {1.0f, 2.5f};
    system.start_size = {0.05f, 0.15f};
    system.gravity = 0.3f;
    system.color_over_life = {{0.0f, {1, 1, 1, 1}}, {0.5f, {1, 0.6f, 0.2f, 1}}, {1.0f, {1, 0, 0, 0}}};
  }
  constexpr float kStep = 1.0f / 60.0f;
  for (int i = 0; i < 180; ++i) host.Step(kStep);
  std::uint64_t allocations = 0;
  for (auto _ : state) {
    const std::uint64_t before = bench::AllocationCount();
    host.Step(kStep);
    allocations += bench::AllocationCount() - before;
  }
  state.counters["allocs_per_step"] =
      benchmark::Counter(static_cast<double>(allocations), benchmark::Counter::kAvgIterations);
}

void BM_FrameWithFiftyParticleSystems(benchmark::State& state) { RunFrames(state, true); }
BENCHMARK(BM_FrameWithFiftyParticleSystems);

void BM_FrameWithFiftyPlainObjects(benchmark::State& state) { RunFrames(state, false); }
BENCHMARK(BM_FrameWithFiftyPlainObjects);

}  // namespace
