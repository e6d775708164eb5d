#pragma once

#include "engine/asset.hpp"

namespace Project {

// Lets content files hold the project catalogue and the project shared values.
void RegisterProjectAssets(engine::AssetRegistry& registry);

}  // namespace Project

namespace Marketing {
void RegisterMarketingAssets(engine::AssetRegistry& registry);
}  // namespace Marketing
