// Save and load of a large world data set (200 staff, 500 past projects) with a persistent set of
// 5,000 session days, through the save files, beside a plain nlohmann dump and parse of the same
// documents. The ratios of interest: SaveLargeSets / PlainDump and LoadLargeSets / PlainParse.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/clock.hpp"
#include "engine/log.hpp"
#include "persistence/loader.hpp"
#include "persistence/user_data.hpp"

namespace {

namespace fs = std::filesystem;
using namespace User::Data;

struct LargeSets {
  UserDataWorld world;
  UserDataPersistent persistent;

  LargeSets() {
    world.key = "world_1";
    for (int i = 0; i < 200; ++i) {
      NPC::NPCSaveData npc{"Staff " + std::to_string(i),
                           "junior",
                           {i * 0.5f, 0, i * -0.25f},
                           0.1f * i,
                           2.5f,
                           3.75f,
                           1.2f,
                           1500.0f + i,
                           3.3f,
                           0.8f,
                           i % 7,
                           "model_" + std::to_string(i % 12)};
      world.npcs.Set("npc_" + std::to_string(i), npc);
    }
    std::vector<Project::ProjectSaveDataSimple> past;
    for (int i = 0; i < 500; ++i) {
      past.push_back({"Project " + std::to_string(i), "type_a", "category_b", "genre_c", "high",
                      3.7f + (i % 10) * 0.1f, 12345.6f * i,
                      DateTimeData(1 + i % 28, 1 + i % 12, 1 + i / 100, 9, 0),
                      DateTimeData(1 + (i + 5) % 28, 1 + i % 12, 1 + i / 100, 17, 30)});
    }
    world.projects_past.SetValue(std::move(past));
    for (int i = 0; i < 50; ++i) world.doubles.Set("value_" + std::to_string(i), i * 1.5);
    persistent.key = "data_persistent";
    const engine::DateTime day0 = engine::MakeUtc(2020, 1, 1);
    for (int i = 0; i < 5000; ++i) {
      persistent.List_sessions.Set(day0 + std::chrono::days(i), {1.0f, 1.0f, 0.5f});
    }
  }
};

class Quiet {
 public:
  Quiet() {
    engine::SetLogSink([](const engine::LogLine&) {});
  }
  ~Quiet() { engine::SetLogSink({}); }
};

struct Folder {
  fs::path path =
      fs::temp_directory_path() / ("studio_persistence_bench_" + std::to_string(::getpid()));
  Folder() { fs::create_directories(path); }
  ~Folder() { fs::remove_all(path); }
};

const LargeSets& Sets() {
  static const LargeSets sets;
  return sets;
}

void BM_SaveLargeSets(benchmark::State& state) {
  Quiet quiet;
  Folder folder;
  const engine::FixedClock clock(engine::MakeUtc(2026, 3, 14));
  Loader world(folder.path, "velk", "world_1", clock);
  Loader persistent(folder.path, "velk", "data_persistent", clock);
  for (auto _ : state) {
    benchmark::DoNotOptimize(world.Save(Sets().world, false));
    benchmark::DoNotOptimize(persistent.Save(Sets().persistent, false));
  }
}
BENCHMARK(BM_SaveLargeSets)->Unit(benchmark::kMillisecond);

void BM_LoadLargeSets(benchmark::State& state) {
  Quiet quiet;
  Folder folder;
  const engine::FixedClock clock(engine::MakeUtc(2026, 3, 14));
  Loader world(folder.path, "velk", "world_1", clock);
  Loader persistent(folder.path, "velk", "data_persistent", clock);
  world.Save(Sets().world, false);
  persistent.Save(Sets().persistent, false);
  for (auto _ : state) {
    auto w = world.Get<UserDataWorld>();
    auto p = persistent.Get<UserDataPersistent>();
    if (!w || !p) state.SkipWithError("the saved sets did not load");
    benchmark::DoNotOptimize(w);
    benchmark::DoNotOptimize(p);
  }
}
BENCHMARK(BM_LoadLargeSets)->Unit(benchmark::kMillisecond);

// The same two documents as plain nlohmann values: dump to text, and parse the text back.
struct PlainDocuments {
  nlohmann::json world = nlohmann::json::parse(JSONLoader::ToJson(Sets().world));
  nlohmann::json persistent = nlohmann::json::parse(JSONLoader::ToJson(Sets().persistent));
  std::string world_text = world.dump();
  std::string persistent_text = persistent.dump();
};

void BM_PlainDump(benchmark::State& state) {
  const PlainDocuments documents;
  for (auto _ : state) {
    benchmark::DoNotOptimize(documents.world.dump());
    benchmark::DoNotOptimize(documents.persistent.dump());
  }
}
BENCHMARK(BM_PlainDump)->Unit(benchmark::kMillisecond);

void BM_PlainParse(benchmark::State& state) {
  const PlainDocuments documents;
  for (auto _ : state) {
    benchmark::DoNotOptimize(nlohmann::json::parse(documents.world_text));
    benchmark::DoNotOptimize(nlohmann::json::parse(documents.persistent_text));
  }
}
BENCHMARK(BM_PlainParse)->Unit(benchmark::kMillisecond);

}  // namespace
