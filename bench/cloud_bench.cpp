// The cloud-save service under load: 1 to 64 players on loopback, each on a keep-alive connection
// of its own, writing records one per request as the game does on a save. Every player reads its
// records back at the end; a write that was answered but not kept counts as lost.
//
// The load runs against both stores: an SQLite file, and a PostgreSQL database of a cluster the
// benchmark starts on 127.0.0.1 when PostgreSQL's server programs are installed (skipped
// otherwise). That cluster keeps fsync on and commits without waiting for the disk
// (synchronous_commit=off), as the SQLite file does in WAL mode with synchronous=NORMAL: a crash
// of the machine may lose the last commits, never the consistency of what is kept.
//
// With STUDIO_CLOUD_BASELINE_BIN naming another studio-cloud program, the same load also runs
// against it, so both figures come from one run on one machine.
#include <benchmark/benchmark.h>
#include <httplib.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "pg_cluster.hpp"
#include "services/local_cloud_service.hpp"

#ifndef STUDIO_CLOUD_BIN
#define STUDIO_CLOUD_BIN ""
#endif

namespace {

constexpr int kWritesPerClient = 500;
constexpr int kKeysPerClient = 3;

struct Player {
  std::unique_ptr<httplib::Client> client;
  httplib::Headers auth;
  std::map<std::string, std::string> last_written;
};

std::string RecordValue(int client, int write) {
  // A saved data set's record: a few hundred bytes of JSON text, different on every write.
  return nlohmann::json{{"world_1_doubles", std::string(400, '7')},
                        {"write", std::to_string(client) + "/" + std::to_string(write)}}
      .dump();
}

// The writes of one player that the service does not give back.
int LostWrites(Player& player) {
  const auto answer = player.client->Get("/v1/user-data", player.auth);
  if (!answer || answer->status != 200) return static_cast<int>(player.last_written.size());
  const nlohmann::json data = nlohmann::json::parse(answer->body).at("data");
  int lost = 0;
  for (const auto& [key, value] : player.last_written) {
    if (!data.contains(key) || data[key].at("value") != value) ++lost;
  }
  return lost;
}

enum class Database { kSqliteFile, kPostgres };

// The benchmark's one PostgreSQL cluster, started on first use and stopped when it exits.
pg_cluster::Cluster& BenchCluster() {
  static pg_cluster::Cluster cluster({"synchronous_commit=off"});
  return cluster;
}

void RunRecordWrites(benchmark::State& state, const std::string& binary,
                     Database kind = Database::kSqliteFile) {
  if (binary.empty()) {
    state.SkipWithError("no studio-cloud program to measure");
    return;
  }
  const int clients = static_cast<int>(state.range(0));
  const auto folder = std::filesystem::temp_directory_path() /
                      ("studio-cloud-bench-" + std::to_string(getpid()) + "-" +
                       std::to_string(clients));
  std::filesystem::create_directories(folder);
  std::string database = (folder / "cloud.db").string();
  if (kind == Database::kPostgres) {
    if (!BenchCluster().running()) {
      state.SkipWithError(("no PostgreSQL: " + BenchCluster().error()).c_str());
      return;
    }
    database = BenchCluster().NewDatabase();
    if (database.empty()) {
      state.SkipWithError(BenchCluster().error().c_str());
      return;
    }
  }
  {
    services::LocalCloudService service(binary, database);
    if (!service.running()) {
      state.SkipWithError(service.error().c_str());
      return;
    }

    std::vector<Player> players(clients);
    for (int i = 0; i < clients; ++i) {
      players[i].client = std::make_unique<httplib::Client>(service.url());
      players[i].client->set_keep_alive(true);
      players[i].client->set_tcp_nodelay(true);
      const nlohmann::json body = {{"device_id", "bench-device-" + std::to_string(i)}};
      const auto login =
          players[i].client->Post("/v1/login/device", body.dump(), "application/json");
      if (!login || login->status != 200) {
        state.SkipWithError("login failed");
        return;
      }
      const auto token = nlohmann::json::parse(login->body).at("session_token").get<std::string>();
      players[i].auth = {{"Authorization", "Bearer " + token}};
    }

    std::vector<double> latencies_ms;
    std::int64_t failures = 0;
    for (auto _ : state) {
      std::vector<std::vector<double>> per_client(clients);
      std::vector<int> failed(clients, 0);
      std::vector<std::thread> threads;
      for (int i = 0; i < clients; ++i) {
        threads.emplace_back([&, i] {
          per_client[i].reserve(kWritesPerClient);
          for (int n = 0; n < kWritesPerClient; ++n) {
            const std::string key = "world_" + std::to_string(n % kKeysPerClient);
            const std::string value = RecordValue(i, n);
            const nlohmann::json body = {{"data", {{key, value}}}};
            const auto start = std::chrono::steady_clock::now();
            const auto result = players[i].client->Put("/v1/user-data", players[i].auth,
                                                       body.dump(), "application/json");
            const std::chrono::duration<double, std::milli> took =
                std::chrono::steady_clock::now() - start;
            if (result && result->status == 200) {
              players[i].last_written[key] = value;
            } else {
              ++failed[i];
            }
            per_client[i].push_back(took.count());
          }
        });
      }
      for (std::thread& thread : threads) thread.join();
      for (int i = 0; i < clients; ++i) {
        latencies_ms.insert(latencies_ms.end(), per_client[i].begin(), per_client[i].end());
        failures += failed[i];
      }
    }

    int lost = 0;
    for (Player& player : players) lost += LostWrites(player);

    std::sort(latencies_ms.begin(), latencies_ms.end());
    const std::size_t p99 = std::min(latencies_ms.size() - 1, latencies_ms.size() * 99 / 100);
    state.counters["writes_per_second"] =
        benchmark::Counter(static_cast<double>(latencies_ms.size()), benchmark::Counter::kIsRate);
    state.counters["p99_latency_ms"] = latencies_ms.empty() ? 0 : latencies_ms[p99];
    state.counters["failed_writes"] = static_cast<double>(failures);
    state.counters["lost_writes"] = lost;
  }
  std::error_code ignored;
  std::filesystem::remove_all(folder, ignored);
}

// The client counts every write benchmark runs with.
benchmark::internal::Benchmark* WithClients(benchmark::internal::Benchmark* b) {
  return b->ArgName("clients")
      ->Arg(1)
      ->Arg(4)
      ->Arg(16)
      ->Arg(64)
      ->Iterations(3)
      ->Unit(benchmark::kMillisecond)
      ->UseRealTime();
}

void BM_CloudRecordWrites(benchmark::State& state) {
  RunRecordWrites(state, services::LocalCloudService::FindBinary(STUDIO_CLOUD_BIN));
}
BENCHMARK(BM_CloudRecordWrites)->Apply([](benchmark::internal::Benchmark* b) { WithClients(b); });

void BM_CloudRecordWritesPostgres(benchmark::State& state) {
  RunRecordWrites(state, services::LocalCloudService::FindBinary(STUDIO_CLOUD_BIN),
                  Database::kPostgres);
}
BENCHMARK(BM_CloudRecordWritesPostgres)->Apply([](benchmark::internal::Benchmark* b) {
  WithClients(b);
});

// With STUDIO_CLOUD_BASELINE_BIN naming another studio-cloud (an older build, say), the same
// load runs against it too, so both are measured in one run.
[[maybe_unused]] const bool kBaselineRegistered = [] {
  const char* baseline = std::getenv("STUDIO_CLOUD_BASELINE_BIN");
  if (baseline == nullptr) return false;
  WithClients(benchmark::RegisterBenchmark(
      "BM_CloudRecordWritesBaseline",
      [binary = std::string(baseline)](benchmark::State& state) { RunRecordWrites(state, binary); }));
  return true;
}();

}  // namespace
