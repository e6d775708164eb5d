// What the roster costs: hiring a hundred staff into an office of a hundred desks against
// spawning the same hundred bare (no price, desk or entrance), and a month change that pays a
// hundred salaries against one that pays one.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "calendar/time_manager.hpp"
#include "engine/host.hpp"
#include "engine/log.hpp"
#include "game/content.hpp"
#include "office/office_controller.hpp"
#include "office/office_locations.hpp"
#include "office/office_manager.hpp"
#include "staff/break_room.hpp"
#include "staff/npc_controller.hpp"
#include "staff/npc_staff_manager.hpp"

namespace {

// The destructor installs an empty sink instead of the previous one, so an inner QuietLog that
// ends early would also end the silence of an outer one.
struct QuietLog {
  QuietLog() {
    engine::SetLogSink([](const engine::LogLine&) {});
  }
  ~QuietLog() { engine::SetLogSink({}); }
};

// Loaded on the first call and then shared by every office in the process. A change made to an
// asset therefore outlives the office that made it.
const engine::AssetRegistry& Content() {
  static const std::unique_ptr<engine::AssetRegistry> assets = [] {
    auto made = std::make_unique<engine::AssetRegistry>();
    game::LoadContent(*made);
    return made;
  }();
  return *assets;
}

// A host with an office of `desks` desks (and as many break spots) and the roster over it.
class RosterOffice {
 public:
  // Options is static because it runs before any member exists. Its fixed seed gives each office's
  // host the same random sequence.
  explicit RosterOffice(int desks) : host_(Options()) {
    // The registry is created non-const and only handed out as const, so casting that away to
    // write to it is well defined.
    auto& assets = const_cast<engine::AssetRegistry&>(Content());
    // These assets are shared between offices, so both are put back to the same values each time.
    // The huge balance keeps prices and salaries from running the coins out.
    assets.Get<Currency>("Coins").Load(1e300, 0);
    assets.Get<IdleAttribute>("WorkerPurchase").Load(0, 0);
    TimeManager::_date_time = DateTimeData(1, 1, 1, 9, 0);
    engine::SceneObject& office = host_.CreateObject("Office");
    auto& manager = office.AddComponent<Office::OfficeManager>();
    auto& layout = office.CreateChild("Layout").AddComponent<Office::OfficeController>();
    layout.break_room_manager =
        &layout.object().CreateChild("Break Room").AddComponent<NPC::NPCBreakRoomManager>();
    for (int i = 0; i < desks; ++i) {
      auto& desk = layout.object().CreateChild("Desk").AddComponent<Office::OfficeStaffLocation>();
      layout.staff_locations.push_back(&desk);
      layout.break_room_manager->break_room_locations.push_back(
          &layout.break_room_manager->object().CreateChild("Spot")
               .AddComponent<NPC::BreakRoomLocation>());
    }
    manager.office_controllers.push_back(&layout);
    engine::SceneObject& root = host_.CreateObject("Roster");
    // The root stays inactive while its components are added and wired, and is switched on only
    // when their fields are filled. Activating it sooner would expose half-wired components.
    root.SetActive(false);
    spawner = &root.CreateChild("Spawner").AddComponent<NPC::NPCSpawner>();
    spawner->active_npc_controllers = &assets.Get<NPC::NPCControllers>("ActiveNPCControllers");
    spawner->_npc_template = &assets.Get<engine::Prefab>("Staff Member");
    spawner->on_spawned.Add({nullptr, "still"},
                            [](NPC::NPCController& member) { member._start_state = nullptr; });
    locations = &root.AddComponent<NPC::NPCStaffLocationManager>();
    locations->spawn_transform = &host_.CreateObject("Entrance");
    locations->_office_manager = &manager;
    roster = &root.AddComponent<NPC::NPCStaffManager>();
    assets.Get<game::SceneSettings>("RosterSettings")
        .Apply(*roster, "Staff/NPCStaffManager", assets);
    // These three assignments follow Apply so that they win over whatever the settings put in the
    // same fields.
    roster->_npc_spawner = spawner;
    roster->_contractors = nullptr;
    roster->_request_staff_location_manager = nullptr;
    root.SetActive(true);
    host_.Step(1.0f / 60.0f);
    roster->RegisterStaffLocationManager(*locations);
    const auto& data_template = assets.Get<NPC::NPCDataTemplate>("StarterTemplate");
    member_.npc_data = data_template.GetNPC(host_.random());
  }

  // Hiring goes through the roster and SpawnAll straight to the spawner, both with the same member
  // data, so the difference between the two times is the roster's share.
  void HireAll(int count) {
    for (int i = 0; i < count; ++i) roster->Hire(member_);
  }
  void SpawnAll(int count) {
    for (int i = 0; i < count; ++i) spawner->Spawn(member_);
  }

  // These point at components of objects in host_, and are valid only as long as this office is.
  NPC::NPCSpawner* spawner = nullptr;
  NPC::NPCStaffLocationManager* locations = nullptr;
  NPC::NPCStaffManager* roster = nullptr;

 private:
  static engine::HostOptions Options() {
    engine::HostOptions options;
    options.seed = 7;
    return options;
  }
  engine::Host host_;
  NPC::NPCSpawnData member_;
};

// Times `fill` on a fresh office of `range(0)` desks each iteration; building and tearing down the
// office is not timed.
template <class Fill>
void TimeFilling(benchmark::State& state, Fill fill) {
  QuietLog quiet;
  const int count = static_cast<int>(state.range(0));
  for (auto _ : state) {
    // The timer is already running when the loop body starts, so it is stopped before the office
    // is built.
    state.PauseTiming();
    auto office = std::make_unique<RosterOffice>(count);
    state.ResumeTiming();
    fill(*office, count);
    state.PauseTiming();
    if (static_cast<int>(office->spawner->active_npc_controllers->value.size()) < count)
      state.SkipWithError("not every member was made");
    // Destroyed explicitly while the timer is stopped. Left to the end of the scope, the teardown
    // would come after ResumeTiming and be counted.
    office.reset();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * count);
}

void BM_RosterHireStaff(benchmark::State& state) {
  TimeFilling(state, [](RosterOffice& office, int count) { office.HireAll(count); });
}
BENCHMARK(BM_RosterHireStaff)->Arg(100)->Unit(benchmark::kMillisecond);

// The baseline: the same members spawned bare.
void BM_RosterSpawnBare(benchmark::State& state) {
  TimeFilling(state, [](RosterOffice& office, int count) { office.SpawnAll(count); });
}
BENCHMARK(BM_RosterSpawnBare)->Arg(100)->Unit(benchmark::kMillisecond);

// A month change paying `range(0)` salaries (1 is the baseline).
void BM_RosterMonthChange(benchmark::State& state) {
  QuietLog quiet;
  const int count = static_cast<int>(state.range(0));
  // One office serves all the iterations, and its staff are hired before the loop, so only the
  // salary run is timed.
  RosterOffice office(count);
  office.HireAll(count);
  DateTimeData month = TimeManager::GetDateTimeData();
  for (auto _ : state) {
    // Moves only the running total of days, 28 further each time, so each call is handed a later
    // day than the last. The other date fields keep their values.
    month._total_number_days += 28;
    office.roster->ProcessSalary(month);
  }
  state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_RosterMonthChange)->Arg(1)->Arg(100);

}  // namespace
