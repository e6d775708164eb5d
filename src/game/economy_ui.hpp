#pragma once

#include "core/game_event.hpp"
#include "economy/currency.hpp"
#include "economy/reward_alert.hpp"
#include "engine/asset.hpp"
#include "engine/host.hpp"
#include "engine/object.hpp"
#include "engine/ui.hpp"

namespace game {

// Handles on the economy's widgets in a scene.
struct EconomyUi {
  CurrencyUIPanel* coin_panel = nullptr;
  engine::ui::Image* coin_icon = nullptr;
  engine::ui::Text* coin_text = nullptr;
  RewardAlertPanel* alert_panel = nullptr;
  engine::ui::ShowHide* alert_show_hide = nullptr;
};

// Finds, under `canvas` (an object with a Canvas), the coin balance panel and the reward alert
// panel that its prefab made, and lets the alert panel hear the "OnRewardAlert" channel. Parts
// that are missing are logged and left unconnected.
EconomyUi BuildEconomyUi(engine::Host& host, const engine::AssetRegistry& assets,
                         engine::SceneObject& canvas);

}  // namespace game
