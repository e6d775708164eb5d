/*
 * Checks the save-data sets in memory, without the manager or save files. Most tests build a small
 * set, save it into a cloud table or write such a table by hand, load the table into another set
 * and compare values and versions. Table keys join the set's key and the container's name, as in
 * world_1_doubles, so a set needs its key and named containers before it is saved or loaded. The
 * last tests cover loaded callbacks, filling an older file from defaults, and resetting a world.
 */
#include "persistence/user_data.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/asset.hpp"
#include "engine/log.hpp"
#include "support/fixtures.hpp"

namespace {

using namespace User::Data;
using User::JsonIn;

// The version is the one the set holds now, so a save of World(50, 4) writes 5.
UserDataWorld World(double coins, int version) {
  UserDataWorld world;
  world.key = "world_1";
  world.doubles = DoubleTable("doubles");
  world.world_positions =
      User::DataDictionary<std::string, Utilities::Vector3Simple>("world_positions");
  for (auto* table : {&world.doubles}) table->save_to_cloud = true;
  world.Save_Version.save_to_cloud = true;
  world.Time_last_saved.save_to_cloud = true;
  world.world_positions.save_to_cloud = true;  // never reaches the cloud all the same
  world.doubles.Set("coins", coins);
  world.world_positions.Set("desk", {1, 2, 3});
  world.Save_Version.SetValue(version);
  return world;
}

TEST(CloudTableTest, SavingListsFlaggedContainersInOrderAndRaisesTheVersion) {
  UserDataWorld world = World(50, 4);
  world.ints = IntTable("ints");
  world.ints.Set("coins_multiple", 2);  // not flagged
  // This and the two containers below are flagged but empty. They still get an entry in the table.
  world.time = User::DataDictionary<std::string, DateTimeData>("time");
  world.time.save_to_cloud = true;
  world.npcs = User::DataDictionary<std::string, NPC::NPCSaveData>("npcs");
  world.npcs.save_to_cloud = true;
  world.marketing_purchases =
      User::DataDictionary<std::string, std::vector<Marketing::MarketingPurchase>>("marketing");
  world.marketing_purchases.save_to_cloud = true;
  world.Time_last_saved.SetValue(testing_support::FixedNow());

  CloudSaveTable table;
  world.SaveCloudSaveData(table);
  std::vector<std::string> keys;
  for (const auto& [key, value] : table) keys.push_back(key);
  // The order is the set's own: marketing comes before npcs although it was filled in later here,
  // and the version comes last.
  EXPECT_EQ(keys, (std::vector<std::string>{"world_1_doubles", "world_1_time", "world_1_marketing",
                                            "world_1_npcs", "world_1_Time Last Saved",
                                            "world_1_Save Version"}));
  EXPECT_EQ(table["world_1_doubles"], R"({"coins":50.0})");
  // Values are JSON text, so a time keeps its quotes inside the string while the version is a bare
  // number.
  EXPECT_EQ(table["world_1_Time Last Saved"], R"("2026-03-14T09:26:53.0000000Z")");
  EXPECT_EQ(table["world_1_Save Version"], "5");
  EXPECT_EQ(world.Save_Version.Value(), 5);

  world.SaveCloudSaveData(table);
  EXPECT_EQ(world.Save_Version.Value(), 6) << "two saves raise the version by two";
}

TEST(CloudTableTest, TheCloudCopyWinsOnlyWithAHigherVersionOrWhenForced) {
  UserDataWorld cloud = World(900, 9);
  cloud.world_positions.Set("desk", {7, 7, 7});
  CloudSaveTable table;
  cloud.SaveCloudSaveData(table);  // version 10
  // Put in by hand, because saving leaves positions out. It shows that loading ignores them as
  // well.
  table["world_1_world_positions"] = R"({"desk":{"x":7.0,"y":7.0,"z":7.0}})";

  UserDataWorld newer = World(10, 3);
  EXPECT_TRUE(newer.LoadCloudSaveData(&table, false));
  EXPECT_EQ(newer.doubles.Get("coins", 0), 900);
  EXPECT_EQ(newer.world_positions.Get("desk", {}), (Utilities::Vector3Simple{1, 2, 3}))
      << "positions stay as the local file had them";

  // Version 12 is above the table's 10, so the local coins stay, but the set goes on from 10 and
  // its next save writes 11.
  UserDataWorld ahead = World(10, 12);
  EXPECT_FALSE(ahead.LoadCloudSaveData(&table, false));
  EXPECT_EQ(ahead.doubles.Get("coins", 0), 10);
  EXPECT_EQ(ahead.Save_Version.Value(), 10) << "a refusal still takes the cloud's number";
  CloudSaveTable next;
  ahead.SaveCloudSaveData(next);
  EXPECT_EQ(next["world_1_Save Version"], "11");

  // The same versions as in the refused case; the force flag alone makes the difference.
  UserDataWorld forced = World(10, 12);
  EXPECT_TRUE(forced.LoadCloudSaveData(&table, true));
  EXPECT_EQ(forced.doubles.Get("coins", 0), 900);

  // A container with its cloud flag off is neither written nor changed.
  UserDataWorld local_only = World(10, 0);
  local_only.doubles.save_to_cloud = false;
  // The record as a whole is accepted, since 10 is above 0, even though the doubles are passed
  // over.
  EXPECT_TRUE(local_only.LoadCloudSaveData(&table, false));
  EXPECT_EQ(local_only.doubles.Get("coins", 0), 10);
  CloudSaveTable written;
  local_only.SaveCloudSaveData(written);
  EXPECT_EQ(written.find("world_1_doubles"), written.end());
}

// A hostile record: its numbers are brought into range when read, and its version at the top of
// the range stays there when saved instead of turning negative.
TEST(CloudTableTest, AHostileRecordsNumbersNeverGoBackOutOfRange) {
  const CloudSaveTable table{{"world_1_Save Version", "1e300"},
                             {"world_1_doubles", R"({"coins":-1e308,"gems":null})"}};
  UserDataWorld world = World(10, 3);
  EXPECT_TRUE(world.LoadCloudSaveData(&table, false));
  // The largest 32-bit signed number. Adding one for the next save would overflow, so the version
  // stays there.
  EXPECT_EQ(world.Save_Version.Value(), 2147483647);
  // Doubles are held to a limit of 1e300 in size, so -1e308 becomes -1e300.
  EXPECT_EQ(world.doubles.Get("coins", 0), -1e300);
  // The fallback of -1 shows that the key was loaded with the value 0 and is not just missing.
  EXPECT_EQ(world.doubles.Get("gems", -1), 0) << "null is no number";
  CloudSaveTable next;
  world.SaveCloudSaveData(next);
  EXPECT_EQ(next["world_1_Save Version"], "2147483647");
}

TEST(CloudTableTest, ABadEntryKeepsItsContainerAndTheRestStillLoads) {
  UserDataWorld world = World(10, 0);
  world.floats = FloatTable("floats");
  world.floats.save_to_cloud = true;
  engine::LogCapture log;
  CloudSaveTable table{{"world_1_Save Version", "3"},
                       {"world_1_doubles", R"({"coins":"lots"})"},
                       {"world_1_floats", R"({"speed":0.5})"}};
  // One unreadable entry does not make the load fail: the coins keep their 10, and the speed after
  // them is still taken.
  EXPECT_TRUE(world.LoadCloudSaveData(&table, false));
  EXPECT_EQ(world.doubles.Get("coins", 0), 10);
  EXPECT_EQ(world.floats.Get("speed", 0), 0.5f);
  EXPECT_TRUE(log.Contains("JsonConvert.Deserialize Exception Caught: "));
}

TEST(CloudTableTest, TheServerSideSetForcesItselfAndClearsTheFlagWhenSaved) {
  UserDataServerSide local;
  local.key = "data_server_side";
  local.Save_Version.save_to_cloud = true;
  local.Save_Version.SetValue(20);
  local.data_download_required.save_to_cloud = true;
  local.doubles = DoubleTable("doubles");
  local.doubles.save_to_cloud = true;

  // Version 2 is far below the local 20, so it is the download flag in the record that lets the
  // gems in.
  CloudSaveTable table{{"data_server_side_Data Download Required", "true"},
                       {"data_server_side_Save Version", "2"},
                       {"data_server_side_doubles", R"({"boost_gems_to_grant":25.0})"}};
  EXPECT_TRUE(local.LoadCloudSaveData(&table, false));
  EXPECT_TRUE(local.data_download_required.Value());
  EXPECT_EQ(local.doubles.Get("boost_gems_to_grant", 0), 25);

  CloudSaveTable written;
  local.SaveCloudSaveData(written);
  EXPECT_FALSE(local.data_download_required.Value());
  // The flag is cleared before the entry is written, so the saved record does not force itself in
  // again.
  EXPECT_EQ(written["data_server_side_Data Download Required"], "false");

  table["data_server_side_Data Download Required"] = "false";
  table["data_server_side_doubles"] = R"({"boost_gems_to_grant":99.0})";
  // The caller asks for force, but the record says false, and its version 2 is not higher either,
  // so the 99 gems are refused.
  EXPECT_FALSE(local.LoadCloudSaveData(&table, true)) << "its own entry replaces the caller's flag";
}

TEST(UserDataSetTest, LoadedCallbacksRunAtLoadAndAgainAfterEveryReload) {
  UserDataWorld world;
  int calls = 0;
  // Not loaded yet: the call returns false and the callback is kept for OnLoaded.
  EXPECT_FALSE(world.IsLoaded({nullptr, "count"}, [&] { ++calls; }));
  world.OnLoaded();
  EXPECT_EQ(calls, 1);
  UserDataWorld reloaded;
  // A reload makes a new set object, so the waiters have to be handed over before its OnLoaded.
  reloaded.KeepWaitersOf(world);
  reloaded.OnLoaded();
  EXPECT_EQ(calls, 2);
  // On a loaded set the callback runs at once and the call returns true, which takes the count
  // from 2 to 12.
  EXPECT_TRUE(reloaded.IsLoaded({nullptr, "now"}, [&] { calls += 10; }));
  EXPECT_EQ(calls, 12);
  // Reset drops the waiters, so the next OnLoaded leaves the count at 12.
  reloaded.Reset();
  reloaded.OnLoaded();
  EXPECT_EQ(calls, 12);
}

TEST(UserDataSetTest, ReadingAnOlderFileKeepsValuesAndGainsNewDefaults) {
  UserDataPersistent designer;
  designer.key = "data_persistent";
  engine::AssetRegistry registry;
  // In the designer's list item_1 is the key and item_2 its default value.
  engine::ReadFields(designer.strings,
                     JsonIn::parse(R"({"_name":"strings","_default_keys_list":[)"
                                   R"({"item_1":"curr_user_data_world","item_2":"world_1"}]})"),
                     registry, "test");
  // An older file: it has no world choice and no set key, and it holds one field the set does not
  // know.
  const JsonIn file = JsonIn::parse(
      R"({"strings":{"Value":{"studio_name":"Mine"}},"Save_Version":{"Value":4},"unknown":1})");
  UserDataPersistent loaded;
  User::FromJsonValue(file, loaded);
  // Runs after the file has been read and fills in what is missing, so the studio name survives
  // while the set key, the world choice and the container names come from the defaults.
  loaded.LoadDefaults(designer);
  loaded.CheckData();
  EXPECT_EQ(loaded.key, "data_persistent");
  EXPECT_EQ(loaded.strings.Get("studio_name", ""), "Mine");
  EXPECT_EQ(loaded.strings.Get("curr_user_data_world", ""), "world_1");
  EXPECT_EQ(loaded.Save_Version.Value(), 4);
  EXPECT_EQ(loaded.List_sessions.name(), "List Sessions");

  // The base check repairs a negative version and a missing save time.
  loaded.Save_Version.SetValue(-3);
  // Must come before CheckData, which uses the creation time for the missing save time.
  loaded.SetCreationTime(testing_support::FixedNow());
  loaded.CheckData();
  EXPECT_EQ(loaded.Save_Version.Value(), 0);
  EXPECT_EQ(loaded.Time_last_saved.Value(), testing_support::FixedNow());
}

TEST(UserDataSetTest, WorldSetDefaultsSpareTheFileOnlyContainers) {
  UserDataWorld world = World(10, 0);
  world.projects_past.SetValue(
      {Project::ProjectSaveDataSimple{"Old", "", "", "", "", 3, 100, {}, {}}});
  world.Idle_income_rates.SetValue({2.0});
  world.SetDefaults();
  // The income rates go back to four ones, not to an empty list, while the positions and past
  // projects below are left alone.
  EXPECT_EQ(world.Idle_income_rates.Value(), (std::vector<double>{1, 1, 1, 1}));
  EXPECT_EQ(world.world_positions.Value().size(), 1u);
  EXPECT_EQ(world.projects_past.Value().size(), 1u);
  EXPECT_TRUE(world.doubles.Value().empty());
  EXPECT_EQ(world.Save_Version.Value(), 0);
}

}  // namespace
