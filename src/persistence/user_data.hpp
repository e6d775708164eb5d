#pragma once

// The saved data sets: the persistent set (what survives prestige and world changes), one world
// set per game world and the server-side set (values the backend operator may change). Each is
// one save file and one cloud record. Components read and write their containers directly and
// wait for a set with IsLoaded.
//
// Saved form of a set (its Describe, which also reads the designer's template from content): its
// containers under their field names, in declaration order, then "key", "Time_last_saved" and
// "Save_Version".

#include <cstdint>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "calendar/date_time_data.hpp"
#include "engine/callbacks.hpp"
#include "engine/clock.hpp"
#include "marketing/marketing_purchase.hpp"
#include "persistence/data_containers.hpp"
#include "persistence/saved_scene_object.hpp"
#include "projects/project_category_save_data.hpp"
#include "projects/project_save_data.hpp"
#include "staff/npc_save_data.hpp"

namespace User::Data {

// A set's cloud form: data key + "_" + container name → the JSON text of the container's value,
// in the set's order.
using CloudSaveTable = nlohmann::ordered_map<std::string, std::string>;

using BoolTable = DataDictionary<std::string, bool>;
using DoubleTable = DataDictionary<std::string, double>;
using DateTable = DataDictionary<std::string, engine::DateTime>;
using FloatTable = DataDictionary<std::string, float>;
using IntTable = DataDictionary<std::string, std::int32_t>;
using StringTable = DataDictionary<std::string, std::string>;

class UserDataTemplate {
 public:
  explicit UserDataTemplate(engine::DateTime created = MinDate());
  virtual ~UserDataTemplate() = default;
  UserDataTemplate(const UserDataTemplate&) = default;
  UserDataTemplate& operator=(const UserDataTemplate&) = default;
  UserDataTemplate(UserDataTemplate&&) = default;
  UserDataTemplate& operator=(UserDataTemplate&&) = default;

  std::string key;  // names the cloud record and prefixes its entries; a world's file key
  DataSimple<engine::DateTime> Time_last_saved;
  DataSimple<std::int32_t> Save_Version;

  virtual void Reset();  // not loaded, nobody waiting
  virtual void Setup() {}
  virtual void OnLoaded();  // runs every waiting callback; they stay registered
  virtual void SetDefaults();
  virtual void CheckData();
  virtual void TestData() {}
  // Takes the cloud copy when its save version is higher than the local one, or when forced;
  // returns whether it did. A refusal still copies the cloud's version number.
  virtual bool LoadCloudSaveData(const CloudSaveTable* cloud_save_data, bool force_cloud_download);
  // Adds the base entries to the table and raises the save version by one.
  virtual void SaveCloudSaveData(CloudSaveTable& save_data);
  virtual std::string ToString() const = 0;

  // Runs the action now when the set is loaded (and returns true); otherwise keeps it for
  // OnLoaded, which also runs it again after every world switch.
  bool IsLoaded(engine::CallbackId id, std::function<void()> action_on_loaded);
  // Forgets a waiting action (its owner is going away).
  void StopWaiting(const engine::CallbackId& id) { _on_loaded.Remove(id); }
  bool is_loaded() const { return _is_loaded; }
  void UpdateTimeLastSaved(engine::DateTime now);
  void LoadDefaults(const UserDataTemplate& from);

  // The default of Time_last_saved is the time the set was made.
  void SetCreationTime(engine::DateTime created);
  // Callers waiting on `other` wait on this set instead (it is about to take other's place).
  void KeepWaitersOf(const UserDataTemplate& other) { _on_loaded = other._on_loaded; }

 protected:
  // The generic cloud rules for one container.
  template <class C>
  void SaveCloud(const C& container, CloudSaveTable& table) const;
  template <class C>
  void LoadCloud(C& container, const CloudSaveTable* table) const;

  template <class Table>
  static void DescribeBase(Table& t) {
    t.Field("key", &UserDataTemplate::key);
    t.Field("Time_last_saved", &UserDataTemplate::Time_last_saved);
    t.Field("Save_Version", &UserDataTemplate::Save_Version);
  }

