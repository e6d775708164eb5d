/*
 * Reads the system clock and converts calendar fields to a time point, both in the ticks of
 * DateTime.
 */
#include "engine/clock.hpp"

namespace engine {

DateTime SystemClock::UtcNow() const {
  return std::chrono::time_point_cast<Ticks>(std::chrono::system_clock::now());
}

DateTime MakeUtc(int year, unsigned month, unsigned day, int hour, int minute, int second,
                 Ticks fraction) {
  using namespace std::chrono;
  const sys_days date = year_month_day{std::chrono::year{year}, std::chrono::month{month},
                                       std::chrono::day{day}};
  // Plain addition, so hour 25 carries into 01:00 the next day.
  return DateTime{date.time_since_epoch()} + hours{hour} + minutes{minute} + seconds{second} +
         fraction;
}

}  // namespace engine
