#pragma once

// Analytics event assets: each names the channel it counts and the rules that decide when a
// count is worth sending to the analytics service.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/game_event.hpp"
#include "engine/asset.hpp"
#include "services/analytics_sink.hpp"

namespace Utilities::Analytics {

class AnalyticsServiceManager;
class Event;

using AnalyticsParameters = std::vector<services::AnalyticsParameter>;

// A data channel payload that adds "_" + name_modifier to the event's name.
class Parameters {
 public:
  Parameters(std::string name_modifier, std::string parameters)
      : name_modifier(std::move(name_modifier)), parameters(std::move(parameters)) {}
  std::string name_modifier;
  std::string parameters;
};

// A firing rule: given one counted occurrence, decides what to send.
class EventType : public engine::Asset {
 public:
  virtual void LogEvent(const Event& analytics_event, const std::string& event_name,
                        const AnalyticsParameters& parameters, AnalyticsServiceManager& service) = 0;
};

// Sends when the count is one of the event's thresholds, and name + "_max" for every count above
// all of them.
class FireAtThresholds : public EventType {
 public:
  static constexpr std::string_view kTypeName = "FireAtThresholds";
  template <class Table>
  static void Describe(Table& /*t*/) {}
  void LogEvent(const Event& analytics_event, const std::string& event_name,
                const AnalyticsParameters& parameters, AnalyticsServiceManager& service) override;
};

// Sends every occurrence.
class FireEveryIncrement : public EventType {
 public:
  static constexpr std::string_view kTypeName = "FireEveryIncrement";
  bool use_separate_events = false;  // not read
  bool append_parameter = false;     // not read
  template <class Table>
  static void Describe(Table& t) {
    t.Field("use_separate_events", &FireEveryIncrement::use_separate_events);
    t.Field("append_parameter", &FireEveryIncrement::append_parameter);
  }
  void LogEvent(const Event& analytics_event, const std::string& event_name,
                const AnalyticsParameters& parameters, AnalyticsServiceManager& service) override;
};

// One thing the studio owner wants counted: the channel it hears, the rules, and its count in the
// current world (saved per world under event_name).
class Event : public engine::Asset {
 public:
  static constexpr std::string_view kTypeName = "Event";
  std::string event_name;
  std::string parameter_name;  // the last string or parameter value heard
  GameEvent* event_to_listen_for = nullptr;
  GameEventString* event_string_to_listen_for = nullptr;
  GameEventData* event_data_to_listen_for = nullptr;
  std::vector<EventType*> _types;
  std::vector<std::int32_t> thresholds_to_fire_at;
  bool ignore_game_event_boolean = false;
  bool ignore_string_parameter = false;
  std::int32_t count_of_event = 0;

  template <class Table>
  static void Describe(Table& t) {
    t.Field("event_name", &Event::event_name);
    t.Field("event_to_listen_for", &Event::event_to_listen_for);
    t.Field("event_string_to_listen_for", &Event::event_string_to_listen_for);
    t.Field("event_data_to_listen_for", &Event::event_data_to_listen_for);
    t.Field("_types", &Event::_types);
    t.Field("thresholds_to_fire_at", &Event::thresholds_to_fire_at);
    t.Field("ignore_game_event_boolean", &Event::ignore_game_event_boolean);
    t.Field("ignore_string_parameter", &Event::ignore_string_parameter);
  }
};

// An event kept until the service is ready.
struct AnalyticsEvent {
  AnalyticsEvent(std::string event_name, AnalyticsParameters parameters)
      : event_name(std::move(event_name)), parameters(std::move(parameters)) {}
  std::string event_name;
  AnalyticsParameters parameters;
};

void RegisterAnalyticsAssets(engine::AssetRegistry& registry);

}  // namespace Utilities::Analytics
