// Save and load of a large world data set (200 staff, 500 past projects) with a persistent set of
// 5,000 session days, through the save files, beside nlohmann doing the same work on the same
// documents. The ratios of interest:
// - SaveLargeSets / TreeAndDump: a whole save (text, scrambling, writing and syncing the files)
//   against building the documents as nlohmann trees and dumping them;
// - SaveText / TreeAndDump: the text alone against the same;
// - LoadLargeSets / PlainParse: a whole load (reading, unscrambling, parsing, filling the sets)
//   against parsing the documents' text.
// PlainDump dumps trees built beforehand, for scale. A save syncs two files and their folder; on a
// busy disk those syncs can dominate its wall time, while its CPU time shows the rest.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <string_view>
#include <type_traits>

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

void BM_SaveText(benchmark::State& state) {
  for (auto _ : state) {
    benchmark::DoNotOptimize(JSONLoader::ToJson(Sets().world));
    benchmark::DoNotOptimize(JSONLoader::ToJson(Sets().persistent));
  }
}
BENCHMARK(BM_SaveText)->Unit(benchmark::kMillisecond);

// A value as an nlohmann tree, built from the same member tables the saves use.
template <class T>
nlohmann::ordered_json Tree(const T& value);

template <class T>
class TreeMembers {
 public:
  TreeMembers(nlohmann::ordered_json& j, const T& object) : j_(j), object_(object) {}
  template <class M, class C>
  void Field(std::string_view name, M C::*member) {
    j_.emplace(std::string(name), Tree(object_.*member));
  }
  template <class G>
  void Property(std::string_view name, G getter) {
    j_.emplace(std::string(name), Tree(std::invoke(getter, object_)));
  }
  template <class W, class R>
  void Member(std::string_view, W, R) {}  // containers are built whole, below

 private:
  nlohmann::ordered_json& j_;
  const T& object_;
};

template <class T>
nlohmann::ordered_json Tree(const T& value) {
  using Json = nlohmann::ordered_json;
  using namespace User::json_detail;
  if constexpr (std::is_enum_v<T>) {
    return static_cast<std::int64_t>(value);
  } else if constexpr (std::is_same_v<T, float>) {
    return User::ShortestDouble(value);
  } else if constexpr (std::is_arithmetic_v<T> || std::is_same_v<T, std::string>) {
    return value;
  } else if constexpr (std::is_same_v<T, engine::DateTime>) {
    return engine::FormatIso8601(value);
  } else if constexpr (IsVector<T>::value) {
    Json array = Json::array();
    for (const auto& item : value) array.push_back(Tree(item));
    return array;
  } else if constexpr (IsMap<T>::value) {
    // The keys are unique already: append them without the ordered object's linear search.
    Json object = Json::object();
    auto& members = static_cast<Json::object_t::Container&>(object.get_ref<Json::object_t&>());
    members.reserve(value.size());
    for (const auto& [key, item] : value) members.emplace_back(User::KeyText(key), Tree(item));
    return object;
  } else if constexpr (IsOptional<T>::value) {
    return value ? Tree(*value) : Json(nullptr);
  } else if constexpr (requires {
                         value.Value();
                         value.name();
                       }) {
    Json container = Json::object();
    container.emplace("save_to_cloud", value.save_to_cloud);
    bool missing = false;
    if constexpr (requires { T::IsNull(value); }) missing = T::IsNull(value);
    container.emplace("Value", missing ? Json(nullptr) : Tree(value.Value()));
    container.emplace("name", value.name());
    return container;
  } else {
    Json object = Json::object();
    TreeMembers<T> members(object, value);
    User::DescribeSavedForm<T>(members);
    return object;
  }
}

// The baseline of a save: the same documents built as nlohmann trees and dumped.
void BM_TreeAndDump(benchmark::State& state) {
  if (User::DumpCompact(Tree(Sets().world)) != JSONLoader::ToJson(Sets().world) ||
      User::DumpCompact(Tree(Sets().persistent)) != JSONLoader::ToJson(Sets().persistent)) {
    state.SkipWithError("the trees are not the saved documents");
  }
  for (auto _ : state) {
    benchmark::DoNotOptimize(User::DumpCompact(Tree(Sets().world)));
    benchmark::DoNotOptimize(User::DumpCompact(Tree(Sets().persistent)));
  }
}
BENCHMARK(BM_TreeAndDump)->Unit(benchmark::kMillisecond);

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
