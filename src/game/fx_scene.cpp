#include "game/fx_scene.hpp"

#include <fmt/format.h>

#include <algorithm>

#include "calendar/time_manager.hpp"
#include "core/component_listener.hpp"
#include "core/game_event.hpp"
#include "core/object_pooler.hpp"
#include "engine/log.hpp"
#include "engine/prefab.hpp"
#include "game/content.hpp"
#include "persistence/asset_state_loader.hpp"
#include "staff/npc_controller.hpp"
#include "staff/npc_ui.hpp"
#include "ui/attention_glow.hpp"
#include "worlds/prestige.hpp"

namespace game {
namespace {

void BuildCoinFlights(FxScene& fx, engine::Host& host, const engine::AssetRegistry& assets,
                      const OfficeScene& office) {
  // A canvas of its own over every other: the coins cross the panels without being one of them.
  const auto* prefab = assets.Find<engine::Prefab>("Coin Flights");
  if (prefab == nullptr) {
    engine::LogWarning("[Fx] no \"Coin Flights\"; no coins fly");
    return;
  }
  auto* flights = prefab->Instantiate(host).GetComponent<CurrencyAnimationUIManager>();
  if (flights == nullptr) {
    engine::LogWarning("[Fx] \"Coin Flights\" has no CurrencyAnimationUIManager; no coins fly");
    return;
  }
  engine::SceneObject& layer = flights->object();
  engine::SceneObject* coin = layer.FindChild("Flying Coin");
  if (coin == nullptr) {
    engine::LogWarning("[Fx] \"Coin Flights\" has no \"Flying Coin\"; no coins fly");
    return;
  }
  coin->SetActive(false);
  auto& pool = layer.AddComponent<Utilities::Pooler::ObjectPoolerUI>();
  pool.Setup(coin, layer.GetComponent<engine::ui::RectTransform>());
  // The coins of a few gains at once are made now and parked: a copy the pool makes itself takes
  // an identifier from the host, and a look must not shift the identifiers the game hands out.
  const int kept = std::clamp(flights->coin_count, 0, CurrencyAnimationUIManager::kMaxCoins) * 4;
  for (int i = 0; i < kept; ++i) {
    engine::SceneObject& copy = host.Instantiate(*coin, &layer);
    copy.set_name(fmt::format("{} {}", coin->name(), i + 1));
    pool.Return(&copy);
  }
  flights->coin_template = coin;
  flights->object_pooler = &pool;
  flights->rect_transform = layer.GetComponent<engine::ui::RectTransform>();
  // Laid out like the office canvas (the same reference size), so the coin icon's rectangle
  // there is a place on this one.
  flights->canvas = layer.GetComponent<engine::ui::Canvas>();
  flights->camera = office.camera;
  if (office.economy.coin_icon != nullptr)
    flights->final_transform =
        office.economy.coin_icon->object().GetComponent<engine::ui::RectTransform>();
  if (auto* show = assets.Find<GameEventData>("OnShowCurrencyAnimationUI")) {
    layer.AddComponent<ComponentListener>().Add(
        *show, [flights](const engine::Box& pair) { flights->Spawn(pair); });
  } else {
    engine::LogWarning("[Fx] no \"OnShowCurrencyAnimationUI\" channel; no coins fly");
  }
  fx.coin_flights = flights;
  fx.coin_pool = &pool;
}

void ConnectBalanceChanges(FxScene& fx, engine::Host& host, const OfficeScene& office) {
  if (office.economy.coin_panel == nullptr) return;
  auto* changes =
      office.economy.coin_panel->object().GetComponent<Utilities::CurrencyChangeDisplay>();
  if (changes == nullptr) {
    engine::LogWarning("[Fx] the coin balance has no CurrencyChangeDisplay");
    return;
  }
  changes->_canvas = office.canvas;
  // Loading a world's balances drops the coins' gain listeners: the display listens anew.
  if (auto* loader = host.FindObjectOfType<AssetStateLoader>())
    loader->on_loaded.Add({changes, "Listen"}, [changes] { changes->Listen(); });
  fx.balance_changes = changes;
}

void ConnectOfficeLooks(FxScene& fx, const OfficeScene& office) {
  if (office.office_manager == nullptr) return;
  for (Office::OfficeController* layout : office.office_manager->office_controllers) {
    auto* look = layout != nullptr ? layout->object().GetComponent<Office::OfficeLook>() : nullptr;
    if (look == nullptr) {
      engine::LogWarningf("[Fx] office layout \"{0}\" has no OfficeLook",
                          layout != nullptr ? layout->name() : std::string("?"));
    } else {
      look->lighting = office.lighting;
      if (layout->object().active_in_hierarchy()) look->Apply();
    }
    fx.office_looks.push_back(look);
  }
}

// Lights the prestige button's glow while a prestige can be had that brings at least `min_gems`
// (counted from the wave the world has reached, as the prestige counts it), checked at every
// tick of the calendar: the requirement moves with the world's progress, never faster.
class PrestigeGlowTicks : public engine::Component {
 public:
  Utilities::AttentionGlow* glow = nullptr;
  World::PrestigeMenuPanel* menu = nullptr;
  double min_gems = 1;  // the least a prestige must bring to be called for

