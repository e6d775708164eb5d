/*
 * Brings three kinds of channel onto one path: an EventRaised overload settles the name to send,
 * Count raises and logs the total, then Fire hands name and parameters to the event's rules. The
 * totals live in the Event objects, and Load and Save copy them from and to the world data by
 * event name. Count has to run before Fire, because the items parameter carries the new total.
 */
#include "analytics/analytics_manager.hpp"

#include "analytics/analytics_service.hpp"
#include "engine/log.hpp"

namespace Utilities::Analytics {
namespace {

constexpr const char* kLevel = "main";
constexpr const char* kPrestige = "none";

}  // namespace

void AnalyticsManager::Start() {
  // A listener already set or present on the object is reused; one is added only when both are
  // missing.
  if (_listener == nullptr) _listener = object().GetComponent<ComponentListener>();
  if (_listener == nullptr) _listener = &object().AddComponent<ComponentListener>();
  _listener->Setup();
  // OnDestroy withdraws this call by the same key, so the two keys must stay equal.
  if (_data_world != nullptr)
    _data_world->data.IsLoaded({this, "Load"}, [this] { Load(); });
  for (Event* analytics_event : _analytics_events) {
    if (analytics_event == nullptr) continue;
    // The handlers below hold this reference and `this`, so both objects must outlive the
    // subscriptions.
    Event& heard = *analytics_event;
    if (heard.event_to_listen_for != nullptr)
      _listener->Add(*heard.event_to_listen_for,
                     [this, &heard](bool started) { EventRaised(heard, started); });
    if (heard.event_string_to_listen_for != nullptr)
      _listener->Add(*heard.event_string_to_listen_for,
                     [this, &heard](const std::string& value) { EventRaised(heard, value); });
    if (heard.event_data_to_listen_for != nullptr)
      _listener->Add(*heard.event_data_to_listen_for,
                     [this, &heard](const engine::Box& payload) { EventRaised(heard, payload); });
  }
}

void AnalyticsManager::OnDestroy() {
  if (_data_world != nullptr) _data_world->data.StopWaiting({this, "Load"});
}

void AnalyticsManager::Load() {
  if (_data_world == nullptr) return;
  // An event with no stored count goes back to 0, so the previous world's total does not carry
  // over.
  for (Event* analytics_event : _analytics_events)
    if (analytics_event != nullptr)
      analytics_event->count_of_event =
          _data_world->data.analytics.Get(analytics_event->event_name, 0);
}

void AnalyticsManager::Save() {
  if (_data_world == nullptr) return;
  for (Event* analytics_event : _analytics_events)
    if (analytics_event != nullptr)
      _data_world->data.analytics.Set(analytics_event->event_name,
                                      analytics_event->count_of_event);
}

std::string AnalyticsManager::WorldKey() const {
  if (_world_container == nullptr || _world_container->world == nullptr) return {};
  return _world_container->world->analytics_key;
}

void AnalyticsManager::Count(Event& analytics_event, const std::string& value_text) {
  ++analytics_event.count_of_event;
  engine::Log(name() + " EventTriggered " + analytics_event.event_name + value_text +
              " world:" + WorldKey() + " level:" + kLevel + " prestige:" + kPrestige);
}

void AnalyticsManager::Fire(Event& analytics_event, const std::string& event_name) {
  AnalyticsServiceManager* service =
      _service != nullptr ? _service : AnalyticsServiceManager::Instance();
  // Without a service no rule runs, but the occurrence has already been counted and logged.
  if (service == nullptr) return;
  const AnalyticsParameters parameters{
      {services::kParameterLocation, WorldKey()},
      {services::kParameterLevel, std::string(kLevel)},
      {services::kParameterIndex, std::string(kPrestige)},
      {services::kParameterItems, std::int64_t{analytics_event.count_of_event}}};
  for (EventType* rule : analytics_event._types)
    if (rule != nullptr) rule->LogEvent(analytics_event, event_name, parameters, *service);
}

void AnalyticsManager::EventRaised(Event& analytics_event, bool started) {
  if (!started && !analytics_event.ignore_game_event_boolean) return;
  Count(analytics_event, "");
  Fire(analytics_event, analytics_event.event_name);
}

void AnalyticsManager::EventRaised(Event& analytics_event, const std::string& value) {
  // With the value "red", an event "door" goes out as "door_red"; an ignored or empty value sends
  // plain "door". parameter_name gets the raw value even when it is ignored here.
  const std::string kept = analytics_event.ignore_string_parameter ? std::string() : value;
  analytics_event.parameter_name = value;
  Count(analytics_event, " value: " + kept);
  Fire(analytics_event, kept.empty() ? analytics_event.event_name
                                     : analytics_event.event_name + "_" + kept);
}

void AnalyticsManager::EventRaised(Event& analytics_event, const engine::Box& payload) {
  Count(analytics_event, "");
  std::string event_name = analytics_event.event_name;
  // A payload of another type still counts and fires under the base name, and parameter_name keeps
  // its earlier value.
  if (const auto* parameters = payload.As<Parameters>()) {
    analytics_event.parameter_name = parameters->parameters;
    event_name += "_" + parameters->name_modifier;
  }
  Fire(analytics_event, event_name);
}

}  // namespace Utilities::Analytics
