#pragma once

// A plain seconds counter for timed goals, separate from the calendar: it runs by the frame's
// duration times its own time scale, which can follow a shared value.

#include "core/shared.hpp"
#include "engine/asset.hpp"
#include "engine/callbacks.hpp"
#include "engine/object.hpp"

class TimeData : public engine::Asset {
 public:
  static constexpr std::string_view kTypeName = "TimeData";
  template <class Table>
  static void Describe(Table& t) {
    t.Field("_time_in_seconds", &TimeData::_time_in_seconds);
    t.Field("_time_scale", &TimeData::_time_scale);
    t.Field("_paused", &TimeData::_paused);
  }

  engine::CallbackList<> OnTimeChanged;
  float _time_in_seconds = 0.0f;
  float _time_scale = 1.0f;
  bool _paused = false;

  bool paused() const { return _paused; }
  void ResetActions() { OnTimeChanged.Clear(); }
  void SetTimeScale(float time_scale) { _time_scale = time_scale; }
  void SetTimeInSeconds(float time_in_seconds);
  void IncrementTimeInSeconds(float increment);
  float GetTimeInSeconds() const { return _time_in_seconds; }
  void SetPaused(bool status) { _paused = status; }
  void ResetTime() { _time_in_seconds = 0.0f; }
};

class TimeKeeper : public engine::Component {
 public:
  Utilities::Generic::SharedFloat* _shared_time_scale = nullptr;
  bool _save_and_load_time = false;
  TimeData* _time_data = nullptr;

  template <class Table>
  static void Describe(Table& t) {
    t.Field("_shared_time_scale", &TimeKeeper::_shared_time_scale);
    t.Field("_save_and_load_time", &TimeKeeper::_save_and_load_time);
    t.Field("_time_data", &TimeKeeper::_time_data);
  }

  // Starts the timer afresh: no callbacks, running, at the shared time scale (1 without one).
  void InitiateTimer();
  void Pause(bool status);
  void Reset();
  float GetTimeInSeconds() const;

  void Update() override;
  void OnDestroy() override;

 private:
  void UpdateTimeScale();
  bool following_ = false;
};
