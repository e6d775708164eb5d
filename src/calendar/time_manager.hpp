#pragma once

// The studio's calendar: every tick (one real second by default) moves the one current date ten
// in-game minutes and tells subscribers when the minute, day, week, month, season or year
// changes. The date and the notification lists belong to the class, so subscribers reach them
// without a reference to the component; they remove their callbacks when they go away.

#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "calendar/date_time_data.hpp"
#include "engine/callbacks.hpp"
#include "engine/object.hpp"
#include "engine/tween.hpp"
#include "engine/ui.hpp"
#include "persistence/user_data_containers.hpp"

class TimeManager : public engine::Component {
 public:
  using Days = ::Days;
  using Season = ::Season;
  using Month = ::Month;
  using DateTimeList = engine::CallbackList<DateTimeData>;

  // Start date and time of a new world.
  std::int32_t _date_in_month = 1;  // 1 to 28
  std::int32_t _month = 1;          // 1 to 12
  std::int32_t _year = 1;           // 1 to 99
  std::int32_t _hour = 9;           // 0 to 24
  std::int32_t _minutes = 0;        // 0 to 60
  // Ticks.
  std::int32_t _tick_minutes_increase = 10;  // in-game minutes per tick
  float _time_between_ticks = 1.0f;          // seconds per tick
  float _current_time_between_ticks = 0.0f;  // accumulated towards the next tick (a mirror of
                                             // the exact count below; writing it sets that)
  User::Data::UserDataWorldContainer* _user_data_word = nullptr;  // the active world
  bool _paused = false;

  template <class Table>
  static void Describe(Table& t) {
    t.Field("_date_in_month", &TimeManager::_date_in_month);
    t.Field("_month", &TimeManager::_month);
    t.Field("_year", &TimeManager::_year);
    t.Field("_hour", &TimeManager::_hour);
    t.Field("_minutes", &TimeManager::_minutes);
    t.Field("_tick_minutes_increase", &TimeManager::_tick_minutes_increase);
    t.Field("_time_between_ticks", &TimeManager::_time_between_ticks);
    t.Field("_user_data_word", &TimeManager::_user_data_word);
  }

  // Class-wide state: the current date and the six notification lists.
  static DateTimeData _date_time;
  static DateTimeList OnDateTimeChanged;
  static DateTimeList OnDayChanged;
  static DateTimeList OnWeekChanged;
  static DateTimeList OnSeasonChanged;
  static DateTimeList OnYearChanged;
  static DateTimeList OnMonthChanged;

  static DateTimeData GetDateTimeData() { return _date_time; }

  // Frames of `step` seconds (at time scale 1, unpaused, from a fresh count) after which the
  // calendar has ticked `ticks` times, counted the way Update ticks.
  std::int64_t FramesForTicks(std::int64_t ticks, float step) const;

  // Several things stop the calendar at once (the loading, the editing prompt, every open panel
  // of the new-project flow), each under its own name: it runs again only when none of them
  // holds it any more. Holding twice under one name counts once.
  void Pause(std::string_view holder, bool active);
  // The holder without a name: the loading, the prompts and the pause menu share it.
  void Pause(bool active) { Pause(std::string_view(), active); }
  const std::set<std::string, std::less<>>& pause_holders() const { return pause_holders_; }
  void Tick() { AdvanceTime(); }
  // Writes the current date into the active world under this object's name.
  void Save();
  // Takes the active world's date for this object, or the start date when it has none.
  void Load();

  void Awake() override;
  void Start() override;
  void Update() override;
  void OnDestroy() override;

 private:
  DateTimeData StartDate() const;
  void AdvanceTime();

  std::int64_t accumulated_units_ = 0;  // game time towards the next tick, in exact units
  float shown_accumulated_ = 0.0f;      // what _current_time_between_ticks was last set to
  float interval_seconds_ = 0.0f;       // _time_between_ticks as last converted
  std::int64_t interval_units_ = 0;     // and in time units
  std::set<std::string, std::less<>> pause_holders_;  // _paused is whether it is empty
};

// The date on the clock panel: year, month, week, date and time texts, and one indicator per
// weekday that lights up for today.
class ClockManager : public engine::Component {
 public:
  engine::ui::Text* _year_text = nullptr;
  engine::ui::Text* _month_text = nullptr;
  engine::ui::Text* _week_text = nullptr;
  engine::ui::Text* _date_text = nullptr;
  engine::ui::Text* _time_text = nullptr;
  std::vector<engine::ui::Image*> _day_of_week_indicators;  // Monday first
  engine::ui::Color _active_day_color{1.0f, 0.85f, 0.3f, 1.0f};
  engine::ui::Color _off_day_color{0.35f, 0.35f, 0.4f, 1.0f};

  template <class Table>
  static void Describe(Table& t) {
    t.Field("_year_text", &ClockManager::_year_text);
    t.Field("_month_text", &ClockManager::_month_text);
    t.Field("_week_text", &ClockManager::_week_text);
    t.Field("_date_text", &ClockManager::_date_text);
    t.Field("_time_text", &ClockManager::_time_text);
    t.Field("_day_of_week_indicators", &ClockManager::_day_of_week_indicators);
    t.Field("_active_day_color", &ClockManager::_active_day_color);
    t.Field("_off_day_color", &ClockManager::_off_day_color);
  }

  void OnEnable() override;
  void OnDisable() override;
  void UpdateTime(const DateTimeData& date);

 private:
  void UpdateDayIndicators(const DateTimeData& date);
  engine::Sequence _color_animation;
};
