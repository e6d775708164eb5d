#pragma once

#include "core/game_event.hpp"
#include "economy/currency.hpp"
#include "economy/reward_alert.hpp"
#include "economy/xp_system.hpp"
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
  XPSystemUI* player_level = nullptr;    // the studio's level and bar by the coins
  XPSystemManager* player_xp = nullptr;  // feeds the studio's XP from the gold
};

// Finds, under `canvas` (an object with a Canvas), the coin balance panel and the reward alert
// panel that its prefab made, and lets the alert panel hear the "OnRewardAlert" channel. The
// studio's XP ("PlayerXPSystem") is fed from the gold by a manager that loads it again with every
// world, saves it with every save and levels it up at every tick of the calendar; the level
// badge on the coin panel ("Coin Balance/Player Level") shows it. Parts that are missing are
// logged and left unconnected.
EconomyUi BuildEconomyUi(engine::Host& host, const engine::AssetRegistry& assets,
                         engine::SceneObject& canvas);

}  // namespace game
