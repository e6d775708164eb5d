#include "worlds/world_data.hpp"

namespace World {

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
}

}  // namespace World
