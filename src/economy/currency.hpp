#pragma once

#include <glm/glm.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "core/game_event.hpp"
#include "economy/currency_pairing.hpp"
#include "engine/asset.hpp"
#include "engine/box.hpp"
#include "engine/callbacks.hpp"
#include "engine/object.hpp"
#include "engine/tween.hpp"
#include "engine/ui.hpp"

namespace User::Data {
class UserDataWorldContainer;
class UserDataWorld;
}  // namespace User::Data

class IdleAttribute;

// The kind of a currency: its label and the icon shown beside its amounts.
class CurrencyType : public engine::Asset {
 public:
  static constexpr std::string_view kTypeName = "CurrencyType";

  std::string description;
  std::string key;
  std::string icon;  // a sprite name
  engine::ui::Color icon_color{1.0f, 1.0f, 1.0f, 1.0f};

  template <class Table>
  static void Describe(Table& t) {
    t.Field("description", &CurrencyType::description);
    t.Field("key", &CurrencyType::key);
    t.Field("icon", &CurrencyType::icon);
    t.Field("icon_color", &CurrencyType::icon_color);
  }
};

// An amount the player holds and spends. Every component that pays, earns or shows it holds the
// same asset, so a change anywhere is seen everywhere. The balance changes only through the
// operations below; each tells its listeners in a fixed order.
class Currency : public engine::Asset {
 public:
  static constexpr std::string_view kTypeName = "Currency";
  using Action = engine::CallbackList<double>::Function;

  // Called with the new balance.
  engine::CallbackList<double> on_currency_changed;
  CurrencyType* type = nullptr;
  GameEvent* Currency_changed = nullptr;  // may be unset

  template <class Table>
  static void Describe(Table& t) {
    t.Field("type", &Currency::type);
    t.Field("Currency_changed", &Currency::Currency_changed);
  }

  double Value() const { return value_; }
  double Value_lifetime() const { return value_lifetime_; }
  CurrencyType* Type() const { return type; }

  // Puts a saved balance in place. Drops every subscriber of the change and added lists (they
  // subscribe again after a load); purchase and refund subscribers stay.
  void Load(double value, double value_lifetime);
  void Set(double value);
  void Add(double value, bool notify);
  bool Purchase(double value);
  bool Reduce(double value, bool force);
  void Refund(double value);
  bool Enough(double value) const { return value <= value_; }

  void AddAddListener(engine::CallbackId id, Action action);
  void RemoveListener(const engine::CallbackId& id);
  void AddPurchaseListener(engine::CallbackId id, Action action);
  void RemovePurchaseListener(const engine::CallbackId& id);
  void AddRefundListener(engine::CallbackId id, Action action);
  void RemoveRefundListener(const engine::CallbackId& id);

 private:
  void RaiseChanged();

  double value_ = 0;
  double value_lifetime_ = 0;
  engine::CallbackList<double> _on_currency_added;
  engine::CallbackList<double> _on_currency_purchased;
  engine::CallbackList<double> _on_currency_refunded;
};

// The payload of the event that shows a currency animation: how much, and from where to where.
struct CurrencyPair {
  double amount = 0;
  glm::vec3 from_position{0.0f};
  glm::vec3 from_position_screen{0.0f};
  glm::vec3 to_position{0.0f};

  CurrencyPair() = default;
  CurrencyPair(double amount_value, const glm::vec3& from)
      : amount(amount_value), from_position(from) {}
};

// A currency with a price, embedded in other assets.
struct CurrencyCostPairing {
  Currency* currency = nullptr;
  double cost = 0;

  template <class Table>
  static void Describe(Table& t) {
    t.Field("currency", &CurrencyCostPairing::currency);
    t.Field("cost", &CurrencyCostPairing::cost);
  }

  bool Enough() const;
  // Pays the price; callers check Enough first.
  void Purchase();
};

// A currency whose price is the next level of an idle attribute.
struct CurrencyCostPairingIdleAttribute {
  Currency* currency = nullptr;
  IdleAttribute* cost = nullptr;

  template <class Table>
  static void Describe(Table& t) {
    t.Field("currency", &CurrencyCostPairingIdleAttribute::currency);
    t.Field("cost", &CurrencyCostPairingIdleAttribute::cost);
  }

