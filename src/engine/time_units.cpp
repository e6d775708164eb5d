#include "engine/time_units.hpp"

#include <cmath>
#include <limits>

namespace engine {

std::int64_t ToTimeUnits(float seconds) {
  if (!std::isfinite(seconds)) return 0;
  // Beyond a few decades the units would overflow; no duration in the game comes near that.
  constexpr double kLongest = 1e9;
  const double value = std::fmin(std::fabs(static_cast<double>(seconds)), kLongest);
  // Half a float step either side of the value: the fraction the float was rounded from.
  const double tolerance = value * std::numeric_limits<float>::epsilon() * 0.5;
  // Continued-fraction convergents p/q of the value, simplest first.
  double rest = value;
  std::int64_t p_prev = 1, q_prev = 0;
  std::int64_t p = static_cast<std::int64_t>(std::floor(rest)), q = 1;
  std::int64_t units = std::llround(value * static_cast<double>(kTimeUnitsPerSecond));
  for (int term = 0; term < 32 && q <= kTimeUnitsPerSecond; ++term) {
    if (std::fabs(static_cast<double>(p) / static_cast<double>(q) - value) <= tolerance) {
      if (kTimeUnitsPerSecond % q == 0) units = p * (kTimeUnitsPerSecond / q);
      break;
    }
    const double fraction = rest - std::floor(rest);
    if (fraction <= 0) break;
    rest = 1.0 / fraction;
    if (rest > static_cast<double>(kTimeUnitsPerSecond)) break;  // no simpler fraction left
    const auto a = static_cast<std::int64_t>(std::floor(rest));
    const std::int64_t p_next = a * p + p_prev;
    const std::int64_t q_next = a * q + q_prev;
    p_prev = p;
    q_prev = q;
    p = p_next;
    q = q_next;
  }
  return seconds < 0 ? -units : units;
}

double ToSeconds(std::int64_t units) {
  const std::int64_t whole = units / kTimeUnitsPerSecond;
  const std::int64_t part = units % kTimeUnitsPerSecond;
  return static_cast<double>(whole) +
         static_cast<double>(part) / static_cast<double>(kTimeUnitsPerSecond);
}

}  // namespace engine
