#pragma once

// The social network's SDK as the game uses it, and a stand-in that only logs its calls.

#include <functional>

namespace services {

class SocialSdk {
 public:
  virtual ~SocialSdk() = default;
  virtual bool IsInitialized() const = 0;
  // Starts the SDK; `on_init` runs once it is up (or has failed: IsInitialized() says which),
  // `on_visibility` whenever the game is shown (true) or hidden (false) by the SDK.
  virtual void Init(std::function<void()> on_init, std::function<void(bool shown)> on_visibility) = 0;
  virtual void ActivateApp() = 0;
  virtual bool IsLoggedIn() const = 0;
  virtual void LogOut() = 0;
};

// Initialises at once and never logs anyone in; each call leaves a line in the log.
class LoggingSocialSdk final : public SocialSdk {
 public:
  bool IsInitialized() const override { return initialized_; }
  void Init(std::function<void()> on_init, std::function<void(bool shown)> on_visibility) override;
  void ActivateApp() override;
  bool IsLoggedIn() const override { return false; }
  void LogOut() override;

 private:
  bool initialized_ = false;
};

}  // namespace services