 private:
  bool _is_loaded = false;
  engine::CallbackList<> _on_loaded;
};

class UserDataPersistent : public UserDataTemplate {
 public:
  using UserDataTemplate::UserDataTemplate;

  BoolTable bools, achievement_status, tutorial_states, world_unlock_status;
  DoubleTable doubles, achievement_goal_progress;
  DateTable dates;
  FloatTable floats;
  IntTable ints, towers_unlocked;
  StringTable strings;
  DataDictionary<engine::DateTime, std::vector<float>> List_sessions{"List Sessions"};
  DateTable boosts;

  void Setup() override;
  void SetDefaults() override;
  void CheckData() override;
  bool LoadCloudSaveData(const CloudSaveTable* cloud_save_data, bool force_cloud_download) override;
  void SaveCloudSaveData(CloudSaveTable& save_data) override;
  std::string ToString() const override { return "UserDataPersistent"; }
  void LoadDefaults(const UserDataPersistent& from);

  // Every container, in the written order.
  template <class F>
  static void ForEachContainer(F&& f) {
    using S = UserDataPersistent;
    f("bools", &S::bools), f("achievement_status", &S::achievement_status);
    f("tutorial_states", &S::tutorial_states), f("world_unlock_status", &S::world_unlock_status);
    f("doubles", &S::doubles), f("achievement_goal_progress", &S::achievement_goal_progress);
    f("dates", &S::dates), f("floats", &S::floats), f("ints", &S::ints);
    f("towers_unlocked", &S::towers_unlocked), f("strings", &S::strings);
    f("List_sessions", &S::List_sessions), f("boosts", &S::boosts);
  }
  template <class Table>
  static void Describe(Table& t) {
    ForEachContainer([&t](std::string_view name, auto member) { t.Field(name, member); });
    DescribeBase(t);
  }
};

class UserDataWorld : public UserDataTemplate {
 public:
  explicit UserDataWorld(engine::DateTime created = MinDate()) : UserDataTemplate(created) {}

  BoolTable bools, achievement_status, player_ability_active, player_ability_unlocked;
  DoubleTable doubles, doubles_prestige, achievement_goal_progress;
  DateTable dates;
  FloatTable floats;
  IntTable ints, ints_prestige, tower_idle_attributes, towers_unlocked, towers_inaccessible,
      analytics, idle_attributes;
  StringTable strings, strings_prestige, tower_additional_attributes;
  DataDictionary<std::string, std::vector<SavedSceneObject>> Saved_game_objects{"Saved Objects"};
  DataSimple<std::vector<double>> Idle_income_rates{"Idle Income Rates", {1.0, 1.0, 1.0, 1.0}};
  DataDictionary<std::string, NPC::NPCSaveData> npcs;
  DataDictionary<std::string, Utilities::Vector3Simple> world_positions{"world_positions"};
  DataDictionary<std::string, DateTimeData> time;
  DataDictionary<std::string, std::vector<Project::ProjectSaveData>> projects;
  DataSimple<std::vector<Project::ProjectSaveDataSimple>> projects_past{"Project Save Data Simple",
                                                                        {}};
  DataDictionary<std::string, std::vector<Marketing::MarketingPurchase>> marketing_purchases;
  DataDictionary<std::string, Project::ProjectCategorySaveData> category_save_data;

  void Setup() override;
  void SetDefaults() override;
  void CheckData() override;
  bool LoadCloudSaveData(const CloudSaveTable* cloud_save_data, bool force_cloud_download) override;
  void SaveCloudSaveData(CloudSaveTable& save_data) override;
  std::string ToString() const override { return "UserDataWorld"; }
  void LoadDefaults(const UserDataWorld& from);

  // Kept in the file only: never reset by SetDefaults, never checked, ported or sent to the cloud.
  static bool FileOnly(std::string_view field) {
    return field == "world_positions" || field == "projects_past";
  }

