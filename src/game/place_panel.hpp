#pragma once

// Instantiates a panel's prefab on a canvas and finds its component, for the scenes that put
// panels on the office canvas. A missing canvas, prefab or component, or a prefab that does not
// build, is logged under `tag` and leaves the panel out.

#include <string>

#include "engine/asset.hpp"
#include "engine/log.hpp"
#include "engine/object.hpp"
#include "engine/prefab.hpp"

namespace game {

template <class T>
T* PlacePanel(const engine::AssetRegistry& assets, engine::SceneObject* canvas,
              const std::string& prefab_name, const std::string& tag) {
  const auto* prefab = assets.Find<engine::Prefab>(prefab_name);
  if (canvas == nullptr || prefab == nullptr) {
    engine::LogWarning("[" + tag + "] no \"" + prefab_name + "\" on the canvas");
    return nullptr;
  }
  try {
    T* found = prefab->Instantiate(*canvas).GetComponent<T>();
    if (found == nullptr)
      engine::LogWarning("[" + tag + "] \"" + prefab_name + "\" has no panel component");
    return found;
  } catch (const engine::ContentError& error) {
    engine::LogWarning("[" + tag + "] " + error.what());
    return nullptr;
  }
}

}  // namespace game
