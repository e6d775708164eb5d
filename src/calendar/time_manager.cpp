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

int TimeManager::FramesPerTick(float step) const {
  if (!(step > 0.0f)) return 1;
  int frames = 0;
  for (float accumulated = 0.0f; accumulated < _time_between_ticks; accumulated += step) ++frames;
  return std::max(frames, 1);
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
  _current_time_between_ticks += host().time().delta_time;
  if (_time_between_ticks <= _current_time_between_ticks) {
    _current_time_between_ticks = 0.0f;  // at most one tick a frame; the surplus is dropped
    AdvanceTime();
  }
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
