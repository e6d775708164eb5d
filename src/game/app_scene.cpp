#include "game/app_scene.hpp"

#include "core/component_listener.hpp"
#include "game/content.hpp"

namespace game {

AppScene BuildAppScene(engine::Host& host, const engine::AssetRegistry& assets,
                       services::CloudBackend* backend, const std::string& device_id) {
  const auto& settings = assets.Get<SceneSettings>("OfficeSceneSettings");
  AppScene scene;
  scene.data_manager = &assets.Get<User::Data::UserDataManager>("UserDataManager");

  // Inactive while it is put together, so that every component wakes with its values set.
  engine::SceneObject& app = host.CreateObject("App");
  app.SetActive(false);
  scene.backend = &app.AddComponent<BackendManager>();
  settings.Apply(*scene.backend, "App/BackendManager", assets);
  if (backend != nullptr) scene.backend->Connect(*backend, device_id);
  scene.app = &app.AddComponent<AppManager>();
  settings.Apply(*scene.app, "App/AppManager", assets);
  scene.app->_backend_manager = scene.backend;
  scene.pause_game = &app.AddComponent<PauseGameManager>();
  settings.Apply(*scene.pause_game, "App/PauseGameManager", assets);

  engine::SceneObject& calendar_object = host.CreateObject("TimeManager");
  calendar_object.SetActive(false);
  TimeManager& calendar = calendar_object.AddComponent<TimeManager>();
  settings.Apply(calendar, "TimeManager/TimeManager", assets);
  scene.calendar = &calendar;

  // Which component hears which channel.
  AppManager& app_manager = *scene.app;
  BackendManager& backend_manager = *scene.backend;
  auto& listen = app.AddComponent<ComponentListener>();
  if (backend_manager._send_loaded_user_data != nullptr) {
    listen.Add(*backend_manager._send_loaded_user_data,
               [&app_manager](const engine::Box& data) { app_manager.ReceiveCloudSaveData(data); });
  }
  if (backend_manager._send_loaded_user_server_side_data != nullptr) {
    listen.Add(
        *backend_manager._send_loaded_user_server_side_data,
        [&app_manager](const engine::Box& data) { app_manager.ReceiveServerSideData(data); });
  }
  if (backend_manager._force_download_cloud_save_data != nullptr) {
    listen.Add(*backend_manager._force_download_cloud_save_data,
               [&app_manager] { app_manager.LoadCloudSaveDataAndForceOverwrite(); });
  }
  if (scene.data_manager->_send_cloud_save_data != nullptr) {
    listen.Add(
        *scene.data_manager->_send_cloud_save_data,
        [&backend_manager](const engine::Box& record) { backend_manager.UpdateUserData(record); });
  }
  if (scene.pause_game->_pause_game_event != nullptr) {
    listen.Add(*scene.pause_game->_pause_game_event,
               [&calendar](bool paused) { calendar.Pause(paused); });
  }
  if (app_manager._save_notification != nullptr) {
    listen.Add(*app_manager._save_notification, [&calendar] { calendar.Save(); });
  }

  calendar_object.SetActive(true);
  app.SetActive(true);
  return scene;
}

}  // namespace game