  template <class Table>
  static void Describe(Table& t) {
    t.Field("min_gems", &PrestigeGlowTicks::min_gems);
  }

  void Awake() override {
    TimeManager::OnDateTimeChanged.Add({this, "Refresh"},
                                       [this](const DateTimeData&) { Refresh(); });
  }
  void Refresh() {
    if (glow == nullptr) return;
    const std::int32_t wave = menu != nullptr && menu->_curr_wave_in_tier != nullptr
                                  ? menu->_curr_wave_in_tier->Value()
                                  : 0;
    glow->SetGlowing(menu != nullptr && menu->RequirementMet() &&
                     World::PrestigeGems(0, wave) >= min_gems);
  }
  void OnDestroy() override { TimeManager::OnDateTimeChanged.Remove({this, "Refresh"}); }
};

void ConnectPrestigeGlow(FxScene& fx, const engine::AssetRegistry& assets,
                         const OfficeScene& office, const WorldScene& worlds) {
  engine::SceneObject* canvas = office.canvas != nullptr ? &office.canvas->object() : nullptr;
  engine::SceneObject* glow_object =
      canvas != nullptr ? engine::FindByPath(*canvas, *canvas, "Bottom Bar/Prestige Glow")
                        : nullptr;
  auto* glow =
      glow_object != nullptr ? glow_object->GetComponent<Utilities::AttentionGlow>() : nullptr;
  if (glow == nullptr) {
    engine::LogWarning("[Fx] the canvas has no \"Bottom Bar/Prestige Glow\"");
    return;
  }
  auto& ticks = glow_object->AddComponent<PrestigeGlowTicks>();
  ticks.glow = glow;
  ticks.menu = worlds.menu;
  if (const auto* settings = assets.Find<SceneSettings>("FxSceneSettings"))
    settings->Apply(ticks, "Fx/PrestigeGlow", assets);
  ticks.Refresh();
  fx.prestige_glow = glow;
}

// Lights the glow behind a member's bubble while its finished training waits for a tap, checked
// at every tick of the calendar.
class TrainingGlowTicks : public engine::Component {
 public:
  const StaffScene* staff = nullptr;

  void Awake() override {
    TimeManager::OnDateTimeChanged.Add({this, "Refresh"},
                                       [this](const DateTimeData&) { Refresh(); });
  }
  void Refresh() {
    if (staff == nullptr) return;
    for (NPC::NPCController* member : staff->members()) {
      NPC::ChatBubble* bubble = member != nullptr ? member->_interaction_chat_bubble : nullptr;
      engine::SceneObject* badge = bubble != nullptr ? bubble->object().parent() : nullptr;
      engine::SceneObject* glow = badge != nullptr ? badge->FindChild("Training Glow") : nullptr;
      if (auto* light = glow != nullptr ? glow->GetComponent<Utilities::AttentionGlow>() : nullptr)
        light->SetGlowing(member->training_complete());
    }
  }
  void OnDestroy() override { TimeManager::OnDateTimeChanged.Remove({this, "Refresh"}); }
};

}  // namespace

FxScene BuildFx(engine::Host& host, const engine::AssetRegistry& assets, const OfficeScene& office,
                const WorldScene& worlds, const StaffScene& staff) {
  FxScene fx;
  BuildCoinFlights(fx, host, assets, office);
  ConnectBalanceChanges(fx, host, office);
  ConnectOfficeLooks(fx, office);
  ConnectPrestigeGlow(fx, assets, office, worlds);
  host.CreateObject("Training Glows").AddComponent<TrainingGlowTicks>().staff = &staff;
  return fx;
}

}  // namespace game
