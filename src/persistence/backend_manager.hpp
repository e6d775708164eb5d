#pragma once

#include <string>
#include <string_view>

#include "core/game_event.hpp"
#include "core/shared.hpp"
#include "engine/callbacks.hpp"
#include "engine/object.hpp"
#include "services/cloud_backend.hpp"

// The last player statistics the cloud-save service sent.
class SharedPlayerStatisticResult
    : public Utilities::Generic::Shared<services::PlayerStatisticsResult> {
 public:
  static constexpr std::string_view kTypeName = "SharedPlayerStatisticResult";
  template <class Table>
  static void Describe(Table&) {}  // a run-time value only
};

// The one component that talks to the cloud-save service: logs in with the device's identifier,
// downloads the player's records and statistics, uploads each saved data set's record and can
// unlink a social account. Answers come back on the main thread and are passed on through
// channels and callback lists; the application component decides what to do with them.
class BackendManager : public engine::Component {
 public:
  engine::CallbackList<> OnLoginSuccess;
  engine::CallbackList<> OnLoginFailure;
  engine::CallbackList<> OnDataReceivedSuccess;
  engine::CallbackList<> OnDataReceivedError;
  GameEventData* _send_loaded_user_data = nullptr;
  GameEventData* _send_loaded_user_server_side_data = nullptr;
  Utilities::Generic::SharedStringAdvanced* _backend_player_id = nullptr;
  GameEvent* _show_cloud_save_overwrite_confirmation_panel = nullptr;
  GameEvent* _force_download_cloud_save_data = nullptr;
  GameEvent* _logout_of_social = nullptr;
  Utilities::Generic::SharedBool* _social_is_linked = nullptr;
  SharedPlayerStatisticResult* _player_statistics = nullptr;
  bool _use_test_player = false;

  template <class Table>
  static void Describe(Table& t) {
    t.Field("_send_loaded_user_data", &BackendManager::_send_loaded_user_data);
    t.Field("_send_loaded_user_server_side_data",
            &BackendManager::_send_loaded_user_server_side_data);
    t.Field("_backend_player_id", &BackendManager::_backend_player_id);
    t.Field("_show_cloud_save_overwrite_confirmation_panel",
            &BackendManager::_show_cloud_save_overwrite_confirmation_panel);
    t.Field("_force_download_cloud_save_data", &BackendManager::_force_download_cloud_save_data);
    t.Field("_logout_of_social", &BackendManager::_logout_of_social);
    t.Field("_social_is_linked", &BackendManager::_social_is_linked);
    t.Field("_player_statistics", &BackendManager::_player_statistics);
    t.Field("_use_test_player", &BackendManager::_use_test_player);
  }

  // The service client and this device's identifier; set by the composition before Login.
  void Connect(services::CloudBackend& backend, std::string device_id);

  void Login();
  void DownloadServerSideData();
  // Bound to the data manager's cloud-send channel: the payload is a (data key, record text)
  // pair of strings; anything else is ignored.
  void UpdateUserData(const engine::Box& data);
  void GetUserStatistics();
  void UnlinkSocialAccount();
  bool IsLoggedIn() const { return backend_ != nullptr && backend_->IsLoggedIn(); }

 private:
  void GetUserData();
  void GetUserDataServerSide();
  const std::string& GetDeviceID() const { return device_id_; }

  void OnSuccessfulLogin(const services::LoginResult& result);
  void OnLoginError(const services::CloudError& error);
  void OnUserDataReceived(const services::UserDataResult& result);
  void OnUserDataServerSideReceived(const services::UserDataResult& result);
  void OnUserDataError(const services::CloudError& error);
  void OnPlayerStatisticsReceived(const services::PlayerStatisticsResult& result);
  std::string Tag() const { return "[" + name() + "] "; }

  services::CloudBackend* backend_ = nullptr;
  std::string device_id_;
};
