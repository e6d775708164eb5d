// An office upgrade with 50 staff seated: the layout swap with its navigation-mesh rebuild plus
// the move of every member to the same desk of the new layout, against the rebuild alone.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "engine/host.hpp"
#include "engine/log.hpp"
#include "engine/nav_mesh_surface.hpp"
#include "office/office_manager.hpp"
#include "staff/break_room.hpp"
#include "staff/npc_controller.hpp"

namespace {

struct QuietLog {
  QuietLog() {
    engine::SetLogSink([](const engine::LogLine&) {});
  }
  ~QuietLog() { engine::SetLogSink({}); }
};

constexpr int kStaff = 50;

// Two layouts of a 30 m by 20 m floor, each with 60 desks in rows (every desk an obstacle) and a
// break room of 60 spots; the first holds 50 seated members.
struct TwoOffices {
  QuietLog quiet;
  engine::Host host;
  engine::NavMeshSurface* surface = nullptr;
  Office::OfficeManager* manager = nullptr;

  TwoOffices() {
    surface = &host.CreateObject("Floor").AddComponent<engine::NavMeshSurface>();
    surface->settings.floors = {engine::NavFloor{glm::vec3(0.0f), glm::vec2(30, 20)}};
    manager = &host.CreateObject("Office Manager").AddComponent<Office::OfficeManager>();
    manager->_nav_mesh_surface = surface;
    for (int level = 0; level < 2; ++level) {
      engine::SceneObject& root = host.CreateObject("Office " + std::to_string(level));
      auto& layout = root.AddComponent<Office::OfficeController>();
      auto& room = root.CreateChild("Break Room").AddComponent<NPC::NPCBreakRoomManager>();
      for (int i = 0; i < 60; ++i) {
        engine::SceneObject& desk = root.CreateChild("Desk");
        desk.set_position({-12.0f + 2.4f * static_cast<float>(i % 10),
                           0.4f, -7.5f + 2.5f * static_cast<float>(i / 10) + 0.5f * level});
        desk.AddComponent<engine::NavMeshObstacle>().size = {1.6f, 0.8f, 0.8f};
        layout.staff_locations.push_back(&desk.AddComponent<Office::OfficeStaffLocation>());
        room.break_room_locations.push_back(
            &room.object().CreateChild("Spot").AddComponent<NPC::BreakRoomLocation>());
      }
      layout.break_room_manager = &room;
      manager->office_controllers.push_back(&layout);
    }
    manager->LoadOffice(0);
    Office::OfficeController& first = *manager->curr_active_office();
    for (int i = 0; i < kStaff; ++i) {
      auto& member = host.CreateObject("Member").AddComponent<NPC::NPCController>();
      first.staff_locations[static_cast<std::size_t>(i)]->AddToLocation(&member);
      first.break_room_manager->AddToEmptyLocation(&member);
    }
  }
};

// The layouts swap back and forth; every swap carries the 50 members across.
void BM_OfficeUpgradeWith50Staff(benchmark::State& state) {
  TwoOffices office;
  int level = 0;
  for (auto _ : state) {
    level = 1 - level;
    office.manager->LoadOffice(level);
    office.manager->UpdateNPCLocations();
  }
  state.counters["seated"] = office.manager->curr_active_office()->NumFullLocations();
}
BENCHMARK(BM_OfficeUpgradeWith50Staff)->Unit(benchmark::kMillisecond);

// Baseline: the same swap's rebuild of the walkable floor alone.
void BM_OfficeNavMeshRebuild(benchmark::State& state) {
  TwoOffices office;
  int level = 0;
  for (auto _ : state) {
    level = 1 - level;
    office.manager->office_controllers[static_cast<std::size_t>(1 - level)]->SetActive(false);
    office.manager->office_controllers[static_cast<std::size_t>(level)]->SetActive(true);
    benchmark::DoNotOptimize(office.surface->Rebuild());
  }
}
BENCHMARK(BM_OfficeNavMeshRebuild)->Unit(benchmark::kMillisecond);

}  // namespace
