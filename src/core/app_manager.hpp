#pragma once

#include <string_view>

#include "core/game_event.hpp"
#include "engine/asset.hpp"
#include "engine/box.hpp"
#include "engine/object.hpp"
#include "engine/routine.hpp"
#include "persistence/backend_manager.hpp"
#include "persistence/user_data_containers.hpp"
#include "persistence/user_data_manager.hpp"

// Start-up switches shared by several components.
class ExternalData : public engine::Asset {
 public:
  static constexpr std::string_view kTypeName = "ExternalData";

  bool enable_cloud_save = true;  // log in and load with the cloud copy at start
  bool test_mode = false;         // enables the developer console
  GameEvent* _prepare_for_save = nullptr;
  // Designer flags without behaviour.
  bool reset_data_qa = false;
  bool _reset_cloud_save_data_qa = false;
  bool disable_intro = false;
  bool test_data = false;
  bool disable_tutorial = false;

  template <class Table>
  static void Describe(Table& t) {
    t.Field("enable_cloud_save", &ExternalData::enable_cloud_save);
    t.Field("test_mode", &ExternalData::test_mode);
    t.Field("_prepare_for_save", &ExternalData::_prepare_for_save);
    t.Field("reset_data_qa", &ExternalData::reset_data_qa);
    t.Field("_reset_cloud_save_data_qa", &ExternalData::_reset_cloud_save_data_qa);
    t.Field("disable_intro", &ExternalData::disable_intro);
    t.Field("test_data", &ExternalData::test_data);
    t.Field("disable_tutorial", &ExternalData::disable_tutorial);
  }

  void PrepareForSave() {
    if (_prepare_for_save != nullptr) _prepare_for_save->Raise(name(), true);
  }
};

// Starts the player's data and keeps it safe: loads locally or through the cloud-save service,
// announces the loaded data and application, saves every 180 seconds, when the application goes
// to the background and when it quits, and refreshes the server-side data on coming back.
class AppManager : public engine::Component {
 public:
  static constexpr float kAutosaveSeconds = 180.0f;
  static constexpr float kFirstLaunchDelaySeconds = 5.0f;

  GameEvent* _app_loading = nullptr;
  GameEvent* _app_loaded = nullptr;
  GameEvent* _app_loaded_first = nullptr;
  GameEvent* _user_loaded = nullptr;
  GameEvent* _on_application_pause = nullptr;
  GameEvent* _on_application_quit = nullptr;
  GameEvent* _save_notification = nullptr;
  User::Data::UserDataManager* _data_manager = nullptr;
  User::Data::UserDataPersistentContainer* _data_persistent = nullptr;
  ExternalData* _external_data = nullptr;
  BackendManager* _backend_manager = nullptr;
  bool _is_app_loaded = false;
  bool _force_cloud_download = false;
  // Real seconds between autosaves; only tests that save continually shorten it.
  float autosave_seconds = kAutosaveSeconds;

  template <class Table>
  static void Describe(Table& t) {
    t.Field("_app_loading", &AppManager::_app_loading);
    t.Field("_app_loaded", &AppManager::_app_loaded);
    t.Field("_app_loaded_first", &AppManager::_app_loaded_first);
    t.Field("_user_loaded", &AppManager::_user_loaded);
    t.Field("_on_application_pause", &AppManager::_on_application_pause);
    t.Field("_on_application_quit", &AppManager::_on_application_quit);
    t.Field("_save_notification", &AppManager::_save_notification);
    t.Field("_data_manager", &AppManager::_data_manager);
    t.Field("_data_persistent", &AppManager::_data_persistent);
    t.Field("_external_data", &AppManager::_external_data);
  }

  void Load();
  void LoadWithCloudSaveData();
  void ReceiveCloudSaveData(const engine::Box& payload);
  void ReceiveServerSideData(const engine::Box& payload);
  void LoadCloudSaveDataAndForceOverwrite();
  void LoadComplete();
  void Save();
  engine::Routine RaiseFirstLoadAfterDelay();
  engine::Routine SaveEveryThreeMinutes();

  void Awake() override;
  void Start() override;
  void OnDestroy() override;
  void OnApplicationPause(bool pause_status) override;
  void OnApplicationQuit() override;

 private:
  void Raise(GameEvent* channel);
  void StopListeningForFailures();

  engine::RoutineHandle save_routine_;
};

// Tells the game's clocks to stop or go on.
class PauseGameManager : public engine::Component {
 public:
  GameEvent* _pause_game_event = nullptr;

  template <class Table>
  static void Describe(Table& t) {
    t.Field("_pause_game_event", &PauseGameManager::_pause_game_event);
  }

  void Pause() { Pause(true); }
  void Resume() { Pause(false); }
  void Pause(bool status);
};

// Controls the host's global time scale.
class Pause : public engine::Component {
 public:
  bool paused = false;
  bool disabled = false;

  void Start() override { EnableGame(); }
  void EnableGame();
  void DisableGame();
  void TogglePause();
};
