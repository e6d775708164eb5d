// The saved form of every data set, byte for byte. A fixture fills every container and record kind
// with values that exercise the written forms (escapes, non-ASCII text and surrogate pairs, whole,
// tiny, huge and NaN numbers, dates with fractions, absent parts), saves it through the loader
// and compares with the files in golden/: the scrambled save file as the game writes it, its plain
// JSON, and the set's cloud record. Existing saves stay readable only while these stay the same.
//
// After a deliberate change of the format, STUDIO_UPDATE_GOLDEN=1 rewrites the files.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "engine/clock.hpp"
#include "engine/log.hpp"
#include "persistence/encryptor_decryptor.hpp"
#include "persistence/loader.hpp"
#include "persistence/user_data.hpp"
#include "support/fixtures.hpp"

namespace {

namespace fs = std::filesystem;
using namespace User::Data;
using User::DataDictionary;
using User::DataSimple;

const fs::path kGoldenDir = STUDIO_GOLDEN_DIR;

std::string ReadBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteBytes(const fs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

engine::DateTime At(int year, unsigned month, unsigned day, int hour, int minute, int second,
                    std::int64_t ticks) {
  return engine::MakeUtc(year, month, day, hour, minute, second, engine::Ticks(ticks));
}

// Texts that need every kind of care: quotes and backslashes, control characters, accented
// letters, a character outside the basic plane (a surrogate pair when scrambled) and a byte that
// is not UTF-8 at all (written as U+FFFD).
const std::string kQuoted = "say \"hi\" \\ back/slash";
const std::string kControl = std::string("tab\tnew\nline\x01\x1f end");
const std::string kWide = "Caf\u00e9 \u2211 \u65e5\u672c \U0001F600";
const std::string kBroken =
    "bad\xff"
    "byte";

template <class K, class V>
void Fill(DataDictionary<K, V>& table, std::string name, bool cloud,
          std::initializer_list<std::pair<const K, V>> entries) {
  table = DataDictionary<K, V>(std::move(name));
  table.save_to_cloud = cloud;
  table.SetValue(std::map<K, V>(entries));
}

void FillBase(UserDataTemplate& set, const std::string& key, int version) {
  set.key = key;
  set.Time_last_saved.SetValue(At(2026, 3, 14, 9, 26, 53, 1234567));
  set.Time_last_saved.save_to_cloud = true;
  set.Save_Version.SetValue(version);
  set.Save_Version.save_to_cloud = true;
}

DateTimeData Date(int date, int month, int year, int hour, int minutes) {
  return DateTimeData(date, month, year, hour, minutes);
}

UserDataPersistent GoldenPersistent() {
  UserDataPersistent set;
  Fill(set.bools, "bools", true, {{"music_on", true}, {"sound_on", false}, {kQuoted, true}});
  Fill(set.achievement_status, "achievement status", false, {{"first_hit", true}});
  Fill(set.tutorial_states, "tutorial_states", true, {});
  Fill(set.world_unlock_status, "world_unlock_status", true,
       {{"world_1", true}, {"world_2", false}});
  Fill(set.doubles, "doubles", true,
       {{"premium_gems", 1234.0},
        {"premium_gems_lifetime", 0.1},
        {"huge", 1e21},
        {"tiny", 1e-7},
        {"negative", -2.5},
        {"negative_zero", -0.0},
        {"max", std::numeric_limits<double>::max()},
        {"denormal", std::numeric_limits<double>::denorm_min()},
        {"not_a_number", std::numeric_limits<double>::quiet_NaN()},
        {"sixteen_digits", 1234567890123456.0},
        {"seventeen_digits", 12345678901234567.0}});
  Fill(set.achievement_goal_progress, "achievement_goal_progress", false, {{"goal", 0.3333}});
  Fill(set.dates, "dates", true,
       {{"last_played", At(2026, 3, 13, 23, 59, 59, 9999999)}, {"first_played", User::MinDate()}});
  Fill(set.floats, "floats", true,
       {{"time_played", 0.1f},
        {"whole", 2.0f},
        {"third", 1.0f / 3.0f},
        {"float_max", std::numeric_limits<float>::max()},
        {"float_tiny", 1e-5f},
        {"float_big_whole", 16777216.0f}});
  Fill(set.ints, "ints", true,
       {{"tutorial_state", 7},
        {"office_data", 0},
        {"lowest", std::numeric_limits<std::int32_t>::min()},
        {"highest", std::numeric_limits<std::int32_t>::max()}});
  Fill(set.towers_unlocked, "towers_unlocked", false, {{"tower_a", -1}});
  Fill(set.strings, "strings", true,
       {{"curr_user_data_world", "world_2"},
        {"quoted", kQuoted},
        {"control", kControl},
        {"wide " + kWide, kWide},
        {"broken", kBroken},
        {"empty", ""}});
  set.List_sessions.save_to_cloud = true;
  set.List_sessions.SetValue({{At(2026, 3, 12, 0, 0, 0, 0), {1.0f, 1.0f}},
                              {At(2026, 3, 13, 0, 0, 0, 0), {}},
                              {At(2026, 3, 14, 0, 0, 0, 5), {0.5f, 1.0f, 0.25f}}});
  Fill(set.boosts, "boosts", false, {{"double_coins", At(2026, 4, 1, 12, 0, 0, 500)}});
  FillBase(set, "data_persistent", 41);
  return set;
}

UserDataWorld GoldenWorld() {
  UserDataWorld set;
  Fill(set.bools, "bools", true, {{"intro_seen", true}});
  Fill(set.achievement_status, "achievement_status", true, {{"a", false}});
  Fill(set.player_ability_active, "player_ability_active", false, {{"rush", true}});
  Fill(set.player_ability_unlocked, "player_ability_unlocked", true, {});
  Fill(set.doubles, "doubles", true,
       {{"coins", 4000.5}, {"coins_default", 500.0}, {"gems", 0.0}, {"edits", 3e-3}});
  Fill(set.doubles_prestige, "doubles_prestige", true, {{"tier", 2.0}});
  Fill(set.achievement_goal_progress, "achievement_goal_progress", false, {});
  Fill(set.dates, "dates", true, {{"last_played", At(2025, 12, 31, 23, 0, 0, 10)}});
  Fill(set.floats, "floats", true, {{"speed", 1.5f}, {"odd", 0.7f}});
  Fill(set.ints, "ints", true, {{"coins_multiple", 3}, {"gems_multiple", -4}});
  Fill(set.ints_prestige, "ints_prestige", true, {{"furthest_wave_reached", 12}});
  Fill(set.tower_idle_attributes, "tower_idle_attributes", false, {{"t", 1}});
  Fill(set.towers_unlocked, "towers_unlocked", true, {});
  Fill(set.towers_inaccessible, "towers_inaccessible", false, {{"x", 0}});
  // A table the file left out: written as null until the defaults fill it.
  const auto absent = JSONLoader().LoadDataFromString<UserDataWorld>(
      R"({"analytics":{"save_to_cloud":true,"Value":null}})", false);
  set.analytics = absent->analytics;
  Fill(set.idle_attributes, "idle_attributes", true, {{"desk_level", 5}, {"desk_tier", 1}});
  Fill(set.strings, "strings", true, {{"studio_name", kWide}, {"motto", kControl}});
  Fill(set.strings_prestige, "strings_prestige", false, {{"note", kQuoted}});
  Fill(set.tower_additional_attributes, "tower_additional_attributes", true, {});

  set.Saved_game_objects.save_to_cloud = true;
  set.Saved_game_objects.SetValue({{"desks",
                                    {SavedSceneObject("desk_1", {1.5f, 0.0f, -2.25f}),
                                     SavedSceneObject(kQuoted, {0.1f, 100.0f, 1e-3f})}},
                                   {"plants", {}}});
  set.Idle_income_rates.save_to_cloud = true;
  set.Idle_income_rates.SetValue({1.0, 1.25, 0.1, 1e-9});

  set.npcs = DataDictionary<std::string, NPC::NPCSaveData>("npcs");
  set.npcs.save_to_cloud = true;
  set.npcs.Set(
      "npc_0",
      {"Ada " + kWide, "junior", {1.5f, 0, -2}, 0.1f, 2, 3.75f, 4, 1500.5f, 1, 0.8f, 2, "model_a"});
  set.npcs.Set("npc_1", {kQuoted, "senior", {}, 0, 0, 0, 0, 0, 0, 0, 0, ""});

  set.world_positions.save_to_cloud = true;  // file only all the same
  set.world_positions.Set("camera", {0.5f, 12.0f, -7.125f});

  set.time = DataDictionary<std::string, DateTimeData>("time");
  set.time.save_to_cloud = true;
  set.time.Set("TimeManager", Date(9, 5, 2, 14, 40));
  set.time.Set("empty", DateTimeData{});

  Project::ProjectSaveData current;
  current.settings = Project::ProjectSettingsSaveData{"Tale " + kWide, "t", "c", "g", "q"};
  current.project_contributions = {{"art", 3}, {"code", 12}};
  current.project_blockers = {{"bug", 2}};
  current.reviews.list = {{4.5f, "Fine", std::nullopt}, {2.0f, kControl, "icon_b"}};
  current.reviews.average_review_score = 3.25f;
  current.sales = Project::ProjectSalesData{
      {{Date(8, 3, 1, 9, 0), 12, 120.5f}, {Date(9, 3, 1, 9, 0), 0, 0}}, 4, 2};
  current.in_editing_stage = true;
  current.completion_percentage = 0.7f;
  current.start_date_time = Date(1, 3, 1, 9, 0);
  current.finish_date_time = Date(28, 12, 3, 23, 50);
  Project::ProjectSaveData bare;  // no settings, no sales
  Project::ProjectSaveData partial;
  partial.settings = Project::ProjectSettingsSaveData{};  // every part absent
  partial.sales = Project::ProjectSalesData{};            // sales over
  partial.completed = true;
  set.projects = DataDictionary<std::string, std::vector<Project::ProjectSaveData>>("projects");
  set.projects.save_to_cloud = true;
  set.projects.SetValue(
      {{"current_project", {current}}, {"current_sales_project", {partial, bare}}, {"none", {}}});

  set.projects_past.save_to_cloud = true;  // file only all the same
  set.projects_past.SetValue({{"Old " + kQuoted, "type_a", "category_b", "genre_c", "high", 3.7f,
                               12345.6f, Date(1, 1, 1, 9, 0), Date(5, 2, 1, 17, 30)},
                              {}});

  set.marketing_purchases =
      DataDictionary<std::string, std::vector<Marketing::MarketingPurchase>>("marketing");
  set.marketing_purchases.save_to_cloud = true;
  set.marketing_purchases.SetValue(
      {{"current", {{"radio", Date(3, 4, 2, 10, 10), 2.5f, 0.5f}, {"tv", {}, 0, 0}}}});

  set.category_save_data =
      DataDictionary<std::string, Project::ProjectCategorySaveData>("category_save_data");
  set.category_save_data.save_to_cloud = true;
  set.category_save_data.SetValue({{"action", {true}}, {"puzzle", {false}}});

  FillBase(set, "world_1", 7);
  return set;
}

UserDataServerSide GoldenServerSide() {
  UserDataServerSide set;
  set.data_download_required.SetValue(true);
  set.data_download_required.save_to_cloud = true;
  Fill(set.bools, "bools", true, {{"admin_user", true}});
  Fill(set.doubles, "doubles", false,
       {{"boost_gems_to_grant", 25.0}, {"world_2_prestige_gems_to_grant", 10.5}});
  FillBase(set, "data_server_side", 0);
  return set;
}

// The set's cloud record as the data manager sends it.
template <class Set>
std::string CloudRecord(Set set) {
  CloudSaveTable table;
  set.SaveCloudSaveData(table);
  nlohmann::ordered_json record = nlohmann::ordered_json::object();
  for (const auto& [entry, value] : table) record[entry] = value;
  return record.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

class GoldenSaveTest : public ::testing::Test {
 protected:
  GoldenSaveTest() : clock_(testing_support::FixedNow()) {}

  static bool Updating() { return std::getenv("STUDIO_UPDATE_GOLDEN") != nullptr; }

  // Compares `bytes` with the golden file, or rewrites the file when updating.
  static void ExpectGolden(const std::string& name, const std::string& bytes) {
    const fs::path path = kGoldenDir / name;
    if (Updating()) {
      WriteBytes(path, bytes);
      return;
    }
    ASSERT_TRUE(fs::exists(path)) << path;
    EXPECT_TRUE(ReadBytes(path) == bytes) << name << " differs from what the game writes now";
  }

  // Saves the set through the loader and checks the file, its plain text and its cloud record;
  // then reads the file back as a start does (names from the template) and saves again: the
  // second file is the first, byte for byte.
  template <class Set>
  void Check(const Set& set, const std::string& file_key) {
    SCOPED_TRACE(file_key);
    Loader loader(dir_.path(), "velk", file_key, clock_);
    ASSERT_TRUE(loader.Save(set, false));
    const std::string file = "velk_" + file_key + ".json";
    const std::string scrambled = ReadBytes(dir_.path() / file);
    const std::string plain = SimpleXOREncryption::EncryptorDecryptor::EncryptDecrypt(scrambled);
    ExpectGolden(file, scrambled);
    ExpectGolden("velk_" + file_key + ".plain.json", plain);
    ExpectGolden("velk_" + file_key + ".cloud.json", CloudRecord(set));
    EXPECT_TRUE(nlohmann::json::accept(plain));

    std::optional<Set> back = Loader(dir_.path(), "velk", file_key, clock_).Get<Set>();
    ASSERT_TRUE(back);
    back->LoadDefaults(set);  // names are not read back: they come from the template
    Loader again(dir_.path() / "again", "velk", file_key, clock_);
    fs::create_directories(dir_.path() / "again");
    ASSERT_TRUE(again.Save(*back, false));
    EXPECT_TRUE(SimpleXOREncryption::EncryptorDecryptor::EncryptDecrypt(
                    ReadBytes(dir_.path() / "again" / file)) == AsReadBack(plain))
        << "written, read and written again, the file changed";
    EXPECT_EQ(CloudRecord(*back), AsReadBack(CloudRecord(set)));
  }

  // What reading changes on purpose: a double beyond 1e300 comes back as 1e300, and a NaN
  // (written as null) is refused, so its entry reads as 0. Everything else comes back as written.
  static std::string AsReadBack(std::string text) {
    const std::pair<std::string, std::string> changes[] = {
        {"1.7976931348623157e+308", "1e+300"},
        {"not_a_number\":null", "not_a_number\":0.0"},
        {"not_a_number\\\":null", "not_a_number\\\":0.0"}};
    for (const auto& [from, to] : changes) {
      for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at))
        text.replace(at, from.size(), to);
    }
    return text;
  }

  testing_support::TempDir dir_;
  engine::FixedClock clock_;
  engine::LogCapture log_;
};

TEST_F(GoldenSaveTest, EveryDataSetKeepsItsExactSavedForm) {
  Check(GoldenPersistent(), "data_persistent");
  Check(GoldenWorld(), "world_1");
  Check(GoldenServerSide(), "data_server_side");
}

}  // namespace
