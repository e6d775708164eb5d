#include "game/economy_ui.hpp"

#include "core/component_listener.hpp"
#include "engine/log.hpp"

namespace game {

namespace ui = engine::ui;

namespace {

void FindCoinPanel(engine::SceneObject& canvas, EconomyUi& built) {
  engine::SceneObject* panel = canvas.FindChild("Coin Balance");
  auto* component = panel == nullptr ? nullptr : panel->GetComponent<CurrencyUIPanel>();
  if (component == nullptr) {
    engine::LogWarning("[EconomyUi] the canvas has no \"Coin Balance\" panel");
    return;
  }
  built.coin_panel = component;
  built.coin_icon = component->_image;
  built.coin_text = component->_text;
  if (component->_currency == nullptr) engine::LogWarning("[EconomyUi] the coin panel has no currency");
}

void ConnectAlertPanel(const engine::AssetRegistry& assets, engine::SceneObject& canvas,
                       EconomyUi& built) {
  engine::SceneObject* root = canvas.FindChild("Reward Alert");
  auto* panel = root == nullptr ? nullptr : root->GetComponent<RewardAlertPanel>();
  if (panel == nullptr) {
    engine::LogWarning("[EconomyUi] the canvas has no \"Reward Alert\" panel");
    return;
  }
  if (auto* alerts = assets.Find<GameEventData>("OnRewardAlert")) {
    auto& listener = root->AddComponent<ComponentListener>();
    listener.Setup();
    listener.Add(*alerts, [panel](const engine::Box& info) { panel->ShowPanel(info); });
  } else {
    engine::LogWarning("[EconomyUi] no \"OnRewardAlert\" channel; the alert panel hears nothing");
  }
  built.alert_panel = panel;
  built.alert_show_hide = panel->_canvas_group_controller;
}

}  // namespace

EconomyUi BuildEconomyUi(engine::Host& /*host*/, const engine::AssetRegistry& assets,
                         engine::SceneObject& canvas) {
  EconomyUi built;
  FindCoinPanel(canvas, built);
  ConnectAlertPanel(assets, canvas, built);
  return built;
}

}  // namespace game
