/*
 * Turns numbers, time spans, dates and placeholder patterns into text that ignores the machine's
 * locale, and reads ISO dates back. FormatCompositeInto scans a pattern once; ParsePlaceholder
 * splits what stands in the braces, and FormatValue picks a formatter by the argument's type,
 * ending in the same functions that direct callers use. Floating-point values take one of two
 * paths: FormatDecimals for a given number of decimals, or Shortest and then General for
 * round-trip text. The only shared state is one locale, built on first use.
 */
#include "engine/format.hpp"

#include <fmt/format.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <iterator>
#include <limits>
#include <locale>

#include "engine/log.hpp"

namespace engine {
namespace {

constexpr std::string_view kNaN = "NaN";
constexpr std::string_view kInfinity = "∞";
constexpr int kMaxDecimals = 99;
constexpr int kMaxAlignment = 1000;
constexpr std::int64_t kTicksPerSecond = 10'000'000;

// Gives nullopt for a finite value. Callers test this first, because the digit code after it has
// no meaning for NaN or infinity. The sign of a NaN is dropped.
std::optional<std::string> NonFinite(double x) {
  if (std::isnan(x)) return std::string(kNaN);
  if (std::isinf(x)) return fmt::format("{}{}", x < 0 ? "-" : "", kInfinity);
  return std::nullopt;
}

int CheckedDecimals(int decimals) {
  if (decimals >= 0 && decimals <= kMaxDecimals) return decimals;
  LogWarningf("Format: {} decimals is out of range 0..{}; clamped", decimals, kMaxDecimals);
  return decimals < 0 ? 0 : kMaxDecimals;
}

// The invariant culture's digit grouping: ',' between groups of three.
struct InvariantPunctuation : std::numpunct<char> {
  char do_decimal_point() const override { return '.'; }
  char do_thousands_sep() const override { return ','; }
  // The character's value is the group size, and the last size repeats for all higher groups:
  // 1234567 becomes 1,234,567.
  std::string do_grouping() const override { return "\3"; }
};

const std::locale& Invariant() {
  // The locale owns the facet and deletes it, so the bare new needs no matching delete. A static
  // local is built once even when several threads arrive together.
  static const std::locale locale(std::locale::classic(), new InvariantPunctuation);
  return locale;
}

// True when x lies exactly halfway between its two neighbours with `decimals` decimals. Written as
// m·2^e with m odd and e < 0, a double has exactly -e decimals and the last one is always 5, so
// that happens exactly when -e == decimals + 1.
bool IsTie(double x, int decimals) {
  int exponent = 0;
  const double mantissa = std::frexp(std::abs(x), &exponent);
  // frexp gives a mantissa in [0.5, 1) and a double has 53 significant bits, so scaling by 2^53
  // yields a whole number with nothing cut off.
  const auto bits = static_cast<std::uint64_t>(std::ldexp(mantissa, 53));
  if (bits == 0) return false;
  // Dropping the trailing zero bits would leave the odd m. For 0.125 with 2 decimals, exponent is
  // -2 and bits is 2^52, so -2 - 53 + 52 = -3, which equals -(2 + 1): a tie.
  return exponent - 53 + std::countr_zero(bits) == -(decimals + 1);
}

std::string FormatDecimals(double x, int decimals, bool grouped) {
  if (auto text = NonFinite(x)) return *text;
  decimals = CheckedDecimals(decimals);
  // fmt rounds the exact value but sends ties to the even digit; moving a tie one step away from
  // zero makes it round away from zero instead.
  if (IsTie(x, decimals)) x = std::nextafter(x, std::copysign(HUGE_VAL, x));
  if (grouped) return fmt::format(Invariant(), "{:.{}Lf}", x, decimals);
  return fmt::format("{:.{}f}", x, decimals);
}

// A value as ±d.ddd × 10^exponent with the fewest digits that read back as the same value.
struct ShortestDigits {
  bool negative = false;
  std::string digits;
  // Power of ten of the first digit: 1200 is "12" with exponent 3, and 0.00125 is "125" with
  // exponent -3.
  int exponent = 0;
};

// Splits fmt's text into sign, digits and exponent, whether or not fmt chose its 'e' layout.
// "1.5e-07" has one digit before the point and gives "15" with exponent 1 - 7 - 1 = -7. The value
// must be finite.
template <class T>
ShortestDigits Shortest(T x) {
  // fmt's "{}" gives the shortest round-trip digits; only its layout differs from ours.
  std::string text = fmt::format("{}", x);
  ShortestDigits result;
  result.negative = text.front() == '-';
  if (result.negative) text.erase(0, 1);
  int exponent = 0;
  if (const auto e = text.find('e'); e != std::string::npos) {
    // from_chars reads a minus sign but refuses a plus, so the plus is stepped over.
    const std::size_t start = text[e + 1] == '+' ? e + 2 : e + 1;
    std::from_chars(text.data() + start, text.data() + text.size(), exponent);
    text.resize(e);
  }
  const auto dot = text.find('.');
  int integer_digits = static_cast<int>(dot == std::string::npos ? text.size() : dot);
  if (dot != std::string::npos) text.erase(dot, 1);
  const auto first = text.find_first_not_of('0');
  // Only zeros were found. The sign is kept, so negative zero comes out as "-0".
  if (first == std::string::npos) {
    result.digits = "0";
    return result;
  }
  text.erase(0, first);
  integer_digits -= static_cast<int>(first);
  text.erase(text.find_last_not_of('0') + 1);
  result.digits = std::move(text);
  result.exponent = integer_digits + exponent - 1;
  return result;
}

// Lays the digits out as fixed or scientific text. Fixed covers exponents from -4 to
// scientific_from - 1, so 0.0001 stays "0.0001" while 0.00001 becomes "1E-05".
template <class T>
std::string General(T x, int scientific_from) {
  if (auto text = NonFinite(x)) return *text;
  const ShortestDigits shortest = Shortest(x);
  const std::string& digits = shortest.digits;
  const int exponent = shortest.exponent;
  const int count = static_cast<int>(digits.size());
  std::string out = shortest.negative ? "-" : "";
  if (exponent >= scientific_from || exponent < -4) {
    out += digits.front();
    if (count > 1) out.append(".").append(digits, 1);
    out += fmt::format("E{}{:02}", exponent < 0 ? '-' : '+', std::abs(exponent));
  } else if (exponent < 0) {
    out.append("0.").append(-exponent - 1, '0').append(digits);
  } else if (count <= exponent + 1) {
    // No digit falls behind the point: "12" with exponent 3 needs 4 places, so 2 zeros follow and
    // give "1200".
    out.append(digits).append(exponent + 1 - count, '0');
  } else {
    out.append(digits, 0, exponent + 1).append(".").append(digits, exponent + 1);
  }
  return out;
}

struct SpanParts {
  bool negative;
  std::uint64_t days, hours, minutes, seconds, fraction;
};

// Splits the magnitude from the smallest unit up and keeps the sign apart. For -905,000,000 ticks
// the fraction is 5,000,000, and the 90 whole seconds become 30 seconds and 1 minute. Days take
// whatever is left.
SpanParts Split(TimeSpan span) {
  const std::int64_t ticks = span.count();
  // Unsigned, so that the most negative span has a magnitude too.
  std::uint64_t rest = ticks < 0 ? 0 - static_cast<std::uint64_t>(ticks) : ticks;
  SpanParts parts{};
  parts.negative = ticks < 0;
  parts.fraction = rest % kTicksPerSecond;
  rest /= kTicksPerSecond;
  parts.seconds = rest % 60;
  rest /= 60;
  parts.minutes = rest % 60;
  rest /= 60;
  parts.hours = rest % 24;
  parts.days = rest / 24;
  return parts;
}

// A placeholder's inside: "index[,alignment][:format]".
struct Placeholder {
  std::size_t index = 0;
  int alignment = 0;
  std::string_view format;
};

// Succeeds only if the number fills the whole text. from_chars skips no spaces and takes no plus
// sign, so "{0, 5}" and "{0,+5}" are malformed, as is an empty index.
template <class T>
bool ParseWhole(std::string_view text, T& value) {
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return error == std::errc{} && end == text.data() + text.size();
}

std::optional<Placeholder> ParsePlaceholder(std::string_view body) {
  Placeholder placeholder;
  // The format is cut off before the comma is looked for, so a comma inside the format stays part
  // of it. "0,-8:N1" gives index 0, alignment -8 and format "N1".
  if (const auto colon = body.find(':'); colon != std::string_view::npos) {
    placeholder.format = body.substr(colon + 1);
    body = body.substr(0, colon);
  }
  if (const auto comma = body.find(','); comma != std::string_view::npos) {
    if (!ParseWhole(body.substr(comma + 1), placeholder.alignment) ||
        std::abs(placeholder.alignment) > kMaxAlignment) {
      return std::nullopt;
    }
    body = body.substr(0, comma);
  }
  if (!ParseWhole(body, placeholder.index)) return std::nullopt;
  return placeholder;
}

// Numeric format codes: "" / "g" (general), "N<k>" (grouped), "F<k>" (fixed), "0.0".
template <class T>
std::optional<std::string> FormatNumeric(T x, std::string_view format) {
  if (format.empty() || format == "g" || format == "G") return FormatGeneral(x);
  if (format == "0.0") return FormatZeroPointZero(x);
  const char kind = format.front();
  if (kind != 'N' && kind != 'n' && kind != 'F' && kind != 'f') return std::nullopt;
  int decimals = 2;  // the invariant culture's default for both
  // A bare "N" keeps the default. "F12" gives 12 decimals, "F123" is refused for its length, and
  // "F-1" is passed on and clamped to 0.
  if (format.size() > 1 && (format.size() > 3 || !ParseWhole(format.substr(1), decimals))) {
    return std::nullopt;
  }
  return kind == 'N' || kind == 'n' ? FormatNumber(x, decimals) : FormatFixed(x, decimals);
}

std::optional<std::string> FormatSpan(TimeSpan span, std::string_view format) {
  if (format.empty() || format == "c") return FormatTimeSpanConstant(span);
  if (format == "g") return FormatTimeSpanGeneral(span);
  return std::nullopt;
}

// The argument's text under the format. An unknown format is warned about and gives the
// plain "{0}" form.
std::string FormatValue(const FormatArg& arg, std::string_view format, std::string_view pattern) {
  // std::visit demands an overload for each type the argument can hold. nullopt means that the
  // format does not fit the type.
  struct Visitor {
    std::string_view format;
    std::optional<std::string> operator()(double x) const { return FormatNumeric(x, format); }
    std::optional<std::string> operator()(float x) const { return FormatNumeric(x, format); }
    std::optional<std::string> operator()(std::int64_t x) const { return FormatNumeric(x, format); }
    std::optional<std::string> operator()(TimeSpan x) const { return FormatSpan(x, format); }
    std::optional<std::string> operator()(const std::string& x) const {
      return format.empty() ? std::optional(x) : std::nullopt;
    }
    std::optional<std::string> operator()(bool x) const {
      return format.empty() ? std::optional(FormatBool(x)) : std::nullopt;
    }
  };
  if (auto text = std::visit(Visitor{format}, arg.value())) return *std::move(text);
  LogWarningf(
      "Text pattern \"{}\": format \"{}\" does not apply to its argument; using the plain form",
      pattern, format);
  // The empty format is accepted by every overload, so this optional holds a value.
  return *std::visit(Visitor{{}}, arg.value());
}

}  // namespace

double RoundHalfEven(double x) {
  if (std::abs(x - std::trunc(x)) == 0.5) return 2.0 * std::round(x / 2.0);
  return std::round(x);
}

float RoundHalfEven(float x) {
  if (std::abs(x - std::trunc(x)) == 0.5f) return 2.0f * std::round(x / 2.0f);
  return std::round(x);
}

double RoundHalfEven(double x, int digits) {
  constexpr int kMaxDigits = 15;
  if (digits < 0 || digits > kMaxDigits) {
    LogWarningf("RoundHalfEven: {} digits is out of range 0..{}; clamped", digits, kMaxDigits);
    digits = digits < 0 ? 0 : kMaxDigits;
  }
  // From 1e16 on every double is a whole number already.
  if (!std::isfinite(x) || std::abs(x) >= 1e16) return x;
  const double scale = std::pow(10.0, digits);
  return RoundHalfEven(x * scale) / scale;
}

std::string FormatFixed(double x, int decimals) {
  return FormatDecimals(x, decimals, false);
}

std::string FormatNumber(double x, int decimals) {
  return FormatDecimals(x, decimals, true);
}

// The value never passes through a double, so digits beyond 2^53 stay exact. The decimals are
// plain zeros: 1234567 grouped with 2 decimals is "1,234,567.00".
std::string FormatInteger(std::int64_t x, int decimals, bool grouped) {
  decimals = CheckedDecimals(decimals);
  std::string text = grouped ? fmt::format(Invariant(), "{:L}", x) : fmt::format("{}", x);
  if (decimals > 0) text.append(".").append(decimals, '0');
  return text;
}

std::string FormatGeneral(double x) {
  return General(x, 15);
}

// The shortest digits depend on the type: 0.1f gives "0.1" here, but widened to a double it would
// need "0.10000000149011612".
std::string FormatGeneral(float x) {
  return General(x, 7);
}

std::string FormatTimeSpanGeneral(TimeSpan span) {
  const SpanParts p = Split(span);
  std::string out = p.negative ? "-" : "";
  if (p.days > 0) out += fmt::format("{}:", p.days);
  out += fmt::format("{}:{:02}:{:02}", p.hours, p.minutes, p.seconds);
  if (p.fraction > 0) {
    std::string fraction = fmt::format(".{:07}", p.fraction);
    // The fraction is not zero, so the trim stops at a digit and never reaches the point:
    // ".5000000" becomes ".5".
    fraction.erase(fraction.find_last_not_of('0') + 1);
    out += fraction;
  }
  return out;
}

std::string FormatTimeSpanConstant(TimeSpan span) {
  const SpanParts p = Split(span);
  std::string out = p.negative ? "-" : "";
  if (p.days > 0) out += fmt::format("{}.", p.days);
  out += fmt::format("{:02}:{:02}:{:02}", p.hours, p.minutes, p.seconds);
  if (p.fraction > 0) out += fmt::format(".{:07}", p.fraction);
  return out;
}

TimeSpan TimeSpanFromSeconds(double seconds) {
  // NaN must go first, because it fails both range comparisons below and would reach the cast.
  if (std::isnan(seconds)) {
    LogWarning("TimeSpanFromSeconds: NaN seconds; using zero");
    return TimeSpan::zero();
  }
  const double ticks = std::round(seconds * kTicksPerSecond);
  // The largest tick count, 2^63 - 1, has no exact double and would round up to 2^63. Hence >= at
  // the top but < at the bottom, where -2^63 itself still fits. Infinities saturate here too.
  constexpr double kLimit = 9223372036854775808.0;  // 2^63
  if (ticks >= kLimit || ticks < -kLimit) {
    LogWarningf("TimeSpanFromSeconds: {} seconds is out of range; saturated", seconds);
    return ticks > 0 ? TimeSpan::max() : TimeSpan::min();
  }
  return TimeSpan{static_cast<std::int64_t>(ticks)};
}

std::string FormatIso8601(DateTime time) {
  std::string text;
  AppendIso8601(text, time);
  return text;
}

void AppendIso8601(std::string& out, DateTime time) {
  using namespace std::chrono;
  // floor rather than truncation keeps the time of day from going negative before 1970: one second
  // before the epoch is 23:59:59 on 1969-12-31.
  const auto day = floor<days>(time);
  const year_month_day date{day};
  const hh_mm_ss clock{time - day};
  const int year = static_cast<int>(date.year());
  if (year < 0 || year > 9999) {
    fmt::format_to(std::back_inserter(out), "{:04}-{:02}-{:02}T{:02}:{:02}:{:02}.{:07}Z", year,
                   static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
                   clock.hours().count(), clock.minutes().count(), clock.seconds().count(),
                   clock.subseconds().count());
    return;
  }
  // Fixed widths: each field's digits written from the right.
  char text[] = "0000-00-00T00:00:00.0000000Z";
  // end is the index of the field's last digit: put(6, 2, 12) writes '2' at 6 and '1' at 5.
  const auto put = [&text](std::size_t end, int digits, long long value) {
    for (int i = 0; i < digits; ++i, value /= 10)
      text[end - i] = static_cast<char>('0' + value % 10);
  };
  put(3, 4, year);
  put(6, 2, static_cast<unsigned>(date.month()));
  put(9, 2, static_cast<unsigned>(date.day()));
  put(12, 2, clock.hours().count());
  put(15, 2, clock.minutes().count());
  put(18, 2, clock.seconds().count());
  put(26, 7, clock.subseconds().count());
  out.append(text, sizeof text - 1);
}

// Moves one cursor, pos, across the text. literal leaves it in place on a mismatch, which lets
// optional parts be tried; digits may leave it part way, but its failure ends the whole parse.
std::optional<DateTime> ParseIso8601(std::string_view text) {
  std::size_t pos = 0;
  const auto is_digit = [&] { return pos < text.size() && text[pos] >= '0' && text[pos] <= '9'; };
  const auto digits = [&](int count, int& out) {
    out = 0;
    for (int i = 0; i < count; ++i, ++pos) {
      if (!is_digit()) return false;
      out = out * 10 + (text[pos] - '0');
    }
    return true;
  };
  const auto literal = [&](char c) {
    if (pos >= text.size() || text[pos] != c) return false;
    ++pos;
    return true;
  };

  int year, month, day, hour, minute, second;
  if (!(digits(4, year) && literal('-') && digits(2, month) && literal('-') && digits(2, day) &&
        literal('T') && digits(2, hour) && literal(':') && digits(2, minute) && literal(':') &&
        digits(2, second))) {
    return std::nullopt;
  }
  std::int64_t fraction = 0;
  if (literal('.')) {
    int count = 0;
    for (; is_digit(); ++pos, ++count) fraction = fraction * 10 + (text[pos] - '0');
    if (count == 0 || count > 7) return std::nullopt;
    // Scales the fraction to 7 places, which are ticks: ".5" reads as 5 and becomes 5,000,000.
    for (; count < 7; ++count) fraction *= 10;
  }
  std::chrono::minutes offset{0};
  // Without a 'Z', text still left must be an offset. Whatever follows a 'Z' or an offset is
  // caught by the length check below.
  if (!literal('Z') && pos < text.size()) {
    const bool behind = text[pos] == '-';
    int offset_hours, offset_minutes;
    if (!(literal('+') || literal('-')) || !digits(2, offset_hours) || !literal(':') ||
        !digits(2, offset_minutes) || offset_hours > 14 || offset_minutes > 59) {
      return std::nullopt;
    }
    offset = std::chrono::hours{offset_hours} + std::chrono::minutes{offset_minutes};
    if (behind) offset = -offset;
  }
  const std::chrono::year_month_day date{std::chrono::year{year},
                                         std::chrono::month{static_cast<unsigned>(month)},
                                         std::chrono::day{static_cast<unsigned>(day)}};
  // date.ok() knows month lengths and leap years, so February 30 fails. Hour 24 and second 60 are
  // refused as well.
  if (pos != text.size() || year < 1 || !date.ok() || hour > 23 || minute > 59 || second > 59) {
    return std::nullopt;
  }
  // The text shows local time at the offset; UTC is that time minus the offset.
  return MakeUtc(year, month, day, hour, minute, second, Ticks{fraction}) - offset;
}

std::string FormatBool(bool value) {
  return value ? "True" : "False";
}

// Writes into out while reading pattern, so pattern must not be a view of out's own text.
// Arguments may be used repeatedly or left unused without a warning.
void FormatCompositeInto(std::string& out, std::string_view pattern,
                         std::initializer_list<FormatArg> args) {
  const auto unchanged = [&](std::string_view problem) {
    LogWarningf("Text pattern \"{}\": {}; shown unformatted", pattern, problem);
    // Replaces what was written so far, so a bad pattern is never shown half filled.
    out.assign(pattern);
  };
  out.clear();
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    const char c = pattern[i];
    const bool doubled = i + 1 < pattern.size() && pattern[i + 1] == c;
    if (c == '}') {
      if (!doubled) return unchanged("unmatched '}'");
      out += '}';
      ++i;
    } else if (c != '{') {
      out += c;
    } else if (doubled) {
      out += '{';
      ++i;
    } else {
      // The first '}' ends the placeholder, so a format cannot contain one. In "{1,6:N0}" i is 0
      // and close is 7, and the 6 characters between them are parsed.
      const auto close = pattern.find('}', i);
      if (close == std::string_view::npos) return unchanged("unclosed '{'");
      const auto placeholder = ParsePlaceholder(pattern.substr(i + 1, close - i - 1));
      if (!placeholder) return unchanged("malformed placeholder");
      if (placeholder->index >= args.size()) {
        return unchanged(fmt::format("no argument {} ({} given)", placeholder->index, args.size()));
      }
      const std::string text =
          FormatValue(args.begin()[placeholder->index], placeholder->format, pattern);
      const int width = placeholder->alignment;
      // The sign only picks the side, since fmt takes no negative width. The width is a minimum:
      // "42" at 5 gets three spaces, and longer text is not cut.
      if (width >= 0) {
        fmt::format_to(std::back_inserter(out), "{:>{}}", text, width);
      } else {
        fmt::format_to(std::back_inserter(out), "{:<{}}", text, -width);
      }
      i = close;
    }
  }
}

std::string FormatComposite(std::string_view pattern, std::initializer_list<FormatArg> args) {
  std::string out;
  out.reserve(pattern.size() + 16);
  FormatCompositeInto(out, pattern, args);
  return out;
}

}  // namespace engine
