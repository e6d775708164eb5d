/*
 * Drives the loading and saving of the player's data. Start takes one of two routes: a local load,
 * or a backend login with failure callbacks that fall back to the local load, while
 * ReceiveCloudSaveData takes the cloud payload. Both routes end in LoadComplete, which sets the
 * loaded flag that Save checks and restarts the autosave loop. The two pause classes at the end
 * stand apart: one only raises a channel, the other sets the host's time scale.
 */
#include "core/app_manager.hpp"

#include "engine/format.hpp"
#include "engine/host.hpp"
#include "engine/log.hpp"
#include "engine/tween.hpp"

namespace {

// One id serves both failure lists, so that removal matches what LoadWithCloudSaveData added.
engine::CallbackId kLoadCallback(const AppManager* owner) {
  return {owner, "Load"};
}

// The backend's records as the data manager reads them: record key → record text.
User::Data::CloudSaveData ToCloudSaveData(const services::UserDataResult& result) {
  // A result without data gives an empty map, and the callers still pass a pointer to it, not
  // null.
  User::Data::CloudSaveData data;
  if (result.data)
    for (const auto& [key, record] : *result.data) data.emplace(key, record.value);
  return data;
}

}  // namespace

void AppManager::Awake() {
  if (_data_manager != nullptr) _data_manager->Reset();
}

void AppManager::OnDestroy() {
  // The callbacks capture this, so they must go before the object does.
  StopListeningForFailures();
  if (_data_manager != nullptr) _data_manager->Reset();
}

void AppManager::Start() {
  host().SetScreenSleepAllowed(false);
  host().tweens().set_default_ease(engine::Ease::kOutQuad);
  if (_external_data != nullptr && _external_data->enable_cloud_save) {
    LoadWithCloudSaveData();
  } else {
    Load();
  }
}

void AppManager::Raise(GameEvent* channel) {
  if (channel != nullptr) channel->Raise(name(), true);
}

// Load and ReceiveCloudSaveData call this before loading, so that a later failure cannot run Load
// again over data already loaded.
void AppManager::StopListeningForFailures() {
  if (_backend_manager == nullptr) return;
  _backend_manager->OnLoginFailure.Remove(kLoadCallback(this));
  _backend_manager->OnDataReceivedError.Remove(kLoadCallback(this));
}

void AppManager::LoadWithCloudSaveData() {
  Raise(_app_loading);
  _is_app_loaded = false;
  if (_backend_manager == nullptr) {
    Load();
    return;
  }
  // Added before Login, so that a failure reported during the call is heard too.
  _backend_manager->OnLoginFailure.Add(kLoadCallback(this), [this] { Load(); });
  _backend_manager->OnDataReceivedError.Add(kLoadCallback(this), [this] { Load(); });
  _backend_manager->Login();
}

void AppManager::Load() {
  engine::Log(name() + " Load");
  StopListeningForFailures();
  Raise(_app_loading);
  _is_app_loaded = false;
  if (_data_manager != nullptr) _data_manager->Load(false, {}, nullptr, false, false);
  Raise(_user_loaded);
  LoadComplete();
}

void AppManager::ReceiveCloudSaveData(const engine::Box& payload) {
  engine::Log("[" + name() + "] ReceiveCloudSaveData");
  StopListeningForFailures();
  const auto* result = payload.As<services::UserDataResult>();
  if (result == nullptr) {
    Load();
    return;
  }
  engine::Log("[" + name() + "] ReceiveCloudSaveData DataManager.Load");
  const User::Data::CloudSaveData cloud = ToCloudSaveData(*result);
  if (_data_manager != nullptr)
    _data_manager->Load(false, {}, &cloud, false, _force_cloud_download);
  // The force holds for one cloud load; the next is an ordinary one unless it is asked for again.
  _force_cloud_download = false;
  Raise(_user_loaded);
  LoadComplete();
}

// Hands the records to the data manager without a full load: no channel is raised and the autosave
// loop goes on. A payload of another type is ignored here, not answered with a local load.
void AppManager::ReceiveServerSideData(const engine::Box& payload) {
  engine::Log("[" + name() + "] ReceiveServerSideData");
  const auto* result = payload.As<services::UserDataResult>();
  if (result == nullptr || _data_manager == nullptr) return;
  const User::Data::CloudSaveData cloud = ToCloudSaveData(*result);
  _data_manager->RefreshCloudSaveData(&cloud);
}

void AppManager::LoadCloudSaveDataAndForceOverwrite() {
  if (_external_data == nullptr || !_external_data->enable_cloud_save) return;
  _force_cloud_download = true;
  LoadWithCloudSaveData();
}

void AppManager::LoadComplete() {
  engine::Log(name() + " LoadComplete");
  // A first launch is decided before the loaded channel: its listeners record the session.
  const bool first_launch =
      _data_persistent == nullptr || _data_persistent->data.List_sessions.Value().empty();
  if (first_launch) StartRoutine(RaiseFirstLoadAfterDelay());
  Raise(_app_loaded);
  _is_app_loaded = true;
  // Loading can happen more than once, so the old loop is stopped first; otherwise each load would
  // add another autosave loop.
  StopRoutine(save_routine_);
  save_routine_ = StartRoutine(SaveEveryThreeMinutes());
}

engine::Routine AppManager::RaiseFirstLoadAfterDelay() {
  co_await engine::WaitForSeconds{kFirstLaunchDelaySeconds};
  Raise(_app_loaded_first);
}

// Real seconds, so that a paused game (time scale 0) still saves.
engine::Routine AppManager::SaveEveryThreeMinutes() {
  for (;;) {
    co_await engine::WaitForRealSeconds{autosave_seconds};
    Save();
  }
}

void AppManager::Save() {
  engine::Log("[AppManager] Saving");
  // Nothing is written until a load completes, so going to the background in the middle of one
  // cannot store unfinished data.
  if (!_is_app_loaded) return;
  Raise(_save_notification);
  engine::Log("[AppManager] Saving - App was loaded");
  if (_data_manager != nullptr) _data_manager->Save();
}

void AppManager::OnApplicationPause(bool pause_status) {
  engine::Log("[AppManager] OnApplicationPause (" + engine::FormatBool(pause_status) + ")");
  if (_data_manager == nullptr) return;
  if (pause_status) {
    Raise(_on_application_pause);
    Save();
  } else if (_backend_manager != nullptr) {
    _backend_manager->DownloadServerSideData();
  }
}

void AppManager::OnApplicationQuit() {
  engine::Log("[AppManager] OnApplicationQuit");
  Raise(_on_application_quit);
  Save();
}

void PauseGameManager::Pause(bool status) {
  engine::Log(name() + " pause " + engine::FormatBool(status));
  if (_pause_game_event != nullptr) _pause_game_event->Raise(name(), status);
}

void Pause::EnableGame() {
  host().set_time_scale(1.0f);
  disabled = false;
}

// Stops scaled time and locks TogglePause until EnableGame runs.
void Pause::DisableGame() {
  host().set_time_scale(0.0f);
  disabled = true;
}

void Pause::TogglePause() {
  if (disabled) return;
  paused = !paused;
  host().set_time_scale(paused ? 0.0f : 1.0f);
}
