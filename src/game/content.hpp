#pragma once

// The game's designer content: every asset type a content file may hold, and the loading of the
// content folder into one registry that outlives the scenes.

#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <string>

#include "engine/asset.hpp"
#include "engine/prefab.hpp"

namespace game {

void RegisterAssetTypes(engine::AssetRegistry& registry);

// Every component type prefabs may name, registered once.
const engine::ComponentTypes& GameComponentTypes();

// Registers the types, reads every content file of `folder`, resolves the references and binds
// the prefabs to the component types and the style sheet. A bad file throws
// engine::ContentError naming the file, the asset and the field.
void LoadContent(engine::AssetRegistry& registry,
                 const std::filesystem::path& folder = engine::DefaultContentDir());

}  // namespace game

namespace game {

// The designer's values for the components a scene builds, by "Object/Component" name; the
// composition reads each component's fields from here when it makes it.
class SceneSettings : public engine::Asset {
 public:
  static constexpr std::string_view kTypeName = "SceneSettings";
  template <class Table>
  static void Describe(Table& t) {
    t.Field("components", &SceneSettings::components);
  }

  std::map<std::string, nlohmann::json> components;

  // The entry `key`, or null.
  const nlohmann::json* Find(const std::string& key) const {
    auto it = components.find(key);
    return it != components.end() ? &it->second : nullptr;
  }

  // Fills `component` from the entry `key`; a missing entry leaves the code defaults.
  template <class T>
  void Apply(T& component, const std::string& key, const engine::AssetRegistry& registry) const {
    if (auto it = components.find(key); it != components.end()) {
      engine::ReadFields(component, it->second, registry, name() + " " + key);
    }
  }
};

}  // namespace game
