#include "calendar/time_manager.hpp"

#include <algorithm>

#include "engine/host.hpp"

DateTimeData TimeManager::_date_time;
TimeManager::DateTimeList TimeManager::OnDateTimeChanged;
TimeManager::DateTimeList TimeManager::OnDayChanged;
TimeManager::DateTimeList TimeManager::OnWeekChanged;
TimeManager::DateTimeList TimeManager::OnSeasonChanged;
TimeManager::DateTimeList TimeManager::OnYearChanged;
TimeManager::DateTimeList TimeManager::OnMonthChanged;

DateTimeData TimeManager::StartDate() const {
  return DateTimeData(_date_in_month, _month, _year, _hour, _minutes);
}

std::int64_t TimeManager::FramesForTicks(std::int64_t ticks, float step) const {
  const std::int64_t frame = engine::ToTimeUnits(step);
  if (ticks <= 0) return 0;
  if (frame <= 0) return ticks;
  // Tick n comes on the first frame f with f × frame >= n × interval - frame / 2 (see Update),
  // and never more than one a frame.
  const std::int64_t interval = std::max<std::int64_t>(engine::ToTimeUnits(_time_between_ticks), 0);
  const std::int64_t due = 2 * ticks * interval - frame;
  const std::int64_t frames = due <= 0 ? 0 : (due + 2 * frame - 1) / (2 * frame);
  return std::max(frames, ticks);
}

void TimeManager::Pause(std::string_view holder, bool active) {
  if (active) {
    pause_holders_.emplace(holder);
  } else if (auto it = pause_holders_.find(holder); it != pause_holders_.end()) {
    pause_holders_.erase(it);
  }
  _paused = !pause_holders_.empty();
}

void TimeManager::Awake() {
  _date_time = StartDate();
  if (_user_data_word != nullptr) {
    _user_data_word->data.IsLoaded({this, "Load"}, [this] { Load(); });
  }
}

void TimeManager::Start() {
  // Displays show the date before the first tick.
  OnDateTimeChanged.Invoke(_date_time);
}

void TimeManager::Update() {
  if (_paused) return;
  // The count is kept in the host's exact time units, so that frames whose step divides the
  // interval tick exactly on time (sixty frames of 1/60 s make one tick) with no drift. The
  // tick comes on the frame nearest its moment: once the count is within half a frame of the
  // interval. The few units it is early or late carry over to the next tick; a frame so long
  // that it overshoots by more than half of itself ticks once and the surplus is dropped.
  if (_current_time_between_ticks != shown_accumulated_)
    accumulated_units_ = engine::ToTimeUnits(_current_time_between_ticks);
  const std::int64_t frame = host().time().delta_time_units;
  if (_time_between_ticks != interval_seconds_) {
    interval_seconds_ = _time_between_ticks;
    interval_units_ = engine::ToTimeUnits(_time_between_ticks);
  }
  const std::int64_t interval = interval_units_;
  accumulated_units_ += frame;
  const bool tick = 2 * accumulated_units_ >= 2 * interval - frame;
  if (tick) {
    const std::int64_t surplus = accumulated_units_ - interval;
    accumulated_units_ = 2 * (surplus < 0 ? -surplus : surplus) <= frame ? surplus : 0;
  }
  _current_time_between_ticks = static_cast<float>(engine::ToSeconds(accumulated_units_));
  shown_accumulated_ = _current_time_between_ticks;
  if (tick) AdvanceTime();
}

void TimeManager::OnDestroy() {
  if (_user_data_word != nullptr) _user_data_word->data.StopWaiting({this, "Load"});
}

void TimeManager::Save() {
  if (_user_data_word == nullptr) return;
  _user_data_word->data.time.Set(object().name(), _date_time);
}

void TimeManager::Load() {
  if (_user_data_word == nullptr) return;
  _date_time = _user_data_word->data.time.Get(object().name(), StartDate());
}

void TimeManager::AdvanceTime() {
  const DateTimeData before = _date_time;
  _date_time.AdvanceMinutes(_tick_minutes_increase);
  OnDateTimeChanged.Invoke(_date_time);
  if (_date_time._total_number_days > before._total_number_days) OnDayChanged.Invoke(_date_time);
  if (_date_time._total_number_weeks > before._total_number_weeks) {
    OnWeekChanged.Invoke(_date_time);
  }
  if (_date_time._month != before._month) OnMonthChanged.Invoke(_date_time);
  if (_date_time._season != before._season) OnSeasonChanged.Invoke(_date_time);
  if (_date_time._year != before._year) OnYearChanged.Invoke(_date_time);
}

void ClockManager::OnEnable() {
  TimeManager::OnDateTimeChanged.Add({this, "UpdateTime"},
                                     [this](const DateTimeData& date) { UpdateTime(date); });
}

void ClockManager::OnDisable() {
  TimeManager::OnDateTimeChanged.Remove({this, "UpdateTime"});
}

void ClockManager::UpdateTime(const DateTimeData& date) {
  const auto set = [](engine::ui::Text* text, std::string value) {
    if (text != nullptr) text->text = std::move(value);
  };
  set(_year_text, std::to_string(date.year()));
  set(_date_text, std::to_string(date.date()));
  set(_month_text, std::to_string(static_cast<int>(date.month())));
  set(_week_text, std::to_string(date.current_week_in_month()));
  set(_time_text, date.TimeToString());
  UpdateDayIndicators(date);
}

void ClockManager::UpdateDayIndicators(const DateTimeData& date) {
  const auto weekday = static_cast<std::size_t>(date.day());
  if (weekday > _day_of_week_indicators.size()) return;
  if (_color_animation.IsActive()) _color_animation.Kill();
  engine::Tweens& tweens = host().tweens();
  _color_animation = tweens.NewSequence();
  for (std::size_t i = 0; i < _day_of_week_indicators.size(); ++i) {
    engine::ui::Image* indicator = _day_of_week_indicators[i];
    if (indicator == nullptr) continue;
    const engine::ui::Color& to = i + 1 == weekday ? _active_day_color : _off_day_color;
    _color_animation.Join(tweens.Color(*indicator, to, 0.1f));
  }
}
