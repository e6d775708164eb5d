/*
 * Keeps currency balances, pays prices from them, shows them on screen and moves them to and from
 * the world's saved data. Set, Add, Purchase and Reduce change the balance before they raise the
 * optional event or run callbacks, so listeners read the new amount. Loading empties the change
 * list, so LoadWorldCurrencies fills the currencies before the trackers subscribe, and a panel
 * subscribed earlier needs SetCurrency again. Saving ends a tracker's subscription until its next
 * Load.
 */
#include "economy/currency.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "core/display_number_converter.hpp"
#include "economy/idle_attribute.hpp"
#include "engine/format.hpp"
#include "engine/log.hpp"
#include "persistence/user_data_containers.hpp"

// --- Currency --------------------------------------------------------------------------------

void Currency::RaiseChanged() {
  if (Currency_changed != nullptr) Currency_changed->Raise(name(), true);
}

// Raises no event and runs no callbacks; the loaded balance is seen by whoever reads it or
// subscribes afterwards.
void Currency::Load(double value, double value_lifetime) {
  value_ = value;
  value_lifetime_ = value_lifetime;
  on_currency_changed.Clear();
  _on_currency_added.Clear();
}

void Currency::Set(double value) {
  value_ = value;
  RaiseChanged();
  on_currency_changed.Invoke(value_);
}

// With notify false the event is still raised but both callback lists are skipped, so a panel or
// tier tracker learns of the amount only at the next notified change.
void Currency::Add(double value, bool notify) {
  value_ += value;
  value_lifetime_ += value;
  RaiseChanged();
  if (!notify) return;
  _on_currency_added.Invoke(value);
  on_currency_changed.Invoke(value_);
}

// A price equal to the balance is payable: 50 from 50 leaves 0. A refusal changes nothing and
// tells nobody. The lifetime total stays as it was, since it counts income and not spending.
bool Currency::Purchase(double value) {
  if (value_ < value) return false;
  value_ -= value;
  RaiseChanged();
  on_currency_changed.Invoke(value_);
  _on_currency_purchased.Invoke(value);
  return true;
}

// A forced reduction stops at zero: 8 from 5 leaves 0, not -3. Without force the same call returns
// false and changes nothing. Purchase listeners are not called.
bool Currency::Reduce(double value, bool force) {
  if (value > value_ && !force) return false;
  value_ = value >= value_ ? 0 : value_ - value;
  RaiseChanged();
  on_currency_changed.Invoke(value_);
  return true;
}

void Currency::Refund(double value) {
  value_ += value;
  value_lifetime_ += value;
  _on_currency_refunded.Invoke(value);
}

void Currency::AddAddListener(engine::CallbackId id, Action action) {
  _on_currency_added.Add(std::move(id), std::move(action));
}

// Undoes AddAddListener only; purchase and refund listeners have their own removal.
void Currency::RemoveListener(const engine::CallbackId& id) {
  _on_currency_added.Remove(id);
}

void Currency::AddPurchaseListener(engine::CallbackId id, Action action) {
  _on_currency_purchased.Add(std::move(id), std::move(action));
}

void Currency::RemovePurchaseListener(const engine::CallbackId& id) {
  _on_currency_purchased.Remove(id);
}

void Currency::AddRefundListener(engine::CallbackId id, Action action) {
  engine::Logf("{0} AddRefundListener {1}", name(), id.name);
  _on_currency_refunded.Add(std::move(id), std::move(action));
}

void Currency::RemoveRefundListener(const engine::CallbackId& id) {
  engine::Logf("{0} RemoveRefundListener {1}", name(), id.name);
  _on_currency_refunded.Remove(id);
}

// --- Cost pairings ---------------------------------------------------------------------------

bool CurrencyCostPairing::Enough() const {
  return currency != nullptr && cost <= currency->Value();
}

void CurrencyCostPairing::Purchase() {
  if (currency != nullptr) currency->Purchase(cost);
}

void CurrencyCostPairingIdleAttribute::Load(
    const User::Data::UserDataWorldContainer& user_data_world_container) {
  if (cost == nullptr) return;
  // The attribute's own key names its level in the prestige integers; a level that was never saved
  // loads as 0.
  cost->LoadCascade(user_data_world_container.data.ints_prestige.Get(cost->key, 0));
}

