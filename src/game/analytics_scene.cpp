/*
 * Puts the analytics components on one object that stays inactive until they are wired together,
 * so none wakes half set up. The service manager takes over the local sink, the analytics manager
 * gets pointers to that service manager and to a listener, and the application's save notification
 * is routed to the analytics manager's Save.
 */
#include "game/analytics_scene.hpp"

#include <cstdint>
#include <memory>

#include "core/component_listener.hpp"
#include "game/content.hpp"

namespace game {
namespace {

// The designer's values of the local sink.
struct SinkSettings {
  // 1 << 20 is 1,048,576 bytes, or 1 MiB.
  std::uint64_t max_file_bytes = 1 << 20;  // the file moves aside past this size
  template <class Table>
  static void Describe(Table& t) {
    t.Field("max_file_bytes", &SinkSettings::max_file_bytes);
  }
};

}  // namespace

AnalyticsScene BuildAnalyticsScene(engine::Host& host, const engine::AssetRegistry& assets,
                                   const AppScene& app, const std::filesystem::path& data_folder) {
  using namespace Utilities::Analytics;
  AnalyticsScene scene;
  const auto* settings = assets.Find<SceneSettings>("AnalyticsSceneSettings");
  // Without the settings asset no object is created and the returned pointers are all null.
  if (settings == nullptr) return scene;

  // Inactive while it is put together, so that every component wakes with its values set.
  engine::SceneObject& object = host.CreateObject("Analytics");
  object.SetActive(false);
  SinkSettings sink_settings;
  settings->Apply(sink_settings, "Analytics/LocalAnalyticsSink", assets);
  auto sink = std::make_unique<services::LocalAnalyticsSink>(data_folder, host.clock(),
                                                             sink_settings.max_file_bytes);
  // Taken before the move below, which leaves `sink` empty.
  scene.sink = sink.get();
  scene.service = &object.AddComponent<AnalyticsServiceManager>();
  scene.service->SetService(std::move(sink));
  scene.social = &object.AddComponent<SocialManager>();
  scene.manager = &object.AddComponent<AnalyticsManager>();
  settings->Apply(*scene.manager, "Analytics/AnalyticsManager", assets);
  scene.manager->_service = scene.service;
  scene.manager->_listener = &object.AddComponent<ComponentListener>();

  // Refers to the component, not to the local `scene`, so the listener's capture stays valid after
  // this function returns.
  AnalyticsManager& manager = *scene.manager;
  if (app.app != nullptr && app.app->_save_notification != nullptr)
    scene.manager->_listener->Add(*app.app->_save_notification, [&manager] { manager.Save(); });
  object.SetActive(true);
  return scene;
}

}  // namespace game
