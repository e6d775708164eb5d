#pragma once

#include "engine/asset.hpp"
#include "engine/prefab.hpp"

// Lets content files hold the economy's assets: currency kinds, currencies and their trackers,
// curves, idle attributes and their lists, keyframed curves, XP systems and colour ramps, and
// the game-speed settings. The channels and shared values these refer to are the core's types,
// which the registry must know as well.
void RegisterEconomyAssets(engine::AssetRegistry& registry);

// Lets prefabs hold the economy's panels: the currency balance and the reward alert.
void RegisterEconomyComponents(engine::ComponentTypes& types);
