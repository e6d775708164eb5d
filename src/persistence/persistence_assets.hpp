#pragma once

#include "engine/asset.hpp"

namespace User::Data {

// Lets content files hold the data set containers and the data manager.
void RegisterPersistenceAssets(engine::AssetRegistry& registry);

}  // namespace User::Data