void CurrencyCostPairingIdleAttribute::Save(
    User::Data::UserDataWorldContainer& user_data_world_container) const {
  if (cost == nullptr) return;
  user_data_world_container.data.ints_prestige.Set(cost->key, cost->GetCascadeLevel());
}

bool CurrencyCostPairingIdleAttribute::Enough() const {
  return currency != nullptr && cost != nullptr && cost->next_cost() <= currency->Value();
}

// Only pays. The level rises through a separate LevelUp call, so callers should go on to that only
// when this returns true.
bool CurrencyCostPairingIdleAttribute::Purchase() {
  return currency != nullptr && cost != nullptr && currency->Purchase(cost->next_cost());
}

// Repays next_cost() as it stands at the time of the call, not a remembered price.
void CurrencyCostPairingIdleAttribute::Refund() {
  if (currency != nullptr && cost != nullptr) currency->Refund(cost->next_cost());
}

void CurrencyCostPairingIdleAttribute::LevelUp() {
  if (cost != nullptr) cost->LevelUp();
}

// --- CurrencyListener ------------------------------------------------------------------------

void CurrencyListener::Add(const engine::Box& info) {
  // The payload must be a boxed double; anything else is logged and adds nothing.
  const double* amount = info.As<double>();
  if (amount == nullptr) {
    engine::LogWarning(fmt::format("{} CurrencyListener.Add needs an amount", name()));
    return;
  }
  if (_currency != nullptr) _currency->Add(*amount, true);
}

void CurrencyListener::TutorialAdd() {
  CurrencyPair pair(_tutorial_amount, object().position());
  // Raised before Add, so the animation event goes out while the currency still holds the old
  // balance.
  if (_show_currency_animation_ui != nullptr) {
    _show_currency_animation_ui->Raise(name(), engine::Box::Ref(pair));
  }
  if (_currency != nullptr) _currency->Add(_tutorial_amount, true);
}

// --- CurrencyUIPanel -------------------------------------------------------------------------

void CurrencyUIPanel::Start() {
  // The designer's field alone subscribes nothing; passing it through SetCurrency does.
  SetCurrency(_currency);
}

void CurrencyUIPanel::SetCurrency(Currency* currency) {
  // Unsubscribes through subscribed_ because _currency is a public field and may already name
  // another currency than the one holding the callback.
  if (subscribed_ != nullptr) subscribed_->on_currency_changed.Remove(UpdatePanelId());
  subscribed_ = nullptr;
  _currency = currency;
  if (_currency == nullptr) return;
  if (_image != nullptr && _currency->Type() != nullptr) {
    _image->sprite = _currency->Type()->icon;
    _image->color = _currency->Type()->icon_color;
  }
  // The callback captures this, so OnDestroy has to remove it before the panel goes away.
  _currency->on_currency_changed.Add(UpdatePanelId(), [this](double value) { UpdatePanel(value); });
  subscribed_ = _currency;
  // A count still running for the previous currency would otherwise overwrite the figure written
  // next.
  counting_.Kill();
  Write(_currency->Value());
}

void CurrencyUIPanel::UpdatePanel(double value) {
  counting_.Kill();
  // Counting needs a figure already on screen to start from. An infinite balance is written
  // directly, because interpolating towards it would give infinity times zero, which is not a
  // number.
  const bool count_up = shown_set_ && value > shown_ && std::isfinite(value) &&
                        std::isfinite(_count_up_duration) && _count_up_duration > 0;
  if (!count_up) {
    Write(value);
    return;
  }
  // Copied because Write moves shown_ at each step. From 100 to 200, t = 0.25 shows 125; if 300
  // arrives then, the next count starts at 125. At the end the exact value is written, so rounding
  // leaves no trace.
  const double from = shown_;
  counting_ =
      host()
          .tweens()
          .To<float>(
              &object(), [] { return 0.0f; },
              [this, from, value](float t) { Write(t >= 1 ? value : from + (value - from) * t); },
              1.0f, _count_up_duration)
          .SetDelay(std::isfinite(_count_up_delay) ? std::max(_count_up_delay, 0.0f) : 0.0f)
          .SetEase(engine::Ease::kOutQuad);
}

void CurrencyUIPanel::Write(double value) {
  // Follows the figure on screen, which lags behind the balance during a count.
  shown_ = value;
  shown_set_ = true;
  if (_text != nullptr) _text->text = Utilities::DisplayNumberConverter::ConvertNumber(value);
}

