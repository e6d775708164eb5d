// A raise of a channel that an analytics event counts (the count, its rule and a line queued for
// the local sink), against the same raise heard by a plain listener.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <memory>

#include "analytics/analytics_manager.hpp"
#include "analytics/analytics_service.hpp"
#include "core/component_listener.hpp"
#include "engine/host.hpp"
#include "engine/log.hpp"
#include "services/analytics_sink.hpp"

namespace {

using namespace Utilities::Analytics;

struct QuietLog {
  QuietLog() { engine::SetLogSink([](const engine::LogLine&) {}); }
  ~QuietLog() { engine::SetLogSink({}); }
};

std::filesystem::path ScratchFolder() {
  return std::filesystem::temp_directory_path() /
         ("studio-analytics-bench-" + std::to_string(::getpid()));
}

void BM_ChannelRaiseHeardByAListener(benchmark::State& state) {
  QuietLog quiet;
  GameEvent channel;  // outlives the host, whose listeners leave it when they go
  engine::Host host{engine::HostOptions{}};
  int heard = 0;
  host.CreateObject("Ears").AddComponent<ComponentListener>().Add(channel, [&heard] { ++heard; });
  for (auto _ : state) channel.Raise("Bench", true);
  benchmark::DoNotOptimize(heard);
}
BENCHMARK(BM_ChannelRaiseHeardByAListener);

void BM_ChannelRaiseCountedAndSentToTheSink(benchmark::State& state) {
  QuietLog quiet;
  const std::filesystem::path folder = ScratchFolder();
  {
    GameEvent channel;  // the assets outlive the host
    FireEveryIncrement every;
    Event counted;
    engine::Host host{engine::HostOptions{}};
    counted.event_name = "project_released";
    counted.event_to_listen_for = &channel;
    counted._types = {&every};
    engine::SceneObject& object = host.CreateObject("Analytics");
    object.SetActive(false);
    auto& service = object.AddComponent<AnalyticsServiceManager>();
    service.SetService(
        std::make_unique<services::LocalAnalyticsSink>(folder, host.clock(), 1u << 20));
    auto& manager = object.AddComponent<AnalyticsManager>();
    manager._analytics_events = {&counted};
    manager._service = &service;
    object.SetActive(true);
    host.Step(1.0f / 60.0f);
    while (!service.setup) host.Step(1.0f / 60.0f);
    for (auto _ : state) channel.Raise("Bench", true);
    service.service()->Flush();
  }
  std::filesystem::remove_all(folder);
}
BENCHMARK(BM_ChannelRaiseCountedAndSentToTheSink);

}  // namespace
