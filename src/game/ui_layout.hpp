#pragma once

#include <nlohmann/json.hpp>
#include <string_view>

#include "engine/asset.hpp"
#include "engine/object.hpp"
#include "game/content.hpp"

namespace game {

// Gives a widget tree its designer layout. `widgets` maps paths of object names below `root`
// ("Top Panel/Weekdays", "*" standing for any one name) to the values of that widget's parts,
// each read through the part's field table:
//   "rect" (RectTransform), "text", "image", "slider", "input_field", "canvas", and
//   "horizontal_layout" / "vertical_layout" (a layout group, added when the object has none).
// Every object a path matches gets the values. A path that matches nothing, or a part the object
// lacks, is logged and skipped; a bad value throws engine::ContentError naming `context`.
void ApplyUiLayout(engine::SceneObject& root, const nlohmann::json& widgets,
                   const engine::AssetRegistry& registry, std::string_view context);

// The layout entry `key` of a scene's settings, applied below `root`; a missing entry is logged.
void ApplyLayout(const SceneSettings& settings, const std::string& key, engine::SceneObject& root,
                 const engine::AssetRegistry& registry);

}  // namespace game
