/*
 * Pins down the exact text produced for numbers, time spans, dates and brace patterns, and the
 * parsing of dates back. The number formats differ in rounding: RoundHalfEven sends ties to the
 * even neighbour, while the fixed formats round the stored binary value with ties away from zero.
 * Input that cannot be honoured gives a fallback result and a log warning, which LogCapture
 * counts; a date that cannot be parsed gives nullopt.
 */
#include "engine/format.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "engine/log.hpp"

namespace engine {
namespace {

using std::chrono::days;
using std::chrono::hours;
using std::chrono::milliseconds;
using std::chrono::minutes;
using std::chrono::seconds;

constexpr double kInf = std::numeric_limits<double>::infinity();

TEST(FormatTest, RoundHalfEvenSendsTiesToTheEvenNeighbour) {
  const std::vector<std::pair<double, double>> cases = {
      {0.5, 0}, {1.5, 2}, {2.5, 2}, {3.5, 4}, {-2.5, -2}, {-3.5, -4}, {2.4999, 2}, {2.5001, 3}};
  for (const auto& [in, out] : cases) {
    EXPECT_EQ(RoundHalfEven(in), out) << in;
    // The float overload has to agree; the inputs ending in .5 are exact in both types, so the
    // ties stay ties.
    EXPECT_EQ(RoundHalfEven(static_cast<float>(in)), static_cast<float>(out)) << in;
  }
  EXPECT_DOUBLE_EQ(RoundHalfEven(1.25, 1), 1.2);
  EXPECT_DOUBLE_EQ(RoundHalfEven(1.35, 1), 1.4);
  EXPECT_DOUBLE_EQ(RoundHalfEven(2.675, 2), 2.68);  // 2.67499… × 100 comes out as 267.5
  // A double this large has no fractional part left, so rounding must return it unchanged.
  EXPECT_EQ(RoundHalfEven(1e17 + 0.0, 3), 1e17);
}

TEST(FormatTest, FixedAndGroupedFormatsRoundTheExactValueHalfAwayFromZero) {
  struct Case {
    double value;
    const char *n0, *n1, *f1, *f2;
  };
  // Ties count only when the stored value is exact: 0.125 gives 0.13 with two digits, but 1.005 is
  // stored slightly lower and gives 1.00. A negative value that rounds to zero keeps its sign, so
  // -0.04 becomes -0.0.
  const std::vector<Case> cases = {
      {1234567.891, "1,234,568", "1,234,567.9", "1234567.9", "1234567.89"},
      {999, "999", "999.0", "999.0", "999.00"},
      {1000, "1,000", "1,000.0", "1000.0", "1000.00"},
      {1000000, "1,000,000", "1,000,000.0", "1000000.0", "1000000.00"},
      {-1234.5, "-1,235", "-1,234.5", "-1234.5", "-1234.50"},
      {2.5, "3", "2.5", "2.5", "2.50"},
      {0.125, "0", "0.1", "0.1", "0.13"},
      {-0.125, "-0", "-0.1", "-0.1", "-0.13"},
      {0.25, "0", "0.3", "0.3", "0.25"},
      {1.005, "1", "1.0", "1.0", "1.00"},  // stored as 1.00499…
      {-0.04, "-0", "-0.0", "-0.0", "-0.04"},
      {0, "0", "0.0", "0.0", "0.00"},
      {std::nan(""), "NaN", "NaN", "NaN", "NaN"},
      {kInf, "∞", "∞", "∞", "∞"},
      {-kInf, "-∞", "-∞", "-∞", "-∞"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FormatN0(c.value), c.n0) << c.value;
    EXPECT_EQ(FormatN1(c.value), c.n1) << c.value;
    EXPECT_EQ(FormatF1(c.value), c.f1) << c.value;
    // This variant shares the expected text of F1: one decimal, no grouping.
    EXPECT_EQ(FormatZeroPointZero(c.value), c.f1) << c.value;
    EXPECT_EQ(FormatF2(c.value), c.f2) << c.value;
  }
  EXPECT_EQ(FormatFixed(0.5, 0), "1");
  EXPECT_EQ(FormatNumber(-1234567.0, 3), "-1,234,567.000");
  EXPECT_EQ(FormatN1(2.25f), "2.3");
  EXPECT_EQ(FormatN0(-1234567), "-1,234,567");
  // This integer is 2^53 + 1, which a double cannot hold, so the digits survive only if the value
  // is not converted to one.
  EXPECT_EQ(FormatF2(std::int64_t{9007199254740993}), "9007199254740993.00");

  LogCapture log;
  // A negative digit count is treated as zero digits, so 1.5 rounds to 2, with one warning.
  EXPECT_EQ(FormatFixed(1.5, -1), "2");
  EXPECT_EQ(log.Warnings(), 1);
}

TEST(FormatTest, GeneralIsShortestRoundTripWithSwitchToScientific) {
  // Plain notation covers 0.0001 up to below 1e15; beyond either end the text switches to an
  // exponent of at least two digits.
  const std::vector<std::pair<double, const char*>> doubles = {
      {1, "1"},
      {150, "150"},
      {0.1 + 0.2, "0.30000000000000004"},
      {1e14, "100000000000000"},
      {1e15, "1E+15"},
      {1.2345678901234568e17, "1.2345678901234568E+17"},
      {0.0001, "0.0001"},
      {1e-5, "1E-05"},
      {1.5e-6, "1.5E-06"},
      {-0.0, "-0"},
      {-1234.5, "-1234.5"},
      {1e300, "1E+300"},
      {std::nan(""), "NaN"},
      {-kInf, "-∞"},
  };
  for (const auto& [in, out] : doubles) EXPECT_EQ(FormatGeneral(in), out) << out;

  // Floats switch earlier, at 1e7, and use the shortest digits that identify the float: 0.1f stays
  // 0.1 instead of showing the digits it would have as a double.
  const std::vector<std::pair<float, const char*>> floats = {
      {0.1f, "0.1"}, {1e7f, "1E+07"}, {1234567.0f, "1234567"}, {3.4028235e38f, "3.4028235E+38"}};
  for (const auto& [in, out] : floats) EXPECT_EQ(FormatGeneral(in), out) << out;
  EXPECT_EQ(FormatGeneral(-42), "-42");
}

TEST(FormatTest, TimeSpans) {
  struct Case {
    TimeSpan span;
    const char *general, *constant;
  };
  // The general form trims the fraction, leaves hours unpadded and puts a colon after the days;
  // the constant form pads hours, uses a dot and writes seven fraction digits or none. The minimum
  // is a case of its own because its magnitude is one tick more than the maximum, so it cannot
  // simply be negated.
  const std::vector<Case> cases = {
      {minutes{3}, "0:03:00", "00:03:00"},
      {milliseconds{2500}, "0:00:02.5", "00:00:02.5000000"},
      {days{1} + hours{2} + minutes{3} + seconds{4}, "1:2:03:04", "1.02:03:04"},
      {days{1} + hours{2} + minutes{3} + milliseconds{4500}, "1:2:03:04.5", "1.02:03:04.5000000"},
      {-minutes{90}, "-1:30:00", "-01:30:00"},
      {Ticks{1}, "0:00:00.0000001", "00:00:00.0000001"},
      {TimeSpan::zero(), "0:00:00", "00:00:00"},
      {TimeSpan::min(), "-10675199:2:48:05.4775808", "-10675199.02:48:05.4775808"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FormatTimeSpanGeneral(c.span), c.general);
    EXPECT_EQ(FormatTimeSpanConstant(c.span), c.constant);
  }

  EXPECT_EQ(TimeSpanFromSeconds(2.5), milliseconds{2500});
  // A tick is 100 ns, so 0.1 s is 1,000,000 ticks. The next two lines show rounding to the nearest
  // tick: 10,000,000.4 goes down and 10,000,000.6 goes up.
  EXPECT_EQ(TimeSpanFromSeconds(0.1), Ticks{1'000'000});
  EXPECT_EQ(TimeSpanFromSeconds(-1.00000004), Ticks{-10'000'000});
  EXPECT_EQ(TimeSpanFromSeconds(1.00000006), Ticks{10'000'001});
  LogCapture log;
  // Not-a-number becomes zero and a value too large is clamped to the maximum; each logs one
  // warning.
  EXPECT_EQ(TimeSpanFromSeconds(std::nan("")), TimeSpan::zero());
  EXPECT_EQ(TimeSpanFromSeconds(1e300), TimeSpan::max());
  EXPECT_EQ(log.Warnings(), 2);
}

TEST(FormatTest, Iso8601RoundTripsAndRejectsGarbage) {
  const DateTime time = MakeUtc(2026, 12, 23, 6, 11, 31, Ticks{1234567});
  EXPECT_EQ(FormatIso8601(time), "2026-12-23T06:11:31.1234567Z");
  EXPECT_EQ(FormatIso8601(MakeUtc(1, 1, 1)), "0001-01-01T00:00:00.0000000Z");
  // Before 1970 the time lies below the epoch, yet the fraction must still count forward from the
  // whole second.
  EXPECT_EQ(FormatIso8601(MakeUtc(1969, 12, 31, 23, 59, 59, Ticks{9999999})),
            "1969-12-31T23:59:59.9999999Z");
  EXPECT_EQ(FormatIso8601(MakeUtc(10000, 1, 1)), "10000-01-01T00:00:00.0000000Z");
  std::string appended = "at ";
  AppendIso8601(appended, time);
  EXPECT_EQ(appended, "at 2026-12-23T06:11:31.1234567Z");
  for (const DateTime t :
       {time, MakeUtc(1, 1, 1), MakeUtc(9999, 12, 31, 23, 59, 59, Ticks{9999999}),
        MakeUtc(1969, 7, 20, 20, 17, 40)}) {
    EXPECT_EQ(ParseIso8601(FormatIso8601(t)), t) << FormatIso8601(t);
  }

  // A missing zone is read as UTC, and an offset is subtracted: 06:11 at +02:30 is 03:41, while
  // 23:00 at -01:00 rolls over into the next year. Short fractions are scaled up, so .5 is
  // 5,000,000 ticks.
  const std::vector<std::pair<const char*, DateTime>> accepted = {
      {"2026-12-23T06:11:31.5Z", MakeUtc(2026, 12, 23, 6, 11, 31, Ticks{5'000'000})},
      {"2026-12-23T06:11:31Z", MakeUtc(2026, 12, 23, 6, 11, 31)},
      {"2026-12-23T06:11:31", MakeUtc(2026, 12, 23, 6, 11, 31)},
      {"2026-12-23T06:11:31+00:00", MakeUtc(2026, 12, 23, 6, 11, 31)},
      {"2026-12-23T06:11:31.25+02:30", MakeUtc(2026, 12, 23, 3, 41, 31, Ticks{2'500'000})},
      {"2026-12-31T23:00:00-01:00", MakeUtc(2027, 1, 1)},
  };
  for (const auto& [text, expected] : accepted) EXPECT_EQ(ParseIso8601(text), expected) << text;

  // Each entry breaks one rule, among them a 29 February in a common year, a year 0, an eighth
  // fraction digit, an offset without a colon and fields of the wrong width. None may be repaired
  // into a date.
  for (const char* garbage :
       {"", "garbage", "2026-12-23", "2026-13-01T00:00:00Z", "2026-02-29T00:00:00Z",
        "0000-01-01T00:00:00Z", "2026-12-23T24:00:00Z", "2026-12-23T06:60:00Z",
        "2026-12-23T06:11:31.Z", "2026-12-23T06:11:31.12345678Z", "2026-12-23T06:11:31ZZ",
        "2026-12-23T06:11:31+0200", "2026-12-23T06:11:31+15:00", "2026-1-23T06:11:31Z",
        "2026-12-23 06:11:31Z", "+026-12-23T06:11:31Z"}) {
    EXPECT_EQ(ParseIso8601(garbage), std::nullopt) << garbage;
  }
}

TEST(FormatTest, CompositeFillsPlaceholders) {
  // Without a format, a time span uses the constant form and :g selects the general one. Doubled
  // braces print one brace, so {{{0}}} with 7 gives {7}. A width pads on the left, or on the right
  // when negative.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {FormatComposite("{0} fans, {1} days", {1234567.0, 3}), "1234567 fans, 3 days"},
      {FormatComposite("${0:N0} (${1:N1})", {1234567.891, 2.25}), "$1,234,568 ($2.3)"},
      {FormatComposite("{0:F1}|{0:F2}|{0:0.0}|{0:g}", {0.125}), "0.1|0.13|0.1|0.125"},
      {FormatComposite("{0:N0} {0:F1} {0:g}", {1500}), "1,500 1500.0 1500"},
      {FormatComposite("{0}", {0.1f}), "0.1"},
      {FormatComposite("{1} by {0}", {"Ana", std::string("Game")}), "Game by Ana"},
      {FormatComposite("{0}/{1}", {true, false}), "True/False"},
      {FormatComposite("{0} {0:c} {0:g}", {minutes{3}}), "00:03:00 00:03:00 0:03:00"},
      {FormatComposite("{{{0}}} }}{{", {7}), "{7} }{"},
      {FormatComposite("[{0,4}][{0,-4}]", {7}), "[   7][7   ]"},
      {FormatComposite("no placeholders", {}), "no placeholders"},
  };
  for (const auto& [actual, expected] : cases) EXPECT_EQ(actual, expected);
  // Into a text that already holds something, as a countdown label is rewritten.
  std::string label = "Marketing in Progress... 0:00:10 and more";
  // The old label is longer than the new text, so any part not cleared would show up at the end.
  FormatCompositeInto(label, "Marketing in Progress... {0:g}", {seconds{9}});
  EXPECT_EQ(label, "Marketing in Progress... 0:00:09");
  LogCapture log;
  FormatCompositeInto(label, "{0", {1});
  EXPECT_EQ(label, "{0");  // a bad pattern is shown as written
  EXPECT_EQ(log.Warnings(), 1);
}

TEST(FormatTest, CompositeWarnsAndFallsBack) {
  // Covers an index with no matching argument, unbalanced braces, and an index or width that is
  // not usable. One bad placeholder rejects the whole pattern: "{1} of {0}" comes back untouched
  // although {0} could be filled.
  for (const char* pattern :
       {"{1} of {0}", "{0", "{0}}", "} {0}", "{}", "{x}", "{-1}", "{0,x}", "{0,5000}"}) {
    // Created anew for each pattern so that the count of one warning applies to that pattern
    // alone.
    LogCapture log;
    EXPECT_EQ(FormatComposite(pattern, {5}), pattern);
    EXPECT_EQ(log.Warnings(), 1) << pattern;
    EXPECT_TRUE(log.Contains(pattern)) << pattern;
  }

  LogCapture log;
  // A format that does not suit its argument affects only that placeholder, which falls back to
  // the plain text of the value. X4 on a double, N0 on a string and F1 on a bool each warn; :g
  // suits the time span, so the total is 3.
  EXPECT_EQ(FormatComposite("{0:X4} {1:N0} {2:g} {3:F1}", {1.5, "name", seconds{1}, true}),
            "1.5 name 0:00:01 True");
  EXPECT_EQ(log.Warnings(), 3);
}

}  // namespace
}  // namespace engine
