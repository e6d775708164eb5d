#pragma once

// The in-game date: weekday, date in the 28-day month, month, season, year, time of day and the
// running day and week counts. Saved in the world data set's `time` table.

#include <cstdint>
#include <string>

enum class Days : std::int32_t { NULL_ = 0, Mon = 1, Tue, Wed, Thu, Fri, Sat, Sun };
enum class Season : std::int32_t { NULL_ = 0, Spring = 1, Summer, Fall, Winter };
enum class Month : std::int32_t {
  NULL_ = 0,
  January = 1,
  February,
  March,
  April,
  May,
  June,
  July,
  August,
  September,
  October,
  November,
  December
};

// The season a month falls in: December to February winter, March to May spring, June to
// August summer, September to November fall. A month outside 1 to 12 throws an argument error
// naming "month".
Season DetermineSeason(std::int32_t month);

const char* DayName(Days day);          // "Mon" … "Sun"
const char* SeasonName(Season season);  // "Spring" … "Winter"
const char* MonthName(Month month);     // "January" … "December"

class DateTimeData {
 public:
  DateTimeData() = default;
  // Date d of month m in year y at h:n. The first of every month is a Monday.
  DateTimeData(std::int32_t date, std::int32_t month, std::int32_t year, std::int32_t hour,
               std::int32_t minutes);

  std::int32_t _day = 0;
  std::int32_t _date = 0;
  std::int32_t _year = 0;
  std::int32_t _hour = 0;
  std::int32_t _minutes = 0;
  std::int32_t _season = 0;
  std::int32_t _month = 0;
  std::int32_t _total_number_days = 0;
  std::int32_t _total_number_weeks = 0;

  Days day() const { return static_cast<Days>(_day); }
  std::int32_t date() const { return _date; }
  std::int32_t year() const { return _year; }
  Season season() const { return static_cast<Season>(_season); }
  Month month() const { return static_cast<Month>(_month); }
  std::int32_t total_number_days() const { return _total_number_days; }
  std::int32_t total_number_weeks() const { return _total_number_weeks; }
  std::int32_t current_week_in_month() const;  // 1 to 4
  std::int32_t current_week_in_year() const;   // 1 to 48

  // Moves the date forward; each hour past 23 starts a new day, each day past the 28th a new
  // month, each month past December a new year.
  void AdvanceMinutes(std::int32_t minutes_to_advance_by);
  void AdvanceDays(std::int32_t days_to_advance_by);
  void AdvanceHour();
  void AdvanceDay();
  void AdvanceMonth();
  void AdvanceYear();  // the 1st of the next year
  // Running counts (days, weeks, years) stop at the top of their range.

  // After reading a saved date: every field back inside its range (minutes 0 to 59, months 0 to
  // 12, counts not below 0), so that a hostile record cannot make the calendar misbehave.
  void AfterSavedRead();

  bool IsNight() const;      // 19:00 to 05:59
  bool IsMorning() const;    // 06:00 to 12:59
  bool IsAfternoon() const;  // 13:00 to 17:59
  bool IsWeekend() const;
  bool IsParticularDay(Days day) const { return this->day() == day; }

  std::string TimeToString() const;  // 12-hour clock: "12:05 AM", "01:30 PM"
  std::string DateToString() const;  // "Mon 1 04"
  std::string ToString() const;

  // The nine fields under their own names, then the read-only properties; only the fields are
  // read back.
  template <class Table>
  static void Describe(Table& t) {
    t.Field("_day", &DateTimeData::_day);
    t.Field("_date", &DateTimeData::_date);
    t.Field("_year", &DateTimeData::_year);
    t.Field("_hour", &DateTimeData::_hour);
    t.Field("_minutes", &DateTimeData::_minutes);
    t.Field("_season", &DateTimeData::_season);
    t.Field("_month", &DateTimeData::_month);
    t.Field("_total_number_days", &DateTimeData::_total_number_days);
    t.Field("_total_number_weeks", &DateTimeData::_total_number_weeks);
    t.Property("day", &DateTimeData::day);
    t.Property("date", &DateTimeData::date);
    t.Property("year", &DateTimeData::year);
    t.Property("season", &DateTimeData::season);
    t.Property("month", &DateTimeData::month);
    t.Property("total_number_days", &DateTimeData::total_number_days);
    t.Property("total_number_weeks", &DateTimeData::total_number_weeks);
    t.Property("current_week_in_month", &DateTimeData::current_week_in_month);
    t.Property("current_week_in_year", &DateTimeData::current_week_in_year);
  }

  friend bool operator==(const DateTimeData&, const DateTimeData&) = default;
};
