/*
 * Adds scaled frame time to a TimeData for as long as it is not paused. TimeKeeper drives it and
 * hands it the shared time scale, read in InitiateTimer and again on each change through a
 * subscription. TimeData invokes OnTimeChanged after each write to the time, including a reset to
 * 0.
 */
#include "calendar/time_keeper.hpp"

#include "engine/host.hpp"

void TimeData::SetTimeInSeconds(float time_in_seconds) {
  _time_in_seconds = time_in_seconds;
  OnTimeChanged.Invoke();
}

void TimeData::IncrementTimeInSeconds(float increment) {
  // An increment of 0.5 at scale 2 adds 1 second.
  _time_in_seconds += increment * _time_scale;
  OnTimeChanged.Invoke();
}

void TimeKeeper::InitiateTimer() {
  if (_time_data == nullptr) return;
  _time_data->ResetActions();
  _time_data->SetPaused(false);
  _time_data->SetTimeScale(_shared_time_scale != nullptr ? _shared_time_scale->value() : 1.0f);
  // following_ keeps repeated InitiateTimer calls from subscribing again and tells OnDestroy that
  // there is a subscription to remove.
  if (_shared_time_scale != nullptr && !following_) {
    _shared_time_scale->on_value_changed.Add({this, "UpdateTimeScale"},
                                             [this] { UpdateTimeScale(); });
    following_ = true;
  }
}

void TimeKeeper::UpdateTimeScale() {
  if (_time_data != nullptr) _time_data->SetTimeScale(_shared_time_scale->value());
}

void TimeKeeper::Pause(bool status) {
  if (_time_data != nullptr) _time_data->SetPaused(status);
}

void TimeKeeper::Reset() {
  if (_time_data != nullptr) _time_data->SetTimeInSeconds(0.0f);
}

float TimeKeeper::GetTimeInSeconds() const {
  return _time_data != nullptr ? _time_data->GetTimeInSeconds() : 0.0f;
}

void TimeKeeper::Update() {
  if (_time_data != nullptr && !_time_data->paused()) {
    _time_data->IncrementTimeInSeconds(host().time().delta_time);
  }
}

void TimeKeeper::OnDestroy() {
  if (following_) _shared_time_scale->on_value_changed.Remove({this, "UpdateTimeScale"});
}
