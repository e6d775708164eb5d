// What the staff cost: the calendar's day change with many working members (each draws its
// contribution and its break), and a whole in-game day of the office with fifty of them, against
// the office's own three in the same run.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "calendar/time_manager.hpp"
#include "engine/log.hpp"
#include "game/game.hpp"

namespace {

struct QuietLog {
  QuietLog() {
    engine::SetLogSink([](const engine::LogLine&) {});
  }
  ~QuietLog() { engine::SetLogSink({}); }
};

// A game whose studio runs a long project with `members` staff at work; breaks are switched off
// and stamina is plenty, so that every member works every day of the measurement.
class StaffedGame {
 public:
  explicit StaffedGame(int members) {
    folder_ = std::filesystem::temp_directory_path() /
              ("studio-bench-staff-" + std::to_string(members) + "-" + std::to_string(::getpid()));
    game::GameOptions options;
    options.seed = 7;
    options.data_folder = folder_;
    game_ = std::make_unique<game::Game>(options);
    game::Game& game = *game_;
    auto& generic =
        const_cast<NPC::NPCDataGeneric&>(game.assets().Get<NPC::NPCDataGeneric>("NPCDataGeneric"));
    saved_break_ = generic.take_break;
    generic.take_break.chance_for_trigger = 0;
    generic.take_break.increase_per_iteration = 0;
    game.Step();  // loads the world and spawns its staff
    NPC::NPCStaffManager& roster = *game.staff().roster;
    NPC::NPCSpawnData spawn;
    spawn.npc_data.name = "Bench Member";
    spawn.npc_data.animation = spawn.npc_data.writing = spawn.npc_data.voice_acting = 30;
    spawn.npc_data.sound = 30;
    spawn.npc_data.speed = 20;
    // Loaded members join the staff whether or not a desk is free; those without one work where
    // they stand.
    for (int i = static_cast<int>(game.staff().members().size()); i < members; ++i)
      roster.Load(spawn);
    for (NPC::NPCController* member : game.staff().members())
      if (member->stats_controller != nullptr && member->stats_controller->stamina != nullptr)
        member->stats_controller->stamina->Setup(1e9f);
    const auto& assets = game.assets();
    Project::ProjectSettings settings{"Bench", &assets.Get<Project::ProjectType>("AnimatedShort"),
                                      &assets.Get<Project::ProjectCategory>("CategoryComedy"),
                                      &assets.Get<Project::ProjectCategory>("GenreSlapstick"),
                                      &assets.Get<Project::ProjectQuality>("QualityMasterpiece")};
    game.projects().start_project->Raise("bench", engine::Box::Of(settings));
    for (int i = 0; i < 60 * 30; ++i) game.Step();  // everybody walks in and sits down
  }
  ~StaffedGame() {
    auto& generic = const_cast<NPC::NPCDataGeneric&>(
        game_->assets().Get<NPC::NPCDataGeneric>("NPCDataGeneric"));
    generic.take_break = saved_break_;
    game_.reset();
    std::filesystem::remove_all(folder_);
  }
  game::Game& operator*() { return *game_; }
  int working() const {
    int count = 0;
    for (const NPC::NPCController* member : game_->staff().members())
      count += member->is_working() ? 1 : 0;
    return count;
  }

 private:
  QuietLog quiet_;
  std::filesystem::path folder_;
  std::unique_ptr<game::Game> game_;
  NPC::ChanceToContinueFloat saved_break_;
};

// The calendar's day change heard by every working member. Between measured changes a second of
// frames lets the day's scheduled contributions land.
void BM_DayChangeWorkingStaff(benchmark::State& state) {
  StaffedGame game(static_cast<int>(state.range(0)));
  const DateTimeData date = TimeManager::GetDateTimeData();
  for (auto _ : state) {
    TimeManager::OnDayChanged.Invoke(date);
    state.PauseTiming();
    for (int i = 0; i < 60; ++i) (*game).Step();
    state.ResumeTiming();
  }
  state.counters["working"] = game.working();
  state.SetItemsProcessed(state.iterations() * state.range(0));  // members per second
}
BENCHMARK(BM_DayChangeWorkingStaff)->Arg(3)->Arg(50)->Arg(1000)->Unit(benchmark::kMicrosecond);

// A whole in-game day of the office headless (8,640 frames), per frame: the office's own three
// members, then fifty.
void BM_OfficeDayWithStaff(benchmark::State& state) {
  StaffedGame game(static_cast<int>(state.range(0)));
  const std::int64_t frames = (*game).FramesForDays(1);
  for (auto _ : state) {
    for (std::int64_t i = 0; i < frames; ++i) (*game).Step();
  }
  state.counters["working"] = game.working();
  state.counters["frames_per_day"] = static_cast<double>(frames);
  state.SetItemsProcessed(state.iterations() * frames);  // frames per second
}
BENCHMARK(BM_OfficeDayWithStaff)->Arg(3)->Arg(50)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace
