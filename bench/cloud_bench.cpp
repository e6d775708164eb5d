// The cloud-save service under load: four players on loopback, each writing records one per
// request as the game does on a save.
#include <benchmark/benchmark.h>
#include <httplib.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "services/local_cloud_service.hpp"

#ifndef STUDIO_CLOUD_BIN
#define STUDIO_CLOUD_BIN ""
#endif

namespace {

constexpr int kClients = 4;
constexpr int kWritesPerClient = 250;

struct Player {
  std::unique_ptr<httplib::Client> client;
  httplib::Headers auth;
};

void BM_CloudRecordWrites(benchmark::State& state) {
  const std::string binary = services::LocalCloudService::FindBinary(STUDIO_CLOUD_BIN);
  if (binary.empty()) {
    state.SkipWithError("studio-cloud not found; build it or set STUDIO_CLOUD_BIN");
    return;
  }
  const auto folder =
      std::filesystem::temp_directory_path() / ("studio-cloud-bench-" + std::to_string(getpid()));
  std::filesystem::create_directories(folder);
  {
    services::LocalCloudService service(binary, (folder / "cloud.db").string());
    if (!service.running()) {
      state.SkipWithError(service.error().c_str());
      return;
    }

    std::vector<Player> players(kClients);
    for (int i = 0; i < kClients; ++i) {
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
    // A saved data set's record: a few hundred bytes of JSON text.
    const std::string record = nlohmann::json{{"world_1_doubles", std::string(400, '7')}}.dump();

    std::vector<double> latencies_ms;
    std::int64_t failures = 0;
    for (auto _ : state) {
      std::vector<std::vector<double>> per_client(kClients);
      std::vector<int> failed(kClients, 0);
      std::vector<std::thread> threads;
      for (int i = 0; i < kClients; ++i) {
        threads.emplace_back([&, i] {
          for (int n = 0; n < kWritesPerClient; ++n) {
            const nlohmann::json body = {{"data", {{"world_" + std::to_string(n % 3), record}}}};
            const auto start = std::chrono::steady_clock::now();
            const auto result = players[i].client->Put("/v1/user-data", players[i].auth,
                                                       body.dump(), "application/json");
            const std::chrono::duration<double, std::milli> took =
                std::chrono::steady_clock::now() - start;
            if (!result || result->status != 200) ++failed[i];
            per_client[i].push_back(took.count());
          }
        });
      }
      for (std::thread& thread : threads) thread.join();
      for (int i = 0; i < kClients; ++i) {
        latencies_ms.insert(latencies_ms.end(), per_client[i].begin(), per_client[i].end());
        failures += failed[i];
      }
    }

    std::sort(latencies_ms.begin(), latencies_ms.end());
    const std::size_t p99 = std::min(latencies_ms.size() - 1, latencies_ms.size() * 99 / 100);
    state.counters["writes_per_second"] =
        benchmark::Counter(static_cast<double>(latencies_ms.size()), benchmark::Counter::kIsRate);
    state.counters["p99_latency_ms"] = latencies_ms.empty() ? 0 : latencies_ms[p99];
    state.counters["failed_writes"] = static_cast<double>(failures);
  }
  std::error_code ignored;
  std::filesystem::remove_all(folder, ignored);
}
BENCHMARK(BM_CloudRecordWrites)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
