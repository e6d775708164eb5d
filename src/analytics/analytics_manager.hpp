#pragma once

// Hears the channels of every analytics event asset, counts each occurrence in the current world
// and hands it to the event's rules, which decide what the analytics service gets.
//
// In order:
//   1. Start: the listener is set up; the world data set runs Load once it is loaded (and again
//      after each world switch); each event's plain, string and data channels are subscribed, in
//      list order.
//   2. A raise: the count goes up by one, a line is logged, and each rule in list order gets the
//      name (the base name, or base + "_" + the string or the Parameters' modifier) with the four
//      standard parameters.
//   3. Save (on the save notification): each count goes to the world set's "analytics" table.

#include <string>
#include <string_view>
#include <vector>

#include "analytics/analytics_events.hpp"
#include "core/component_listener.hpp"
#include "engine/object.hpp"
#include "persistence/user_data_containers.hpp"
#include "worlds/world_data.hpp"

namespace Utilities::Analytics {

class AnalyticsServiceManager;

class AnalyticsManager : public engine::Component {
 public:
  static constexpr std::string_view kTypeName = "AnalyticsManager";
  std::vector<Event*> _analytics_events;
  User::Data::UserDataWorldContainer* _data_world = nullptr;
  World::WorldContainer* _world_container = nullptr;
  ComponentListener* _listener = nullptr;
  AnalyticsServiceManager* _service = nullptr;  // where the rules send; the singleton when unset

  template <class Table>
  static void Describe(Table& t) {
    t.Field("_analytics_events", &AnalyticsManager::_analytics_events);
    t.Field("_data_world", &AnalyticsManager::_data_world);
    t.Field("_world_container", &AnalyticsManager::_world_container);
  }

  void Start() override;
  void OnDestroy() override;

  void Load();
  void Save();

  void EventRaised(Event& analytics_event, bool started);
  void EventRaised(Event& analytics_event, const std::string& value);
  void EventRaised(Event& analytics_event, const engine::Box& payload);

 private:
  std::string WorldKey() const;
  void Count(Event& analytics_event, const std::string& value_text);
  void Fire(Event& analytics_event, const std::string& event_name);
};

}  // namespace Utilities::Analytics
