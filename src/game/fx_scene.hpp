#pragma once

#include <vector>

#include "economy/reward_alert.hpp"
#include "engine/asset.hpp"
#include "engine/host.hpp"
#include "game/office_scene.hpp"
#include "game/staff_scene.hpp"
#include "game/world_scene.hpp"
#include "office/office_look.hpp"
#include "ui/attention_glow.hpp"
#include "ui/currency_change_display.hpp"

namespace Utilities::Pooler {
class ObjectPoolerUI;
}

namespace game {

// Handles on the screen's small effects: the coins that fly to the balance, the rising "+200" and
// "-1,500" over it, and each office level's look.
struct FxScene {
  CurrencyAnimationUIManager* coin_flights = nullptr;
  Utilities::Pooler::ObjectPoolerUI* coin_pool = nullptr;
  Utilities::CurrencyChangeDisplay* balance_changes = nullptr;
  std::vector<Office::OfficeLook*> office_looks;      // by office level
  Utilities::AttentionGlow* prestige_glow = nullptr;  // lit while a prestige can be had
};

// Makes the "Coin Flights" canvas (prefab of that name), over the office's: coins fly from where
// money is earned to the coin icon of the balance, whose "Balance Changes" (a
// CurrencyChangeDisplay on the coin balance) asks for them on "OnShowCurrencyAnimationUI" and
// shows the rising amounts. Each office layout's OfficeLook gets the scene's lighting, and the
// shown one lights the room at once. The prestige button's glow ("Bottom Bar/Prestige Glow") is
// lit while the prestige menu's requirement is met, and a staff badge's "Training Glow" while the
// member's finished training waits for a tap. Missing parts are logged and left out.
FxScene BuildFx(engine::Host& host, const engine::AssetRegistry& assets, const OfficeScene& office,
                const WorldScene& worlds, const StaffScene& staff);

}  // namespace game