  template <class F>
  static void ForEachContainer(F&& f) {
    using S = UserDataWorld;
    f("bools", &S::bools), f("achievement_status", &S::achievement_status);
    f("player_ability_active", &S::player_ability_active);
    f("player_ability_unlocked", &S::player_ability_unlocked);
    f("doubles", &S::doubles), f("doubles_prestige", &S::doubles_prestige);
    f("achievement_goal_progress", &S::achievement_goal_progress);
    f("dates", &S::dates), f("floats", &S::floats);
    f("ints", &S::ints), f("ints_prestige", &S::ints_prestige);
    f("tower_idle_attributes", &S::tower_idle_attributes);
    f("towers_unlocked", &S::towers_unlocked), f("towers_inaccessible", &S::towers_inaccessible);
    f("analytics", &S::analytics), f("idle_attributes", &S::idle_attributes);
    f("strings", &S::strings), f("strings_prestige", &S::strings_prestige);
    f("tower_additional_attributes", &S::tower_additional_attributes);
    f("Saved_game_objects", &S::Saved_game_objects), f("Idle_income_rates", &S::Idle_income_rates);
    f("npcs", &S::npcs), f("world_positions", &S::world_positions), f("time", &S::time);
    f("projects", &S::projects), f("projects_past", &S::projects_past);
    f("marketing_purchases", &S::marketing_purchases);
    f("category_save_data", &S::category_save_data);
  }
  // The containers of the cloud record, in its order.
  template <class F>
  static void ForEachCloudContainer(F&& f) {
    using S = UserDataWorld;
    ForEachContainer([&f](std::string_view name, auto member) {
      if (name == "npcs") return;  // the cloud record has it after the marketing purchases
      if (!FileOnly(name)) f(name, member);
      if (name == "marketing_purchases") f("npcs", &S::npcs);
    });
  }
  template <class Table>
  static void Describe(Table& t) {
    ForEachContainer([&t](std::string_view name, auto member) { t.Field(name, member); });
    DescribeBase(t);
  }
};

class UserDataServerSide : public UserDataTemplate {
 public:
  using UserDataTemplate::UserDataTemplate;

  DataSimple<bool> data_download_required{"Data Download Required", false};
  BoolTable bools;
  DoubleTable doubles;

  void Setup() override;
  void SetDefaults() override;
  void CheckData() override;
  // Forced when the table's own "Data Download Required" entry says so.
  bool LoadCloudSaveData(const CloudSaveTable* cloud_save_data, bool force_cloud_download) override;
  void SaveCloudSaveData(CloudSaveTable& save_data) override;  // download flag back to false
  std::string ToString() const override { return "UserDataServerSide"; }
  void LoadDefaults(const UserDataServerSide& from);

  template <class F>
  static void ForEachContainer(F&& f) {
    using S = UserDataServerSide;
    f("data_download_required", &S::data_download_required);
    f("bools", &S::bools), f("doubles", &S::doubles);
  }
  template <class Table>
  static void Describe(Table& t) {
    ForEachContainer([&t](std::string_view name, auto member) { t.Field(name, member); });
    DescribeBase(t);
  }
};

template <class C>
void UserDataTemplate::SaveCloud(const C& container, CloudSaveTable& table) const {
  if (!container.save_to_cloud) return;
  try {
    table[key + "_" + container.name()] = ToJsonText(container.Value());
  } catch (const std::exception& e) {
    engine::Log("JsonConvert.Serialize Exception Caught: " + CutForLog(e.what()));
  }
}

template <class C>
void UserDataTemplate::LoadCloud(C& container, const CloudSaveTable* table) const {
  if (table == nullptr || !container.save_to_cloud) return;
  const auto entry = table->find(key + "_" + container.name());
  if (entry == table->end()) return;
  try {
    typename C::ValueType value{};
    FromJsonValue(ParseSaved(entry->second), value);
    container.SetValue(std::move(value));
  } catch (const std::exception& e) {
    engine::Log("JsonConvert.Deserialize Exception Caught: " + CutForLog(e.what()));
  }
}

}  // namespace User::Data
