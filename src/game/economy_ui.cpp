/*
 * Connects a scene's economy widgets to the shared assets and hands back pointers to what was
 * found. BuildEconomyUi passes one EconomyUi through three steps: the coin panel lookup, the
 * reward alert's channel and the studio's XP manager. The last step looks for the level badge
 * under the coin panel found by the first, so their order matters. From then on calendar ticks,
 * the save channel and the asset loader drive the XP manager through callbacks. A missing piece
 * leaves its handles null, so callers have to check them.
 */
#include "game/economy_ui.hpp"

#include <utility>

#include "calendar/time_manager.hpp"
#include "core/component_listener.hpp"
#include "engine/log.hpp"
#include "persistence/asset_state_loader.hpp"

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
  if (component->_currency == nullptr)
    engine::LogWarning("[EconomyUi] the coin panel has no currency");
}

// A missing channel is logged but does not stop the handles from being filled in: the caller still
// gets the panel, it just hears nothing.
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

// Levels the studio up at the calendar's ticks, for as long as the manager lives: at a tick
// where the XP moved since the last refresh (or a level is due), so that the badge follows the
// coins without redrawing, and logging, an unchanged bar every tick.
class PlayerXPTicks : public engine::Component {
 public:
  XPSystemManager* manager = nullptr;

  void Awake() override {
    TimeManager::OnDateTimeChanged.Add({this, "Refresh"}, [this](const DateTimeData&) { Tick(); });
  }
  // Compares lifetime XP and level with the pair kept from the last refresh. With {500, 3} kept
  // and unchanged, a tick does nothing while curr_xp is 40 of a next_cost of 100; at 100 it
  // refreshes although the pair is the same.
  void Tick() {
    const XPSystemPersistent* system = manager->_xp_system_persistent_player;
    if (system == nullptr) return;
    const std::pair<double, int> now{system->lifetime_xp(), system->curr_level()};
    if (now == shown_ && system->curr_xp() < system->next_cost()) return;
    manager->Refresh();
    // Read again after Refresh, which may have raised the level: keeping `now` instead would look
    // like a change at the next tick and refresh once more.
    shown_ = {system->lifetime_xp(), system->curr_level()};
  }
  void OnDestroy() override { TimeManager::OnDateTimeChanged.Remove({this, "Refresh"}); }

 private:
  // Negative, so that a studio at zero XP and level zero still differs and gets its first refresh.
  std::pair<double, int> shown_{-1, -1};
};

void BuildPlayerXP(engine::Host& host, const engine::AssetRegistry& assets, EconomyUi& built) {
  auto* system = assets.Find<XPSystemPersistent>("PlayerXPSystem");
  if (system == nullptr) {
    engine::LogWarning("[EconomyUi] no \"PlayerXPSystem\"; the studio has no level");
    return;
  }
  engine::SceneObject* badge =
      built.coin_panel != nullptr ? built.coin_panel->object().FindChild("Player Level") : nullptr;
  built.player_level = badge != nullptr ? badge->GetComponent<XPSystemUI>() : nullptr;
  if (built.player_level == nullptr)
    engine::LogWarning("[EconomyUi] the coin panel has no \"Player Level\" badge");
  engine::SceneObject& root = host.CreateObject("Player XP");
  // Inactive while the fields are filled in: Tick uses its `manager` pointer without a null check.
  root.SetActive(false);
  auto& manager = root.AddComponent<XPSystemManager>();
  manager._xp_system_persistent_player = system;
  manager._player_gold = assets.Find<Currency>("Coins");
  root.AddComponent<PlayerXPTicks>().manager = &manager;
  if (auto* saving = assets.Find<GameEvent>("OnSaveNotification"))
    root.AddComponent<ComponentListener>().Add(*saving, [&manager] { manager.Save(); });
  if (auto* loader = host.FindObjectOfType<AssetStateLoader>())
    loader->on_loaded.Add({&manager, "LoadAndListen"}, [&manager] { manager.LoadAndListen(); });
  root.SetActive(true);
  built.player_xp = &manager;
}

}  // namespace

EconomyUi BuildEconomyUi(engine::Host& host, const engine::AssetRegistry& assets,
                         engine::SceneObject& canvas) {
  EconomyUi built;
  FindCoinPanel(canvas, built);
  ConnectAlertPanel(assets, canvas, built);
  BuildPlayerXP(host, assets, built);
  return built;
}

}  // namespace game
