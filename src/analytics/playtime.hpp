#pragma once

// The player's total play time, counted in real seconds across sessions in the persistent data
// set; raises a channel every full minute and at the designer's milestones (in minutes).

#include <cstdint>
#include <string_view>
#include <vector>

#include "core/game_event.hpp"
#include "engine/asset.hpp"
#include "engine/object.hpp"
#include "engine/routine.hpp"
#include "persistence/user_data_containers.hpp"

namespace Utilities::Analytics {

class Playtime : public engine::Asset {
 public:
  static constexpr std::string_view kTypeName = "Playtime";
  std::vector<std::int32_t> _intervals;  // milestones in minutes
  float _wait_interval = 30;             // seconds between counts
  GameEvent* _playtime_one_minute = nullptr;
  GameEventString* _playtime_time_played = nullptr;
  User::Data::UserDataPersistentContainer* _data_persistent = nullptr;
  std::int32_t _curr_index = 0;  // the next milestone
  float _time_played = 0;        // seconds

  template <class Table>
  static void Describe(Table& t) {
    t.Field("_intervals", &Playtime::_intervals);
    t.Field("_wait_interval", &Playtime::_wait_interval);
    t.Field("_playtime_one_minute", &Playtime::_playtime_one_minute);
    t.Field("_playtime_time_played", &Playtime::_playtime_time_played);
    t.Field("_data_persistent", &Playtime::_data_persistent);
  }

  void Load();
  void Save();
  // Counts on `owner`'s timed routines, replacing a count already running.
  void StartLogging(engine::Component& owner);
  // Stops the count when `owner` runs it (its owner is going away).
  void StopLogging(engine::Component& owner);
  // One count: adds the interval and raises what is due.
  void Count();

 private:
  engine::Routine Logging();
  engine::Component* owner_ = nullptr;
  engine::RoutineHandle routine_;
};

}  // namespace Utilities::Analytics
