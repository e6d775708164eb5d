/*
 * Awake readies the SDK and activates the app, at once when the SDK is already initialized,
 * otherwise from Init's answer. The callbacks given to Init hold `this`, so the manager must still
 * exist when they run. Visibility changes reach the host as a time scale.
 */
#include "analytics/social_manager.hpp"

#include "engine/host.hpp"
#include "engine/log.hpp"

namespace Utilities::Analytics {

void SocialManager::Awake() {
  _event_handler = std::make_unique<SocialEventHandler>();
  if (sdk_ == nullptr) sdk_ = std::make_unique<services::LoggingSocialSdk>();
  if (sdk_->IsInitialized()) {
    Activate();
    return;
  }
  sdk_->Init(
      [this] {
        if (sdk_->IsInitialized()) {
          Activate();
        } else {
          engine::LogWarning(name() + " Failed to Initialize the social SDK");
        }
      },
      [this](bool shown) { OnVisibility(shown); });
}

void SocialManager::Activate() {
  sdk_->ActivateApp();
  if (_event_handler) ++_event_handler->activations;
}

void SocialManager::OnVisibility(bool shown) {
  // Hiding sets the scale to 0 and showing sets it to 1, whatever it was before.
  if (engine::Host* host = engine::Host::Current()) host->set_time_scale(shown ? 1.0f : 0.0f);
}

void SocialManager::Login() {
  if (sdk_ == nullptr) return;
  if (!sdk_->IsInitialized()) {
    sdk_->Init(
        [this] {
          if (sdk_->IsInitialized()) Login();
        },
        [this](bool shown) { OnVisibility(shown); });
  }
  if (sdk_->IsLoggedIn()) sdk_->LogOut();
}

}  // namespace Utilities::Analytics
