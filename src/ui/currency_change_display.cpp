/*
 * Turns a currency's gain and purchase callbacks into rising texts and, for gains, an event that
 * carries where the coins start. Listen subscribes and remembers the currency in `heard_`;
 * OnDestroy uses that pointer to unsubscribe, as the callbacks capture `this`.
 */
#include "ui/currency_change_display.hpp"

#include <cmath>

#include "economy/currency.hpp"
#include "engine/format.hpp"
#include "engine/host.hpp"
#include "engine/input.hpp"
#include "engine/prefab.hpp"
#include "staff/npc_ui.hpp"
#include "ui/attention_glow.hpp"

namespace Utilities {

void CurrencyChangeDisplay::Listen() {
  // Unsubscribes from the currency heard before, which may differ from `_currency` by now; without
  // this a second call could count one gain twice.
  if (heard_ != nullptr) {
    heard_->RemoveListener(GainedId());
    heard_->RemovePurchaseListener(SpentId());
  }
  heard_ = _currency;
  if (heard_ == nullptr) return;
  heard_->AddAddListener(GainedId(), [this](double amount) { Gained(amount); });
  heard_->AddPurchaseListener(SpentId(), [this](double amount) { Spent(amount); });
}

void CurrencyChangeDisplay::OnDestroy() {
  if (heard_ == nullptr) return;
  heard_->RemoveListener(GainedId());
  heard_->RemovePurchaseListener(SpentId());
  heard_ = nullptr;
}

glm::vec2 CurrencyChangeDisplay::FlightStart() const {
  const glm::vec2 canvas_size = _canvas != nullptr ? _canvas->size : glm::vec2(0.0f);
  const float scale =
      _canvas != nullptr && _canvas->scale_factor > 0 ? _canvas->scale_factor : 1.0f;
  const engine::Input& input = host().input();
  const bool tapped = input.GetButtonDown(0) || input.GetButtonUp(0);
  if (!tapped) return canvas_size * 0.5f;
  // The pointer is in pixels from the top-left; the coins fly in canvas units from the
  // bottom-left.
  const glm::vec2 pointer = input.pointer_position() / scale;
  // At scale 2 on a canvas 540 units high, a pointer at (400, 200) pixels becomes (200, 100) and
  // then (200, 440).
  return {pointer.x, canvas_size.y - pointer.y};
}

namespace {

// Whether the amount shows as anything but "0" (amounts are shown rounded, halves to even).
bool Shows(double amount) {
  // 0.5 rounds to 0 and stays hidden, while 0.6 rounds to 1 and shows. Negative, NaN and infinite
  // amounts are refused as well.
  return std::isfinite(amount) && std::nearbyint(amount) > 0;
}

}  // namespace

void CurrencyChangeDisplay::Gained(double amount) {
  if (!Shows(amount)) return;
  if (_rising_text != nullptr) _rising_text->Show(_gain_prefix + engine::FormatN0(amount), "", 1);
  if (_show_currency_animation_ui != nullptr) {
    CurrencyPair pair(amount, glm::vec3(0.0f));
    pair.from_position_screen = glm::vec3(FlightStart(), 0.0f);
    _show_currency_animation_ui->Raise(name(), engine::Box::Ref(pair));
  }
}

void CurrencyChangeDisplay::Spent(double amount) {
  if (!Shows(amount)) return;
  if (_rising_text != nullptr) _rising_text->ShowBad(_spend_prefix + engine::FormatN0(amount), "");
}

void RegisterUiComponents(engine::ComponentTypes& types) {
  types.Register<CurrencyChangeDisplay>("CurrencyChangeDisplay");
  types.Register<AttentionGlow>("AttentionGlow");
}

}  // namespace Utilities