void CurrencyUIPanel::OnDestroy() {
  if (subscribed_ != nullptr) subscribed_->on_currency_changed.Remove(UpdatePanelId());
  subscribed_ = nullptr;
}

// --- CurrencyAnalytics -----------------------------------------------------------------------

void CurrencyAnalytics::Load(int curr_tier) {
  Curr_tier = curr_tier;
  if (Currency == nullptr) {
    engine::LogWarning(fmt::format("{} CurrencyAnalytics has no currency to track", name()));
    return;
  }
  Currency->on_currency_changed.Add(CurrencyUpdatedId(),
                                    [this](double value) { CurrencyUpdated(value); });
}

// Also unsubscribes, so tracking stops here until Load is called again.
int CurrencyAnalytics::Save() {
  if (Currency != nullptr) Currency->on_currency_changed.Remove(CurrencyUpdatedId());
  return Curr_tier;
}

void CurrencyAnalytics::CurrencyUpdated(double /*value*/) {
  if (Currency == nullptr) return;
  // One gain can cross several thresholds. With tiers 100, 500 and 1000, Curr_tier 0 and a
  // lifetime total of 600, the loop reports 0 and 1 and stops at 2. The range check also ends it
  // after the last tier and for a saved index outside the list.
  while (Curr_tier >= 0 && Curr_tier < static_cast<int>(Currency_tiers.size()) &&
         Currency->Value_lifetime() >= Currency_tiers[static_cast<std::size_t>(Curr_tier)]) {
    const double threshold = Currency_tiers[static_cast<std::size_t>(Curr_tier)];
    engine::Logf("{0} Currency reached new tier currency: {1}, tier: {2}", name(),
                 engine::FormatGeneral(Currency->Value_lifetime()),
                 engine::FormatGeneral(threshold));
    if (Currency_tier_reached != nullptr) {
      Currency_tier_reached->Raise(name(), engine::FormatN0(Curr_tier));
    }
    ++Curr_tier;
  }
}

// --- Saved balances --------------------------------------------------------------------------

void LoadWorldCurrencies(const User::Data::UserDataWorld& world, const WorldCurrencies& currencies,
                         double starting_gold, double starting_edits) {
  const auto& doubles = world.doubles;
  // A world without saved coins starts with the designer's "coins_default" for the table, or,
  // when the designer names none, with the world's starting gold.
  const double coins_default = doubles.GetDefaultKey("coins_default", starting_gold);
  // Balance and lifetime total fall back separately: with a fallback of 50, a saved balance of 250
  // without a saved lifetime loads as 250 and 50.
  const auto load = [&doubles](Currency* currency, const std::string& key, double fallback) {
    if (currency == nullptr) return;
    currency->Load(doubles.Get(key, fallback), doubles.Get(key + "_lifetime", fallback));
  };
  load(currencies.coins, "coins", coins_default);
  load(currencies.gems, "gems", starting_edits);
  load(currencies.edits, "edits", starting_edits);
  // The trackers must come after the currencies, because Currency::Load clears the list they
  // subscribe to.
  if (currencies.coins_analytics != nullptr)
    currencies.coins_analytics->Load(world.ints.Get("coins_multiple", 0));
  if (currencies.gems_analytics != nullptr)
    currencies.gems_analytics->Load(world.ints.Get("gems_multiple", 0));
}

void SaveWorldCurrencies(User::Data::UserDataWorld& world, const WorldCurrencies& currencies) {
  // Writes the same key pair that loading reads, such as "coins" and "coins_lifetime"; an unset
  // currency leaves its saved values untouched.
  const auto save = [&world](Currency* currency, const std::string& key) {
    if (currency == nullptr) return;
    world.doubles.Set(key, currency->Value());
    world.doubles.Set(key + "_lifetime", currency->Value_lifetime());
  };
  save(currencies.coins, "coins");
  save(currencies.gems, "gems");
  save(currencies.edits, "edits");
  if (currencies.coins_analytics != nullptr)
    world.ints.Set("coins_multiple", currencies.coins_analytics->Save());
  if (currencies.gems_analytics != nullptr)
    world.ints.Set("gems_multiple", currencies.gems_analytics->Save());
}
