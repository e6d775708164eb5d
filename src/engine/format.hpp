#pragma once

#include <chrono>
#include <concepts>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "engine/clock.hpp"

// The one place where numbers, time spans, dates and designer texts become strings. Everything is
// invariant culture: '.' decimal point, ',' group separator, '-' minus, "True"/"False".
// Not-a-number shows as "NaN" and infinities as "∞" / "-∞" in every numeric format.
namespace engine {

template <class T>
concept Integer = std::integral<T> && !std::same_as<T, bool>;

// Rounds to a whole number; halves go to the even neighbour (0.5 → 0, 1.5 → 2, -2.5 → -2).
double RoundHalfEven(double x);
float RoundHalfEven(float x);
// Rounds to `digits` decimals (0..15) by scaling with 10^digits, rounding and scaling back. The
// scaled product is rounded first, so 2.675 (really 2.67499…) becomes 267.5 and then 2.68.
double RoundHalfEven(double x, int digits);

// Fixed ("F") and grouped ("N") formats. Doubles are rounded from their exact binary value, halves
// away from zero at the last shown digit: 2.5 → "3", 0.125 → "0.13", but 1.005 → "1.00" because
// 1.005 is stored as 1.00499…. Negative values that round to zero keep their sign ("-0.0").
// Floats convert to double exactly, so they use the same functions; integers are formatted exactly.
std::string FormatFixed(double x, int decimals);
std::string FormatNumber(double x, int decimals);
std::string FormatInteger(std::int64_t x, int decimals, bool grouped);

template <Integer T>
std::string FormatFixed(T x, int decimals) {
  return FormatInteger(static_cast<std::int64_t>(x), decimals, false);
}
template <Integer T>
std::string FormatNumber(T x, int decimals) {
  return FormatInteger(static_cast<std::int64_t>(x), decimals, true);
}

template <class T>
std::string FormatN0(T x) {
  return FormatNumber(x, 0);  // 1234567.891 → "1,234,568"
}
template <class T>
std::string FormatN1(T x) {
  return FormatNumber(x, 1);  // 1234567.891 → "1,234,567.9"
}
template <class T>
std::string FormatF1(T x) {
  return FormatFixed(x, 1);
}
template <class T>
std::string FormatF2(T x) {
  return FormatFixed(x, 2);
}
// The custom pattern "0.0": at least one integer digit and exactly one decimal, no groups.
template <class T>
std::string FormatZeroPointZero(T x) {
  return FormatFixed(x, 1);
}

// The shortest text that reads back as the same value: fixed notation for decimal exponents from
// -5 up to 14 (double) or 6 (float), scientific outside ("1E+15", "1.5E-06").
std::string FormatGeneral(double x);
std::string FormatGeneral(float x);
template <Integer T>
std::string FormatGeneral(T x) {
  return FormatInteger(static_cast<std::int64_t>(x), 0, false);
}

// "g": [-][d:]h:mm:ss[.FFFFFFF], e.g. "0:03:00", "0:00:02.5", "1:2:03:04".
std::string FormatTimeSpanGeneral(TimeSpan span);
// "c", the default text of a time span: [-][d.]hh:mm:ss[.fffffff], e.g. "1.02:03:04.5000000".
std::string FormatTimeSpanConstant(TimeSpan span);
// Rounds to the nearest tick. NaN gives zero and out-of-range values saturate, both with a warning.
TimeSpan TimeSpanFromSeconds(double seconds);

// Round-trip UTC text: "2026-12-23T06:11:31.1234567Z".
std::string FormatIso8601(DateTime time);
// The same text, appended to `out` (saves write thousands of dates).
void AppendIso8601(std::string& out, DateTime time);
// Reads the round-trip text back. Accepts 0-7 fraction digits, 'Z', an offset such as "+02:00"
// (converted to UTC) or no zone at all (taken as UTC). Anything else gives nullopt.
std::optional<DateTime> ParseIso8601(std::string_view text);

std::string FormatBool(bool value);  // "True" / "False"

// One argument of a composite text.
class FormatArg {
 public:
  using Value = std::variant<double, float, std::int64_t, std::string, TimeSpan, bool>;

  FormatArg(double x) : value_(x) {}
  FormatArg(float x) : value_(x) {}
  template <Integer T>
  FormatArg(T x) : value_(static_cast<std::int64_t>(x)) {}
  template <std::same_as<bool> B>  // a template, so pointers never turn into bools
  FormatArg(B x) : value_(x) {}
  FormatArg(std::string x) : value_(std::move(x)) {}
  FormatArg(std::string_view x) : value_(std::string(x)) {}
  FormatArg(const char* x) : value_(std::string(x)) {}
  template <class Rep, class Period>
  FormatArg(std::chrono::duration<Rep, Period> x)
      : value_(std::chrono::duration_cast<TimeSpan>(x)) {}

  const Value& value() const { return value_; }

 private:
  Value value_;
};

// Fills designer texts written with indexed placeholders: "{0}", "{1:N0}", "{0:F1}", "{0:0.0}",
// "{0:g}", "{0:c}", and "{0,5}" / "{0,-5}" to pad right- or left-aligned; "{{" and "}}" are
// literal braces. A plain "{0}" gives the general form of numbers, the "c" form of time spans and
// "True"/"False" for bools. A malformed pattern or a missing argument logs a warning and returns
// the pattern unchanged; an unknown format logs a warning and falls back to the plain form.
std::string FormatComposite(std::string_view pattern, std::initializer_list<FormatArg> args);
// The same into `out`, which keeps its room: for texts rewritten every second.
void FormatCompositeInto(std::string& out, std::string_view pattern,
                         std::initializer_list<FormatArg> args);

}  // namespace engine
