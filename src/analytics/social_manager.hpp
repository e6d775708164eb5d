#pragma once

// Starts the social network's SDK when created and reports the app's activation to it.

#include <memory>
#include <string_view>

#include "core/singleton.hpp"
#include "services/social_sdk.hpp"

namespace Utilities::Analytics {

// Hears the SDK's answers for the social manager.
class SocialEventHandler {
 public:
  int activations = 0;  // app activations reported
};

class SocialManager : public Utilities::Generic::Singleton<SocialManager> {
 public:
  static constexpr std::string_view kTypeName = "SocialManager";
  std::unique_ptr<SocialEventHandler> _event_handler;

  template <class Table>
  static void Describe(Table& /*t*/) {}

  // The SDK this component starts; set before the component wakes (the stand-in when unset).
  void SetSdk(std::unique_ptr<services::SocialSdk> sdk) { sdk_ = std::move(sdk); }
  services::SocialSdk* sdk() const { return sdk_.get(); }

  void Awake() override;
  void Login();

 private:
  void Activate();
  void OnVisibility(bool shown);
  std::unique_ptr<services::SocialSdk> sdk_;
};

}  // namespace Utilities::Analytics
