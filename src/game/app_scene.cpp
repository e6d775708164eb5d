#include "game/app_scene.hpp"

#include "core/component_listener.hpp"
#include "economy/reward_alert.hpp"
#include "engine/log.hpp"
#include "game/content.hpp"

namespace game {
namespace {

// A notice the scene shows, as the designer wrote it.
struct NoticeText {
  std::string title;
  std::string description;
  std::string btn_text;
  std::string icon;
  NotificationStyle style = NotificationStyle::Full;
  // While this flag is set (the loading screen is up) the notice waits for it to clear.
  Utilities::Generic::SharedBool* wait_while = nullptr;
  template <class Table>
  static void Describe(Table& t) {
    t.Field("wait_while", &NoticeText::wait_while);
    t.Field("title", &NoticeText::title);
    t.Field("description", &NoticeText::description);
    t.Field("btn_text", &NoticeText::btn_text);
    t.Field("icon", &NoticeText::icon);
    t.Field("style", &NoticeText::style);
  }
};

}  // namespace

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
  // The calendar waits while the game loads (a cloud login takes a moment), so that the date
  // it shows is the loaded one rather than ticks that loading would throw away.
  if (app_manager._app_loading != nullptr)
    listen.Add(*app_manager._app_loading, [&calendar] { calendar.Pause(true); });
  if (app_manager._app_loaded != nullptr)
    listen.Add(*app_manager._app_loaded, [&calendar] { calendar.Pause(false); });
  // The shared assets take their state from the data sets once everything has loaded (after the
  // first-launch check, which the session count feeds) and give it back on every save.
  AssetStateLoader& loader = app.AddComponent<AssetStateLoader>();
  settings.Apply(loader, "App/AssetStateLoader", assets);
  scene.asset_loader = &loader;
  if (app_manager._app_loaded != nullptr)
    listen.Add(*app_manager._app_loaded, [&loader] { loader.Load(); });
  if (app_manager._save_notification != nullptr)
    listen.Add(*app_manager._save_notification, [&loader] { loader.Save(); });

  // Each start greets the player with a notice.
  auto* alerts = assets.Find<GameEventData>("OnRewardAlert");
  if (app_manager._app_loaded != nullptr && alerts != nullptr) {
    NoticeText welcome;
    settings.Apply(welcome, "Notices/Welcome", assets);
    auto greet = [alerts, welcome] {
      RewardAlertInfo info;
      info.title = welcome.title;
      info.description = welcome.description;
      info.btn_text = welcome.btn_text;
      info.icon = welcome.icon;
      info.style = welcome.style;
      alerts->Raise("AppScene", engine::Box::Of(std::move(info)));
    };
    Utilities::Generic::SharedBool* wait = welcome.wait_while;
    listen.Add(*app_manager._app_loaded, [greet, wait, &app_manager] {
      if (wait == nullptr || !wait->Value()) {
        greet();
        return;
      }
      wait->OnValueChanged.Add({&app_manager, "Welcome"}, [greet, wait, &app_manager](bool up) {
        if (up) return;
        wait->OnValueChanged.Remove({&app_manager, "Welcome"});
        greet();
      });
    });
  }

  // The application starts first, so that a local load sets the date before the calendar first
  // shows it.
  app.SetActive(true);
  calendar_object.SetActive(true);
  return scene;
}

}  // namespace game
