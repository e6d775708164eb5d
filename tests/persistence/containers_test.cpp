/*
 * Checks how saved values and tables are read from JSON, repaired from the designer's defaults and
 * written back. A container read from a file has its value and cloud flag but no name;
 * PortDefaultValues then brings in the name and defaults from a template, and CheckData puts back
 * what is missing. The later tests pin the written form exactly, since existing saves depend on
 * it, and feed in wrong kinds and numbers out of range. Reading must either throw or leave a value
 * within its type's limits.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "calendar/date_time_data.hpp"
#include "engine/asset.hpp"
#include "engine/log.hpp"
#include "persistence/data_containers.hpp"
#include "projects/project_save_data.hpp"
#include "staff/npc_save_data.hpp"
#include "support/fixtures.hpp"

namespace {

using User::DataDictionary;
using User::DataSimple;
using User::Json;
using User::JsonIn;
using Pair = Utilities::TypeTypePair<std::string, int>;

// A table whose designer defaults come from `defaults`, as a template copy would give them.
DataDictionary<std::string, int> Template(std::vector<Pair> defaults, std::string name = "ints") {
  // The defaults go in through the field reader, as they do for content, and Setup then turns the
  // list into the keyed defaults. Without Setup the list would be there but no key could be looked
  // up.
  DataDictionary<std::string, int> made(std::move(name));
  JsonIn list = JsonIn::array();
  for (const Pair& pair : defaults)
    list.push_back({{"item_1", pair.item_1}, {"item_2", pair.item_2}});
  engine::AssetRegistry registry;
  engine::ReadFields(made, JsonIn{{"_default_keys_list", list}}, registry, "test");
  made.Setup();
  return made;
}

// The text form used for the exact comparisons below.
template <class T>
std::string Written(const T& value) {
  return User::ToJsonText(value);
}

TEST(DataDictionaryTest, GetNeverCreatesAndPortingFillsOnlyMissingKeys) {
  DataDictionary<std::string, double> empty("doubles");
  // Get returns the fallback and leaves the table empty. If it inserted the key, merely asking for
  // a balance would change what gets saved.
  EXPECT_EQ(empty.Get("coins", 0), 0);
  EXPECT_TRUE(empty.Value().empty());

  // A table read from an older file: {"a": 5}; the designer now lists a = 1 and b = 2.
  DataDictionary<std::string, int> loaded;
  User::FromJsonValue(JsonIn::parse(R"({"save_to_cloud":true,"Value":{"a":5,"x":9},"name":"old"})"),
                      loaded);
  engine::LogCapture log;
  loaded.PortDefaultValues(Template({{"a", 1}, {"b", 2}}));
  loaded.CheckData();
  // a keeps the saved 5 over the default 1, b is missing and gets 2, and x stays although the
  // designer does not list it. The "checking 2" in the log counts the defaults, not the three
  // entries.
  EXPECT_EQ(loaded.Value(), (std::map<std::string, int>{{"a", 5}, {"b", 2}, {"x", 9}}));
  EXPECT_EQ(loaded.name(), "ints");
  EXPECT_TRUE(log.Contains("[ints] checking 2"));
  EXPECT_TRUE(log.Contains("b - missing! \n"));
  EXPECT_FALSE(log.Contains("a - missing!"));
}

TEST(DataDictionaryTest, DefaultsKeepTheLastOfARepeatedKeyAndSetDefaultLogsBothCounts) {
  // The key a is listed twice, and the later 3 replaces the 1.
  auto table = Template({{"a", 1}, {"b", 2}, {"a", 3}});
  EXPECT_EQ(table.GetDefaultKey("a", 0), 3);
  EXPECT_EQ(table.GetDefaultKey("zzz", -1), -1);

  table.SetValue({{"p", 1}, {"q", 2}, {"r", 3}});
  engine::LogCapture log;
  table.SetDefault(false);
  ASSERT_EQ(log.lines().size(), 2u);
  EXPECT_EQ(log.lines()[0].text, "[ints] Setting Defaults 3");
  EXPECT_EQ(log.lines()[1].text, "[ints] Setting Defaults 2");
  // p, q and r are gone: SetDefault replaces the whole table and does not merge into it.
  EXPECT_EQ(table.Value(), (std::map<std::string, int>{{"a", 3}, {"b", 2}}));
}

TEST(DataDictionaryTest, AMissingTableIsRebuiltFromTheDefaults) {
  DataDictionary<std::string, int> loaded;
  User::FromJsonValue(JsonIn::parse(R"({"save_to_cloud":false,"Value":null,"name":"ints"})"),
                      loaded);
  // A null table is a state of its own, different from an empty one, and is written back as null.
  // The name comes out empty because reading skips it.
  EXPECT_TRUE(decltype(loaded)::IsNull(loaded));
  EXPECT_EQ(Written(loaded), R"({"save_to_cloud":false,"Value":null,"name":""})");
  loaded.PortDefaultValues(Template({{"a", 1}}));
  loaded.CheckData();
  EXPECT_FALSE(decltype(loaded)::IsNull(loaded));
  EXPECT_EQ(loaded.Get("a", 0), 1);
}

TEST(DataSimpleTest, CheckDataRestoresOnlyTheCheckedValue) {
  DataSimple<int> version("Save Version", 3);
  version.SetValue(0);
  // The argument is the value that counts as missing. 0 matches it, so the default 3 returns; the
  // 7 set below does not match and is kept.
  version.CheckData(0);
  EXPECT_EQ(version.Value(), 3);
  version.SetValue(7);
  version.CheckData(0);
  EXPECT_EQ(version.Value(), 7);

  // Lists compare by identity: a present list is kept, one the file left out is restored.
  DataSimple<std::vector<double>> rates("Idle Income Rates", {1.0, 1.0});
  User::FromJsonValue(JsonIn::parse(R"({"Value":[]})"), rates);
  // The saved list is empty and so is the argument, yet the default is not restored. A player's
  // empty list must not be mistaken for one that was never saved.
  rates.CheckData({});
  EXPECT_TRUE(rates.Value().empty());
  User::FromJsonValue(JsonIn::parse(R"({"Value":null})"), rates);
  rates.CheckData({});
  EXPECT_EQ(rates.Value(), (std::vector<double>{1.0, 1.0}));
}

// The name belongs to the code and not to the save, so a name in the file is ignored and stays
// empty until PortDefaultValues supplies it.
TEST(ContainerFormTest, RoundTripRestoresValueAndFlagButNotTheName) {
  DataSimple<bool> flag("Data Download Required", false);
  flag.save_to_cloud = true;
  flag.SetValue(true);
  EXPECT_EQ(Written(flag),
            R"({"save_to_cloud":true,"Value":true,"name":"Data Download Required"})");

  DataSimple<bool> fresh;
  // Members in another order read the same.
  User::FromJsonValue(JsonIn::parse(R"({"name":"ignored","Value":true,"save_to_cloud":true})"),
                      fresh);
  EXPECT_TRUE(fresh.Value());
  EXPECT_TRUE(fresh.save_to_cloud);
  EXPECT_EQ(fresh.name(), "");
  fresh.PortDefaultValues(flag);
  EXPECT_EQ(fresh.name(), "Data Download Required");
}

TEST(ContainerFormTest, NumbersDatesAndKeysUseTheirRoundTripForms) {
  DataDictionary<std::string, double> doubles("doubles");
  doubles.Set("whole", 1000);
  doubles.Set("tenth", 0.1);
  doubles.Set("big", 1e21);
  // Whole doubles keep a ".0" so that they still read as fractions, and the keys come out in
  // sorted order, not in the order they were set.
  EXPECT_EQ(Written(doubles.Value()), R"({"big":1e+21,"tenth":0.1,"whole":1000.0})");

  DataDictionary<std::string, float> floats("floats");
  floats.Set("a", 0.1f);
  floats.Set("b", 2.0f);
  floats.Set("c", 1.0f / 3.0f);
  // Floats are written with the fewest digits that give the same float back: 0.1f is 0.1, not the
  // longer number it becomes when widened to double.
  EXPECT_EQ(Written(floats.Value()), R"({"a":0.1,"b":2.0,"c":0.33333334})");

  // A tick is 100 nanoseconds, so 1234567 of them add .1234567 seconds. The seven digits in the
  // text hold it all, and the date read back is equal to the tick.
  const engine::DateTime when = testing_support::FixedNow() + engine::Ticks(1234567);
  DataDictionary<engine::DateTime, std::vector<float>> sessions("List Sessions");
  sessions.Set(when, {1.0f, 1.0f});
  const std::string text = Written(sessions.Value());
  EXPECT_EQ(text, R"({"2026-03-14T09:26:53.1234567Z":[1.0,1.0]})");

  DataDictionary<engine::DateTime, std::vector<float>> back;
  User::FromJsonValue(JsonIn{{"Value", JsonIn::parse(text)}}, back);
  EXPECT_EQ(back.Value(), sessions.Value());
  EXPECT_EQ(Written(DataSimple<engine::DateTime>("Time Last Saved", {}).Value()),
            R"("0001-01-01T00:00:00.0000000Z")");
}

TEST(ContainerFormTest, WrongKindsAreErrors) {
  // In the last entry the table is fine and only the flag has the wrong kind: a number is not
  // taken for a bool.
  const char* bad[] = {
      R"({"Value":{"a":"five"}})",  // text where a number belongs
      R"({"Value":[1,2]})",         // a list where a table belongs
      R"({"Value":{"a":1},"save_to_cloud":1})",
  };
  for (const char* text : bad) {
    // A new table for each text, so nothing left by one failed read can affect the next.
    DataDictionary<std::string, int> table;
    EXPECT_THROW(User::FromJsonValue(JsonIn::parse(text), table), JsonIn::exception) << text;
  }
  // Date keys are text in JSON, so a key that is no date has to be refused as it is parsed.
  DataDictionary<engine::DateTime, int> dates;
  EXPECT_THROW(User::FromJsonValue(JsonIn::parse(R"({"Value":{"yesterday":1}})"), dates),
               JsonIn::exception);
}

// A hostile record's numbers: whole numbers are clamped to their type, doubles to 1e300, floats to
// their range; null and infinities leave the value as it was. Nothing overflows on the way.
TEST(ContainerFormTest, OutOfRangeNumbersAreClampedOrRefused) {
  constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
  constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
  // The rows cover one step past each end, the largest unsigned and smallest signed 64-bit
  // numbers, and doubles far outside. -3.9 becomes -3 because the fraction is cut off towards
  // zero, not rounded.
  const std::pair<const char*, std::int32_t> whole[] = {
      {"1e300", kMax},          {"-1e300", kMin},         {"2147483648", kMax},
      {"-2147483649", kMin},    {"18446744073709551615", kMax},
      {"-9223372036854775808", kMin}, {"-3.9", -3},        {"2147483647", kMax},
  };
  for (const auto& [text, expected] : whole) {
    // Starts at 7, which no row expects, so an input that was silently skipped would show up.
    std::int32_t value = 7;
    User::FromJsonValue(JsonIn::parse(text), value);
    EXPECT_EQ(value, expected) << text;
  }
  // -1e308 is a valid double and is still brought in to -1e300. For null the starting 7 has to
  // survive.
  const std::pair<const char*, double> doubles[] = {
      {"-1e308", -1e300}, {"1e301", 1e300}, {"null", 7.0}, {"2.5", 2.5}};
  for (const auto& [text, expected] : doubles) {
    double value = 7;
    User::FromJsonValue(JsonIn::parse(text), value);
    EXPECT_EQ(value, expected) << text;
  }
  // 1e300 fits a double but not a float, so the limit has to be applied before the number is
  // narrowed.
  const std::pair<const char*, float> floats[] = {
      {"1e300", std::numeric_limits<float>::max()},
      {"-1e39", -std::numeric_limits<float>::max()},
      {"null", 7.0f}};
  for (const auto& [text, expected] : floats) {
    float value = 7;
    User::FromJsonValue(JsonIn::parse(text), value);
    EXPECT_EQ(value, expected) << text;
  }

  // A date at the end of every count goes on counting without overflowing, and a month out of
  // range is put back into it.
  DateTimeData date;
  User::FromJsonValue(JsonIn::parse(R"({"_day":7,"_date":28,"_year":2147483647,"_hour":23,)"
                                    R"("_minutes":1e300,"_month":-5,"_season":9,)"
                                    R"("_total_number_days":2147483647,)"
                                    R"("_total_number_weeks":2147483647})"),
                      date);
  // Each field is brought to the nearest end of its own range: 1e300 minutes to 59, month -5 to 0
  // and season 9 to 4.
  EXPECT_EQ(date._minutes, 59);
  EXPECT_EQ(date._month, 0);
  EXPECT_EQ(date._season, 4);
  // With 23:59 on date 28 already set, month 12 makes the next minute carry through to the year.
  // The counts that already stand at the largest int must stay there and not wrap to a negative
  // number.
  date._month = 12;
  date.AdvanceMinutes(1);  // a new day, month and year
  EXPECT_EQ(date._year, kMax);
  EXPECT_EQ(date._total_number_days, kMax);
  EXPECT_EQ(date._total_number_weeks, kMax);
}

TEST(RecordFormTest, RecordsWriteTheirMembersInOrderAndReadBack) {
  Project::ProjectSaveData project;
  project.settings = Project::ProjectSettingsSaveData{"Tale", "t", "c", "g", "q"};
  project.project_contributions = {{"art", 3}};
  project.reviews.list.push_back({4.5f, "Fine", std::nullopt});
  project.reviews.average_review_score = 4.5f;
  project.sales = Project::ProjectSalesData{{{DateTimeData(8, 3, 1, 9, 0), 12, 120}}, 4, 1};
  project.completion_percentage = 0.7f;
  project.start_date_time = DateTimeData(1, 3, 1, 9, 0);

  // Parsed into a type that keeps the members in the order they were written. One that sorts them
  // would put "completed" first and hide a change of order.
  const Json written = Json::parse(User::ToJsonText(project));
  std::vector<std::string> members;
  for (const auto& [name, value] : written.items()) members.push_back(name);
  EXPECT_EQ(members, (std::vector<std::string>{"settings", "project_contributions",
                                               "project_blockers", "reviews", "sales", "completed",
                                               "in_editing_stage", "completion_percentage",
                                               "start_date_time", "finish_date_time"}));
  // The float 0.7f must be written as 0.7; widened to double first, it would read 0.699999988 and
  // so on.
  EXPECT_EQ(written["completion_percentage"].dump(), "0.7");
  EXPECT_EQ(written["sales"]["sales_active"], true);
  // A review without an icon key still writes the member, as null, and does not leave it out.
  EXPECT_EQ(written["reviews"]["list"][0]["reviewer_icon_key"], nullptr);
  // The date is written twice over: the stored fields with an underscore, then the same values and
  // the worked-out ones without. Day 29 is in week 5 because four full weeks take 28 days.
  EXPECT_EQ(written["start_date_time"].dump(),
            R"({"_day":1,"_date":1,"_year":1,"_hour":9,"_minutes":0,"_season":1,"_month":3,)"
            R"("_total_number_days":29,"_total_number_weeks":5,"day":1,"date":1,"year":1,)"
            R"("season":1,"month":3,"total_number_days":29,"total_number_weeks":5,)"
            R"("current_week_in_month":1,"current_week_in_year":5})");

  Project::ProjectSaveData back;
  // Reads the text that was just written, with its extra members such as current_week_in_year, and
  // these must not disturb the result.
  User::FromJsonValue(JsonIn::parse(written.dump()), back);
  EXPECT_EQ(back, project);

  NPC::NPCSaveData npc{"Ada", "junior", {1.5f, 0, -2}, 0.1f, 2, 3, 4, 100, 1, 1, 2, "model_a"};
  NPC::NPCSaveData npc_back;
  User::FromJsonValue(JsonIn::parse(User::ToJsonText(npc)), npc_back);
  EXPECT_EQ(npc_back, npc);
  // A position is written as an object with named axes, and its whole numbers keep the ".0" that
  // other floats have.
  EXPECT_EQ(User::ToJsonText(npc.position), R"({"x":1.5,"y":0.0,"z":-2.0})");
}

}  // namespace
