/*
 * Adds the wait interval to the total on a repeating routine and raises channels from the new
 * total. One routine runs at a time, on the component in owner_. Load and Save move the total and
 * the milestone index together, so a milestone passed before a save is not raised again after
 * loading.
 */
#include "analytics/playtime.hpp"

#include <cmath>

#include "engine/format.hpp"

namespace Utilities::Analytics {

void Playtime::Load() {
  if (_data_persistent == nullptr) return;
  _time_played = _data_persistent->data.floats.Get("time_played", 0.0f);
  _curr_index = _data_persistent->data.ints.Get("time_played_index", 0);
}

void Playtime::Save() {
  if (_data_persistent == nullptr) return;
  _data_persistent->data.floats.Set("time_played", _time_played);
  _data_persistent->data.ints.Set("time_played_index", _curr_index);
}

void Playtime::StartLogging(engine::Component& owner) {
  // The old routine is stopped on its own owner, so that component must still exist here.
  if (owner_ != nullptr) owner_->StopRoutine(routine_);
  owner_ = &owner;
  routine_ = owner.StartRoutine(Logging());
}

void Playtime::StopLogging(engine::Component& owner) {
  if (owner_ != &owner) return;
  owner.StopRoutine(routine_);
  owner_ = nullptr;
}

void Playtime::Count() {
  _time_played += _wait_interval;
  const auto whole_seconds = static_cast<std::int64_t>(_time_played);
  if (whole_seconds % 60 == 0 && _playtime_one_minute != nullptr)
    _playtime_one_minute->Raise(name(), true);
  // At most one milestone is raised per count: an entry of 5 is due at 5 * 60 = 300 seconds, then
  // the index moves on.
  if (_curr_index >= 0 && static_cast<std::size_t>(_curr_index) < _intervals.size() &&
      _time_played >= static_cast<float>(_intervals[static_cast<std::size_t>(_curr_index)]) * 60) {
    if (_playtime_time_played != nullptr)
      _playtime_time_played->Raise(name(), engine::FormatN0(std::floor(_time_played / 60)));
    ++_curr_index;
  }
}

engine::Routine Playtime::Logging() {
  for (;;) {
    co_await engine::WaitForRealSeconds{_wait_interval};
    Count();
  }
}

}  // namespace Utilities::Analytics
