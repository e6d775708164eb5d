#pragma once

// A world: one playthrough with its own data set, scenes and starting amounts. The world in play
// sits in a container asset that every component needing the current world reads.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/scene_loader.hpp"
#include "engine/asset.hpp"
#include "persistence/user_data_containers.hpp"
#include "worlds/world_rules.hpp"

namespace World {

// An optional whole number: the value counts only while active.
struct OptionalTypePair {
  bool is_active = false;
  std::int32_t value = 0;

  template <class Table>
  static void Describe(Table& t) {
    t.Field("is_active", &OptionalTypePair::is_active);
    t.Field("value", &OptionalTypePair::value);
  }
};

class WorldSceneData : public engine::Asset {
 public:
  static constexpr std::string_view kTypeName = "WorldSceneData";
  std::string display_name;
  std::string description;
  SceneGroup* scene_group = nullptr;

  template <class Table>
  static void Describe(Table& t) {
    t.Field("display_name", &WorldSceneData::display_name);
    t.Field("description", &WorldSceneData::description);
    t.Field("scene_group", &WorldSceneData::scene_group);
  }
};

// A world's rules and starting amounts.
class WorldGameplayData : public engine::Asset {
 public:
  static constexpr std::string_view kTypeName = "WorldGameplayData";
  std::string display_name;
  std::string description;
  OptionalTypePair max_prestiges;
  WorldConditions* world_conditions = nullptr;
  WorldScores* world_scores = nullptr;
  std::vector<WorldReward*> world_completion_rewards;  // paid in order when the world is over
  double starting_gold = 0;   // coins of a fresh world and after prestige
  double starting_edits = 0;  // gems and edits of a fresh world

  template <class Table>
  static void Describe(Table& t) {
    t.Field("display_name", &WorldGameplayData::display_name);
    t.Field("description", &WorldGameplayData::description);
    t.Field("max_prestiges", &WorldGameplayData::max_prestiges);
    t.Field("world_conditions", &WorldGameplayData::world_conditions);
    t.Field("world_scores", &WorldGameplayData::world_scores);
    t.Field("world_completion_rewards", &WorldGameplayData::world_completion_rewards);
    t.Field("starting_gold", &WorldGameplayData::starting_gold);
    t.Field("starting_edits", &WorldGameplayData::starting_edits);
  }
};

class WorldData : public engine::Asset {
 public:
  static constexpr std::string_view kTypeName = "WorldData";
  std::string key;
  std::string analytics_key;
  std::string display_name;
  bool restartable = false;
  std::string icon;
  bool unlocked = false;  // set at run time from the persistent unlock record
  User::Data::UserDataWorldContainer* world_save_data = nullptr;
  WorldSceneData* scene_data = nullptr;
  WorldGameplayData* gameplay_data = nullptr;

  template <class Table>
  static void Describe(Table& t) {
    t.Field("key", &WorldData::key);
    t.Field("analytics_key", &WorldData::analytics_key);
    t.Field("display_name", &WorldData::display_name);
    t.Field("restartable", &WorldData::restartable);
    t.Field("icon", &WorldData::icon);
    t.Field("world_save_data", &WorldData::world_save_data);
    t.Field("scene_data", &WorldData::scene_data);
    t.Field("gameplay_data", &WorldData::gameplay_data);
  }

  std::string title() const;        // "World 1 - Indie Days"
  std::string map_name() const;     // the scene data's name, empty without
  std::string description() const;  // the gameplay description, empty without
  std::string conditions() const;   // "<b>Conditions</b>: (1) ..."
  std::string scores() const;       // "<b>Score</b>: (1) ..."
  WorldConditions* world_conditions() const;
  WorldScores* world_scores() const;
};

// Every world, in order; the first is the one played when the saved choice names none.
class Worlds : public engine::Asset {
 public:
  static constexpr std::string_view kTypeName = "Worlds";
  std::string title;
  std::vector<WorldData*> list;

  template <class Table>
  static void Describe(Table& t) {
    t.Field("title", &Worlds::title);
    t.Field("list", &Worlds::list);
  }

  WorldData* GetWorld(const std::string& key) const;
};

// Holds one world: the one in play, or the previous one.
class WorldContainer : public engine::Asset {
 public:
  static constexpr std::string_view kTypeName = "WorldContainer";
  WorldData* world = nullptr;

  template <class Table>
  static void Describe(Table& t) {
    t.Field("world", &WorldContainer::world);
  }

  double starting_gold() const;  // 0 without a world or gameplay data
  double starting_edits() const;
};

void RegisterWorldAssets(engine::AssetRegistry& registry);

}  // namespace World
