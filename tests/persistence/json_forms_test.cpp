/*
 * Feeds the same values to JsonWriter, which appends text to a string as it is called, and to a
 * Json tree, then compares the two texts whole. Keys reach both sides in the same order, since the
 * writer emits them as they come and the comparison is byte for byte.
 */
#include "persistence/json_forms.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace {

using User::Json;
using User::JsonWriter;

std::string Dumped(const Json& j) {
  // Indent -1 gives the compact form, and false leaves non-ASCII text unescaped. The replace
  // handler turns invalid UTF-8 such as "bad\xff" into U+FFFD, where the default handler would
  // throw.
  return j.dump(-1, ' ', false, Json::error_handler_t::replace);
}

// The streamed text of saves must be what nlohmann's compact dump of the same values gives, so
// that files written before and after read and compare the same.
TEST(JsonWriterTest, WritesWhatTheLibraryDumpWouldWrite) {
  std::vector<std::string> texts = {"",
                                    "plain",
                                    "say \"hi\" \\ back/slash",
                                    "Caf\u00e9 \u2211 \U0001F600",
                                    "bad\xff",
                                    "cut \xe2\x88",
                                    "\x7f del",
                                    std::string("nul\0inside", 10)};
  // Covers each control character, NUL included. Texts must stay distinct because they serve as
  // keys: a repeat would be written twice but stored once in the tree.
  for (int c = 0; c < 0x20; ++c) texts.push_back("<" + std::string(1, static_cast<char>(c)) + ">");
  std::vector<double> numbers = {0.0,
                                 -0.0,
                                 1.0,
                                 0.1,
                                 -2.5,
                                 1e21,
                                 1e-7,
                                 123456789012345678.0,
                                 std::numeric_limits<double>::max(),
                                 std::numeric_limits<double>::denorm_min(),
                                 std::numeric_limits<double>::quiet_NaN(),
                                 -std::numeric_limits<double>::infinity()};
  // The fixed seed gives the same numbers on each run, so a failure can be repeated.
  std::mt19937_64 random(7);
  for (int i = 0; i < 2000; ++i) {
    const std::uint64_t bits = random();
    double value = 0;
    // Raw bits reach extreme exponents and NaNs, which the library dumps as null, like infinities.
    std::memcpy(&value, &bits, sizeof value);
    numbers.push_back(value);
    // Short decimals from 0 to 99.999: a remainder of 12345 gives 12.345.
    numbers.push_back(static_cast<double>(random() % 100000) / 1000.0);
  }

  std::string text;
  JsonWriter w(text);
  Json expected = Json::object();
  w.BeginObject();
  for (const std::string& item : texts) {
    w.Key(item);
    w.String(item);
    expected[item] = item;
  }
  w.Key("numbers");
  w.BeginArray();
  Json list = Json::array();
  for (const double number : numbers) {
    w.Number(number);
    list.push_back(number);
  }
  w.EndArray();
  expected["numbers"] = list;
  w.Key("others");
  w.BeginArray();
  w.Null();
  w.Bool(true);
  // The lowest 64-bit value has no positive counterpart, so negating it to print its digits would
  // overflow.
  w.Integer(std::numeric_limits<std::int64_t>::min());
  w.BeginObject();
  w.EndObject();
  w.BeginArray();
  w.EndArray();
  w.EndArray();
  expected["others"] = {nullptr, true, std::numeric_limits<std::int64_t>::min(), Json::object(),
                        Json::array()};
  w.EndObject();
  EXPECT_EQ(text, Dumped(expected));
}

}  // namespace
