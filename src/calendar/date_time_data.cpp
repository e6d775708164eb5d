/*
 * Keeps the calendar fields in step by carrying each overflow into the next larger unit, from
 * minutes up to years. An Advance method changes its own unit and calls the next one on a wrap, so
 * a single AdvanceMinutes call can reach the year. The season is worked out from the month, while
 * the day and week totals are counted on their own and feed the week getters. The text and
 * time-of-day methods only read the fields.
 */
#include "calendar/date_time_data.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <limits>

#include "core/string_extensions.hpp"

Season DetermineSeason(std::int32_t month) {
  if (month < 1 || month > 12) {
    throw Utilities::ArgumentError("Specified argument was out of the range of valid values.",
                                   "month");
  }
  // December is tested together with the first two months, so the later tests need only an upper
  // bound: month 4 passes this line and stops at <= 5.
  if (month <= 2 || month == 12) return Season::Winter;
  if (month <= 5) return Season::Spring;
  if (month <= 8) return Season::Summer;
  return Season::Fall;
}

DateTimeData::DateTimeData(std::int32_t date, std::int32_t month, std::int32_t year,
                           std::int32_t hour, std::int32_t minutes)
    : _date(date), _year(year), _hour(hour), _minutes(minutes), _month(month) {
  // Date 10 gives 10 % 7 = 3, Wednesday; date 14 gives 0, which is stored as Sunday, 7.
  const std::int32_t weekday = date % 7;
  _day = weekday == 0 ? static_cast<std::int32_t>(Days::Sun) : weekday;
  _season = static_cast<std::int32_t>(DetermineSeason(month));
  _total_number_days = date + _season * 28 + year * 112 - 112;
  _total_number_weeks = _total_number_days / 7 + 1;
}

namespace {

// The name of an enumeration value from its table, "NULL" for a value outside it.
template <class E, std::size_t N>
const char* NameOf(E value, const char* const (&names)[N]) {
  // A negative value turns into a very large index, so one comparison covers both ends.
  const auto index = static_cast<std::size_t>(value);
  return index < N ? names[index] : "NULL";
}

}  // namespace

const char* DayName(Days day) {
  static constexpr const char* kNames[] = {"NULL", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};
  return NameOf(day, kNames);
}

const char* SeasonName(Season season) {
  static constexpr const char* kNames[] = {"NULL", "Spring", "Summer", "Fall", "Winter"};
  return NameOf(season, kNames);
}

const char* MonthName(Month month) {
  static constexpr const char* kNames[] = {"NULL",    "January",  "February", "March",  "April",
                                           "May",     "June",     "July",     "August", "September",
                                           "October", "November", "December"};
  return NameOf(month, kNames);
}

void DateTimeData::AdvanceMinutes(std::int32_t minutes_to_advance_by) {
  const std::int32_t minutes = _minutes + minutes_to_advance_by;
  if (minutes < 60) {
    _minutes = minutes;
    return;
  }
  // From 45 minutes, advancing by 80 gives 125: 5 minutes stay and 2 hours carry over. The hours
  // go one at a time so that each midnight passes through AdvanceDay.
  _minutes = minutes % 60;
  for (std::int32_t hours = minutes / 60; hours > 0; --hours) AdvanceHour();
}

void DateTimeData::AdvanceDays(std::int32_t days_to_advance_by) {
  for (std::int32_t days = 0; days < days_to_advance_by; ++days) AdvanceDay();
}

void DateTimeData::AdvanceHour() {
  if (_hour >= 23) {
    _hour = 0;
    AdvanceDay();
  } else {
    ++_hour;
  }
}

namespace {

// A running count that stops at the top of its range instead of overflowing.
void CountOn(std::int32_t& count) {
  if (count < std::numeric_limits<std::int32_t>::max()) ++count;
}

}  // namespace

void DateTimeData::AdvanceDay() {
  if (++_day > static_cast<std::int32_t>(Days::Sun)) {
    _day = static_cast<std::int32_t>(Days::Mon);
    CountOn(_total_number_weeks);
  }
  if (++_date >= 29) {
    AdvanceMonth();
    // AdvanceMonth leaves the date alone unless the year changes too, so the return to 1 is needed
    // here.
    _date = 1;
  }
  CountOn(_total_number_days);
}

void DateTimeData::AdvanceMonth() {
  if (_month >= static_cast<std::int32_t>(Month::December)) {
    _month = static_cast<std::int32_t>(Month::January);
    AdvanceYear();
  } else {
    ++_month;
  }
  // Must come after the month change: going from February to March turns winter into spring.
  _season = static_cast<std::int32_t>(DetermineSeason(_month));
}

void DateTimeData::AdvanceYear() {
  _date = 1;
  CountOn(_year);
}

void DateTimeData::AfterSavedRead() {
  // Zero is each field's value before the calendar starts, so it stays readable.
  _minutes = std::clamp(_minutes, 0, 59);
  _hour = std::clamp(_hour, 0, 23);
  _day = std::clamp(_day, 0, static_cast<std::int32_t>(Days::Sun));
  _date = std::clamp(_date, 0, 28);
  _month = std::clamp(_month, 0, static_cast<std::int32_t>(Month::December));
  _season = std::clamp(_season, 0, static_cast<std::int32_t>(Season::Winter));
  // Totals of 0 or more keep the remainders in the week getters from going negative.
  _total_number_days = std::max(_total_number_days, 0);
  _total_number_weeks = std::max(_total_number_weeks, 0);
}

bool DateTimeData::IsNight() const {
  // Night spans midnight, hence the two ranges. The hour from 18:00 belongs to none of the three
  // periods.
  return _hour >= 19 || (_hour >= 0 && _hour <= 5);
}
bool DateTimeData::IsMorning() const {
  return _hour >= 6 && _hour <= 12;
}
bool DateTimeData::IsAfternoon() const {
  return _hour >= 13 && _hour <= 17;
}
bool DateTimeData::IsWeekend() const {
  return day() == Days::Sat || day() == Days::Sun;
}

std::string DateTimeData::TimeToString() const {
  // Hour 0 shows as 12 AM, 12 stays 12 PM and 13 becomes 1 PM.
  const std::int32_t shown = _hour >= 13 ? _hour - 12 : (_hour == 0 ? 12 : _hour);
  return fmt::format("{:02}:{:02} {}", shown, _minutes, _hour < 12 ? "AM" : "PM");
}

std::string DateTimeData::DateToString() const {
  return fmt::format("{0} {1} {2:02}", DayName(day()), _date, _year);
}

std::string DateTimeData::ToString() const {
  return "Date: " + DateToString() + " Season: " + SeasonName(season()) +
         " Time: " + TimeToString() + " " +
         fmt::format("\nTotal Days: {0} | Total Weeks: {1}", _total_number_days,
                     _total_number_weeks);
}

std::int32_t DateTimeData::current_week_in_month() const {
  // Week 6 gives 2; week 8 leaves 0, which counts as the fourth week.
  const std::int32_t week = _total_number_weeks % 4;
  return week == 0 ? 4 : week;
}

std::int32_t DateTimeData::current_week_in_year() const {
  // A year is 12 months of 4 weeks: week 49 gives 1, and week 96 leaves 0 and counts as 48.
  const std::int32_t week = _total_number_weeks % 48;
  return week == 0 ? 48 : week;
}
