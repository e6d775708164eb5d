/*
 * Applies the firing rules to a counted event: each rule logs the occurrence, then passes it to
 * the service under its own name, a "_max" name or not at all.
 */
#include "analytics/analytics_events.hpp"

#include <algorithm>

#include "analytics/analytics_service.hpp"
#include "analytics/playtime.hpp"
#include "engine/log.hpp"

namespace Utilities::Analytics {

void FireAtThresholds::LogEvent(const Event& analytics_event, const std::string& event_name,
                                const AnalyticsParameters& parameters,
                                AnalyticsServiceManager& service) {
  engine::Log(name() + " " + event_name);
  const auto& thresholds = analytics_event.thresholds_to_fire_at;
  const std::int32_t count = analytics_event.count_of_event;
  if (std::find(thresholds.begin(), thresholds.end(), count) != thresholds.end())
    service.LogEvent(event_name, parameters);
  // With thresholds 1, 5 and 10, a count of 5 or 10 sends the plain name, 7 sends nothing and 11
  // sends only the "_max" name. An empty list has nothing at or above the count, so every
  // occurrence goes out as "_max".
  if (std::none_of(thresholds.begin(), thresholds.end(),
                   [count](std::int32_t threshold) { return threshold >= count; }))
    service.LogEvent(event_name + "_max", parameters);
}

void FireEveryIncrement::LogEvent(const Event& /*analytics_event*/, const std::string& event_name,
                                  const AnalyticsParameters& parameters,
                                  AnalyticsServiceManager& service) {
  engine::Log(name() + " " + event_name);
  service.LogEvent(event_name, parameters);
}

void RegisterAnalyticsAssets(engine::AssetRegistry& registry) {
  registry.RegisterType<Playtime>();
  registry.RegisterType<Event>();
  registry.RegisterType<FireAtThresholds>();
  registry.RegisterType<FireEveryIncrement>();
}

}  // namespace Utilities::Analytics
