#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "engine/asset.hpp"
#include "engine/host.hpp"
#include "engine/log.hpp"
#include "engine/nav_mesh_surface.hpp"
#include "engine/navigation.hpp"
#include "engine/physics.hpp"
#include "engine/prefab.hpp"
#include "game/content.hpp"

namespace {

// A large office: 30 m by 20 m with 40 desks in five rows of eight and a wall with two doors.
engine::NavMeshSettings LargeOffice() {
  engine::NavMeshSettings s;
  s.floors = {engine::NavFloor{glm::vec3(0.0f), glm::vec2(30, 20)}};
  for (int row = 0; row < 5; ++row)
    for (int column = 0; column < 8; ++column)
      s.obstacles.push_back(engine::NavObstacle{
          glm::vec3(-10.5f + 3.0f * column, 0.4f, -7.0f + 3.0f * row), glm::vec3(1.6f, 0.8f, 0.8f),
          column % 2 == 0 ? 0.0f : 90.0f});
  s.obstacles.push_back(
      engine::NavObstacle{glm::vec3(-8.0f, 1.5f, 8.0f), glm::vec3(12.0f, 3.0f, 0.2f), 0});
  s.obstacles.push_back(
      engine::NavObstacle{glm::vec3(8.0f, 1.5f, 8.0f), glm::vec3(12.0f, 3.0f, 0.2f), 0});
  return s;
}

void BM_NavMeshRebuildLargeOffice(benchmark::State& state) {
  engine::Host host;
  const engine::NavMeshSettings office = LargeOffice();
  for (auto _ : state) benchmark::DoNotOptimize(host.navigation().Build(office));
  state.counters["polygons"] = host.navigation().polygon_count();
}
BENCHMARK(BM_NavMeshRebuildLargeOffice)->Unit(benchmark::kMillisecond);

// An office change's rebuild with the game's own office: the layout at index `range(0)` shown
// alone, its floors and obstacles gathered from the scene and the mesh built.
void BM_OfficeLayoutRebuild(benchmark::State& state) {
  engine::SetLogSink([](const engine::LogLine&) {});
  engine::AssetRegistry assets;
  game::LoadContent(assets);
  engine::Host host;
  engine::SceneObject& office = assets.Get<engine::Prefab>("Office").Instantiate(host);
  host.Step(1.0f / 60.0f);
  engine::SceneObject* layouts = office.FindChild("Layouts");
  auto* surface = office.FindChild("Navigation")->GetComponent<engine::NavMeshSurface>();
  const auto shown = static_cast<std::size_t>(state.range(0));
  for (std::size_t i = 0; i < layouts->children().size(); ++i)
    layouts->children()[i]->SetActive(i == shown);
  for (auto _ : state) benchmark::DoNotOptimize(surface->Rebuild());
  state.counters["obstacles"] = static_cast<double>(surface->built().obstacles.size());
  state.counters["polygons"] = host.navigation().polygon_count();
  engine::SetLogSink({});
}
BENCHMARK(BM_OfficeLayoutRebuild)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

// One frame of `agents` agents crossing the large office from one side to the other and back.
void BM_AgentsCrossingTheOffice(benchmark::State& state) {
  engine::Host host;
  host.navigation().Build(LargeOffice());
  std::mt19937 random(11);
  std::uniform_real_distribution<float> across(-9.0f, 9.0f);
  std::vector<engine::NavMeshAgent*> agents;
  for (int i = 0; i < state.range(0); ++i) {
    engine::SceneObject& o = host.CreateObject("Agent");
    o.set_position(glm::vec3(i % 2 == 0 ? -14.0f : 14.0f, 0, across(random)));
    agents.push_back(&o.AddComponent<engine::NavMeshAgent>());
  }
  const auto send = [&](engine::NavMeshAgent& a) {
    const float x = a.object().position().x;
    a.SetDestination(glm::vec3(x < 0 ? 14.0f : -14.0f, 0, across(random)));
  };
  for (engine::NavMeshAgent* a : agents) send(*a);
  for (int i = 0; i < 120; ++i) host.Step(1.0f / 30.0f);  // paths found, the crowd under way
  for (auto _ : state) {
    host.Step(1.0f / 30.0f);
    state.PauseTiming();
    for (engine::NavMeshAgent* a : agents)
      if (!a->has_path()) send(*a);
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_AgentsCrossingTheOffice)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

// One frame of `triggers` trigger volumes over the office floor with 100 bodies walking about.
void BM_TriggersWithMovingBodies(benchmark::State& state) {
  engine::Host host;
  std::mt19937 random(5);
  std::uniform_real_distribution<float> x(-15.0f, 15.0f), z(-10.0f, 10.0f);
  for (int i = 0; i < state.range(0); ++i) {
    engine::SceneObject& o = host.CreateObject("Trigger");
    o.set_position(glm::vec3(x(random), 0, z(random)));
    auto& sphere = o.AddComponent<engine::SphereCollider>();
    sphere.radius = 0.75f;
    sphere.is_trigger = true;
  }
  std::vector<engine::SceneObject*> bodies;
  std::vector<glm::vec3> velocity;
  std::uniform_real_distribution<float> speed(-1.5f, 1.5f);
  for (int i = 0; i < 100; ++i) {
    engine::SceneObject& o = host.CreateObject("Body");
    o.set_position(glm::vec3(x(random), 0, z(random)));
    o.AddComponent<engine::CapsuleCollider>().radius = 0.3f;
    bodies.push_back(&o);
    velocity.emplace_back(speed(random), 0, speed(random));
  }
  const float dt = 1.0f / 30.0f;
  host.Step(dt);
  for (auto _ : state) {
    for (std::size_t i = 0; i < bodies.size(); ++i) {
      glm::vec3 p = bodies[i]->position() + velocity[i] * dt;
      if (std::abs(p.x) > 15.0f) velocity[i].x = -velocity[i].x;
      if (std::abs(p.z) > 10.0f) velocity[i].z = -velocity[i].z;
      bodies[i]->set_position(p);
    }
    host.Step(dt);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_TriggersWithMovingBodies)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);

// One frame of 1,000 colliders over the office floor of which few move: desks and points stand
// still (boxes and small spheres), one in ten is a 1.5 m sensor volume, and 40 of them (half of
// them sensors) walk about.
void BM_MostlyStillColliders(benchmark::State& state) {
  engine::Host host;
  std::mt19937 random(9);
  std::uniform_real_distribution<float> x(-15.0f, 15.0f), z(-10.0f, 10.0f);
  std::vector<engine::SceneObject*> moving;
  std::vector<glm::vec3> velocity;
  std::uniform_real_distribution<float> speed(-1.5f, 1.5f);
  for (int i = 0; i < 1000; ++i) {
    engine::SceneObject& o = host.CreateObject("Collider");
    o.set_position(glm::vec3(x(random), 0, z(random)));
    if (i % 10 == 0) {
      auto& sphere = o.AddComponent<engine::SphereCollider>();
      sphere.radius = 1.5f;
      sphere.is_trigger = true;
    } else if (i % 2 == 0) {
      o.AddComponent<engine::BoxCollider>().size = glm::vec3(1.6f, 0.8f, 0.8f);
    } else {
      o.AddComponent<engine::SphereCollider>().radius = 0.1f;
    }
    if (i % 50 == 0 || i % 50 == 25) {
      moving.push_back(&o);
      velocity.emplace_back(speed(random), 0, speed(random));
    }
  }
  const float dt = 1.0f / 30.0f;
  host.Step(dt);
  for (auto _ : state) {
    for (std::size_t i = 0; i < moving.size(); ++i) {
      glm::vec3 p = moving[i]->position() + velocity[i] * dt;
      if (std::abs(p.x) > 15.0f) velocity[i].x = -velocity[i].x;
      if (std::abs(p.z) > 10.0f) velocity[i].z = -velocity[i].z;
      moving[i]->set_position(p);
    }
    host.Step(dt);
  }
  state.counters["moving"] = static_cast<double>(moving.size());
}
BENCHMARK(BM_MostlyStillColliders)->Unit(benchmark::kMicrosecond);

// A host frame with nothing to do, the baseline the frames above are read against.
void BM_EmptyHostFrame(benchmark::State& state) {
  engine::Host host;
  for (auto _ : state) host.Step(1.0f / 30.0f);
}
BENCHMARK(BM_EmptyHostFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
