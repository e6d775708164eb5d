/*
 * Connects the game to the cloud service: it logs in by device, then fetches the player's data and
 * statistics and passes them on through events and shared values. Each request returns at once and
 * its outcome arrives in a callback. Data replies and errors end in OnDataReceivedSuccess or
 * OnDataReceivedError, while failures of uploads, statistics and unlinking are only logged.
 */
#include "persistence/backend_manager.hpp"

#include <utility>

#include "engine/log.hpp"
#include "persistence/user_data_manager.hpp"

// Only a pointer to the backend is kept, so it must outlive its use here. Call this before Login,
// which otherwise reports a failure.
void BackendManager::Connect(services::CloudBackend& backend, std::string device_id) {
  backend_ = &backend;
  device_id_ = std::move(device_id);
}

// Without a backend the failure takes the same path as a refused login, so OnLoginFailure
// listeners need only handle one case. The callbacks capture this object, which must still exist
// when they run.
void BackendManager::Login() {
  if (backend_ == nullptr) {
    OnLoginError({"no cloud service is configured", 0, services::TransportError::kNoService});
    return;
  }
  backend_->LoginWithDevice(
      GetDeviceID(), [this](const services::LoginResult& result) { OnSuccessfulLogin(result); },
      [this](const services::CloudError& error) { OnLoginError(error); });
}

// The social flag is set before OnLoginSuccess, so its listeners can read it. The player id is
// written last, after both requests have been started, so those listeners cannot rely on it yet.
void BackendManager::OnSuccessfulLogin(const services::LoginResult& result) {
  engine::Log(Tag() + "Successful Login for " + result.player_id);
  if (_social_is_linked != nullptr) _social_is_linked->SetValue(result.social_linked);
  OnLoginSuccess.Invoke();
  GetUserData();
  GetUserStatistics();
  if (_backend_player_id != nullptr) _backend_player_id->SetValue(result.player_id);
}

void BackendManager::OnLoginError(const services::CloudError& error) {
  // Playing offline by choice (no service configured) is no fault. A configured service that
  // refuses the login is: the player should learn why saves stay local, in one line.
  if (backend_ == nullptr) {
    engine::Log(Tag() + "Error while Logging In: " + error.message);
  } else {
    engine::LogWarning(Tag() + "Error while Logging In: " + error.message +
                       "; playing with the local files only");
  }
  OnLoginFailure.Invoke();
}

// Does nothing when not logged in, and raises no event to say so.
void BackendManager::DownloadServerSideData() {
  if (IsLoggedIn()) GetUserDataServerSide();
}

// Does not check the backend; its caller is the login callback, which runs only once one is
// connected.
void BackendManager::GetUserData() {
  backend_->GetUserData(
      [this](const services::UserDataResult& result) { OnUserDataReceived(result); },
      [this](const services::CloudError& error) { OnUserDataError(error); });
}

// Makes the same request as GetUserData; only the handler differs, and with it the event that
// carries the result.
void BackendManager::GetUserDataServerSide() {
  backend_->GetUserData(
      [this](const services::UserDataResult& result) { OnUserDataServerSideReceived(result); },
      [this](const services::CloudError& error) { OnUserDataError(error); });
}

void BackendManager::OnUserDataReceived(const services::UserDataResult& result) {
  engine::Log(Tag() + "UserData Received");
  // A reply that arrives without data is treated as an error, not as an empty save.
  if (!result.data) {
    OnDataReceivedError.Invoke();
    return;
  }
  // The result is sent out before the success callbacks run, so the event has already been raised
  // when they are told.
  if (_send_loaded_user_data != nullptr)
    _send_loaded_user_data->Raise(name(), engine::Box::Of(result));
  OnDataReceivedSuccess.Invoke();
}

void BackendManager::OnUserDataServerSideReceived(const services::UserDataResult& result) {
  engine::Log(Tag() + "UserDataServerSide Received");
  if (!result.data) {
    OnDataReceivedError.Invoke();
    return;
  }
  if (_send_loaded_user_server_side_data != nullptr)
    _send_loaded_user_server_side_data->Raise(name(), engine::Box::Of(result));
  OnDataReceivedSuccess.Invoke();
}

void BackendManager::OnUserDataError(const services::CloudError& error) {
  engine::Log(Tag() + "Error Loading UserData");
  engine::Log(error.message);
  OnDataReceivedError.Invoke();
}

// Sends a single key and value. A box holding another type, or a call before login, is dropped
// without an event or a retry, so the caller does not learn whether the upload happened.
void BackendManager::UpdateUserData(const engine::Box& data) {
  const auto* record = data.As<User::Data::CloudSaveRecord>();
  if (record == nullptr || !IsLoggedIn()) return;
  backend_->UpdateUserData(
      {{record->first, record->second}}, [] {},
      [this](const services::CloudError& error) {
        engine::Log(Tag() + "Data Error");
        engine::Log(error.message);
      });
}

void BackendManager::GetUserStatistics() {
  if (!IsLoggedIn()) return;
  backend_->GetPlayerStatistics(
      [this](const services::PlayerStatisticsResult& result) {
        OnPlayerStatisticsReceived(result);
      },
      [this](const services::CloudError& error) {
        engine::Log(Tag() + "Error Loading PlayerStatistics");
        engine::Log(error.message);
      });
}

void BackendManager::OnPlayerStatisticsReceived(const services::PlayerStatisticsResult& result) {
  engine::Log(Tag() + "PlayerStatistics Received");
  // A reply without statistics leaves the previous value in place.
  if (result.statistics && _player_statistics != nullptr) _player_statistics->SetValue(result);
}

// The local state changes only after the service confirms; a refused request leaves the account
// marked as linked.
void BackendManager::UnlinkSocialAccount() {
  if (backend_ == nullptr) return;
  backend_->UnlinkSocialAccount(
      [this] {
        if (_logout_of_social != nullptr) _logout_of_social->Raise(name(), true);
        if (_social_is_linked != nullptr) _social_is_linked->SetValue(false);
      },
      [this](const services::CloudError& error) {
        engine::Log(Tag() + "Error while unlinking social account");
        engine::Log(error.message);
      });
}
