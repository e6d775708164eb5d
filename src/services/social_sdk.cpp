/*
 * Logs the calls that would start, activate or log out, and finishes Init within the call itself.
 */
#include "services/social_sdk.hpp"

#include "engine/log.hpp"

namespace services {

void LoggingSocialSdk::Init(std::function<void()> on_init,
                            std::function<void(bool shown)> /*on_visibility*/) {
  engine::Log("LoggingSocialSdk Init");
  // Set before the callback, which may ask IsInitialized() how it went.
  initialized_ = true;
  if (on_init) on_init();
}

void LoggingSocialSdk::ActivateApp() { engine::Log("LoggingSocialSdk ActivateApp"); }

void LoggingSocialSdk::LogOut() { engine::Log("LoggingSocialSdk LogOut"); }

}  // namespace services