  void Load(const User::Data::UserDataWorldContainer& user_data_world_container);
  void Save(User::Data::UserDataWorldContainer& user_data_world_container) const;
  bool Enough() const;
  bool Purchase();
  void Refund();
  void LevelUp();
};

// Adds money when an event arrives (its operations are bound to event hooks).
class CurrencyListener : public engine::Component {
 public:
  Currency* _currency = nullptr;
  GameEventData* _show_currency_animation_ui = nullptr;
  double _tutorial_amount = 0;

  template <class Table>
  static void Describe(Table& t) {
    t.Field("_currency", &CurrencyListener::_currency);
    t.Field("_show_currency_animation_ui", &CurrencyListener::_show_currency_animation_ui);
    t.Field("_tutorial_amount", &CurrencyListener::_tutorial_amount);
  }

  // info: a boxed double.
  void Add(const engine::Box& info);
  void TutorialAdd();
};

// Shows one currency's balance with its icon and keeps it up to date. A rise can count up: the
// old balance stays for `_count_up_delay` seconds (while the coins fly to it), then the figure
// runs up to the new one in `_count_up_duration` seconds. A fall, a new currency and a duration
// of 0 show the balance at once.
class CurrencyUIPanel : public engine::Component {
 public:
  Currency* _currency = nullptr;
  engine::ui::Image* _image = nullptr;
  engine::ui::Text* _text = nullptr;
  float _count_up_delay = 0.0f;
  float _count_up_duration = 0.0f;

  template <class Table>
  static void Describe(Table& t) {
    t.Field("_currency", &CurrencyUIPanel::_currency);
    t.Field("_image", &CurrencyUIPanel::_image);
    t.Field("_text", &CurrencyUIPanel::_text);
    t.Field("_count_up_delay", &CurrencyUIPanel::_count_up_delay);
    t.Field("_count_up_duration", &CurrencyUIPanel::_count_up_duration);
  }

  void SetCurrency(Currency* currency);
  void UpdatePanel(double value);

  void Start() override;
  void OnDestroy() override;
  void OnCloned(const engine::CloneMap& map) override {
    _image = map.Map(_image);
    _text = map.Map(_text);
  }

 private:
  engine::CallbackId UpdatePanelId() const { return {this, "UpdatePanel"}; }
  void Write(double value);  // the figure on screen, now

  Currency* subscribed_ = nullptr;
  double shown_ = 0;
  bool shown_set_ = false;
  engine::Tween counting_;
};

// Reports when a currency's lifetime total crosses designer-set thresholds.
class CurrencyAnalytics : public engine::Asset {
 public:
  static constexpr std::string_view kTypeName = "CurrencyAnalytics";

  ::Currency* Currency = nullptr;
  std::vector<double> Currency_tiers;  // ascending
  GameEventString* Currency_tier_reached = nullptr;
  int Curr_tier = 0;  // index of the next threshold to reach

  template <class Table>
  static void Describe(Table& t) {
    t.Field("Currency", &CurrencyAnalytics::Currency);
    t.Field("Currency_tiers", &CurrencyAnalytics::Currency_tiers);
    t.Field("Currency_tier_reached", &CurrencyAnalytics::Currency_tier_reached);
  }

  void Load(int curr_tier);
  int Save();
  void CurrencyUpdated(double value);

 private:
  engine::CallbackId CurrencyUpdatedId() const { return {this, "CurrencyUpdated"}; }
};

// The three currencies of a world and their lifetime trackers, as the world data loader copies
// them from and to the world data set.
struct WorldCurrencies {
  Currency* coins = nullptr;
  Currency* gems = nullptr;
  Currency* edits = nullptr;
  CurrencyAnalytics* coins_analytics = nullptr;
  CurrencyAnalytics* gems_analytics = nullptr;
};

// Loads the balances from the world set's doubles (coins, gems, edits, in that order), then lets
// the two trackers subscribe with the tiers saved in its ints. starting_gold and starting_edits
// are the world's defaults for missing keys.
void LoadWorldCurrencies(const User::Data::UserDataWorld& world, const WorldCurrencies& currencies,
                         double starting_gold, double starting_edits);
void SaveWorldCurrencies(User::Data::UserDataWorld& world, const WorldCurrencies& currencies);
