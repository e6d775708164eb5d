#pragma once

// The analytics part of the scene: the manager that counts the designer's analytics events, the
// service manager with the local sink in the data folder, and the social network's stand-in.

#include <filesystem>

#include "analytics/analytics_manager.hpp"
#include "analytics/analytics_service.hpp"
#include "analytics/social_manager.hpp"
#include "engine/asset.hpp"
#include "engine/host.hpp"
#include "game/app_scene.hpp"

namespace game {

struct AnalyticsScene {
  Utilities::Analytics::AnalyticsManager* manager = nullptr;
  Utilities::Analytics::AnalyticsServiceManager* service = nullptr;
  Utilities::Analytics::SocialManager* social = nullptr;
  services::LocalAnalyticsSink* sink = nullptr;  // owned by `service`
};

// Builds the objects in the host's active scene; the sink writes into `data_folder`. The counts
// are saved on the application's save notification.
AnalyticsScene BuildAnalyticsScene(engine::Host& host, const engine::AssetRegistry& assets,
                                   const AppScene& app, const std::filesystem::path& data_folder);

}  // namespace game
