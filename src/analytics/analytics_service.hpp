#pragma once

// The game's side of the analytics service: starts it, and keeps the events that arrive before it
// is ready.
//
// In order:
//   1. Start: logs "{name} {setup} Start" and asks the service to check its dependencies.
//   2. The answer may come on another thread; it is kept in a mailbox and read on the main thread
//      in the next Update, so the stored list is only ever touched there.
//   3. "available": data collection on, `setup` set, every stored event sent in order. Anything
//      else: an error line, and events keep being stored.
//   4. Each LogEvent sends at once when `setup`, otherwise appends to the stored list (which is
//      never emptied).

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "analytics/analytics_events.hpp"
#include "core/singleton.hpp"
#include "engine/box.hpp"
#include "services/analytics_sink.hpp"

namespace Utilities::Analytics {

class AnalyticsServiceManager : public Utilities::Generic::Singleton<AnalyticsServiceManager> {
 public:
  static constexpr std::string_view kTypeName = "AnalyticsServiceManager";
  bool setup = false;  // the service is ready
  std::vector<AnalyticsEvent> _analytics_events;  // stored before the service was ready
  services::AnalyticsService* app = nullptr;      // the service, once ready

  template <class Table>
  static void Describe(Table& /*t*/) {}

  // The service this component starts and owns; set before Start.
  void SetService(std::unique_ptr<services::AnalyticsService> service);
  services::AnalyticsService* service() const { return service_.get(); }

  void Start() override;
  void Update() override;

  void LogEvent(const std::string& event_name, const AnalyticsParameters& parameters);
  void LogEvent(const AnalyticsEvent& analytics_event);
  // One parameter `parameter_name` with the value "success".
  void LogEvent(const std::string& event_name, const std::string& parameter_name);
  // The location, level and index parameters.
  void LogEvent(const std::string& event_name, const std::string& world, const std::string& level,
                const std::string& prestige);
  // "npc_dialogue_data" with the payload's text as parameter name; only when ready, never stored.
  void LogDialogueEvent(const engine::Box& my_object);

  // The dependency answer, on the main thread.
  void Continue(const std::string& status);

 private:
  struct Mailbox {
    std::mutex mutex;
    std::optional<std::string> status;
  };
  std::unique_ptr<services::AnalyticsService> service_;
  std::shared_ptr<Mailbox> mailbox_ = std::make_shared<Mailbox>();
};

}  // namespace Utilities::Analytics
