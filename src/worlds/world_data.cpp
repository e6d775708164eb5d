/*
 * Answers questions about a world from the assets it points to. Names, rules and starting amounts
 * are read through the scene and gameplay data on each call, so nothing is cached here. A missing
 * link gives an empty string, a null pointer or 0, and the rule texts go through the same
 * null-tolerant accessors.
 */
#include "worlds/world_data.hpp"

namespace World {

// Without gameplay data the separator stays, as in "World 1 - ".
std::string WorldData::title() const {
  return display_name + " - " +
         (gameplay_data == nullptr ? std::string() : gameplay_data->display_name);
}

std::string WorldData::map_name() const {
  return scene_data == nullptr ? std::string() : scene_data->display_name;
}

std::string WorldData::description() const {
  return gameplay_data == nullptr ? std::string() : gameplay_data->description;
}

WorldConditions* WorldData::world_conditions() const {
  return gameplay_data == nullptr ? nullptr : gameplay_data->world_conditions;
}

WorldScores* WorldData::world_scores() const {
  return gameplay_data == nullptr ? nullptr : gameplay_data->world_scores;
}

std::string WorldData::conditions() const {
  const WorldConditions* list = world_conditions();
  return list == nullptr ? std::string() : list->GetString();
}

std::string WorldData::scores() const {
  const WorldScores* list = world_scores();
  return list == nullptr ? std::string() : list->GetString();
}

// Linear search in list order: null entries are skipped, the first of two worlds with the same key
// wins, and an unknown key gives null.
WorldData* Worlds::GetWorld(const std::string& key) const {
  for (WorldData* world : list)
    if (world != nullptr && world->key == key) return world;
  return nullptr;
}

double WorldContainer::starting_gold() const {
  return world == nullptr || world->gameplay_data == nullptr ? 0.0
                                                             : world->gameplay_data->starting_gold;
}

double WorldContainer::starting_edits() const {
  return world == nullptr || world->gameplay_data == nullptr ? 0.0
                                                             : world->gameplay_data->starting_edits;
}

void RegisterWorldAssets(engine::AssetRegistry& registry) {
  registry.RegisterType<WorldSceneData>();
  registry.RegisterType<WorldGameplayData>();
  registry.RegisterType<WorldData>();
  registry.RegisterType<WorldContainer>();
  registry.RegisterType<Worlds>();
  RegisterWorldRuleAssets(registry);
}

}  // namespace World
