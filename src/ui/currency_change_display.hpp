#pragma once

#include <string>

#include "core/game_event.hpp"
#include "engine/callbacks.hpp"
#include "engine/object.hpp"
#include "engine/ui.hpp"
#include "staff/npc_ui.hpp"

class Currency;

namespace Utilities {

// What the balance display does when its currency moves: a gain rises over it as "+200" in the
// gain colour and sends a few coins flying to it (raised on `_show_currency_animation_ui` from
// where the player just tapped, or from the middle of the screen when nothing was tapped this
// frame); a purchase rises as "-1,500" in the colour of bad values. An amount that rounds to 0
// shows nothing.
//
// A load of the balance drops the currency's gain listeners: Listen runs again after each load.
class CurrencyChangeDisplay : public engine::Component {
 public:
  Currency* _currency = nullptr;
  NPC::RisingTextDisplay* _rising_text = nullptr;
  GameEventData* _show_currency_animation_ui = nullptr;
  engine::ui::Canvas* _canvas = nullptr;  // the screen the coins fly over; set by the scene
  std::string _gain_prefix = "+";
  std::string _spend_prefix = "-";

  template <class Table>
  static void Describe(Table& t) {
    t.Field("_currency", &CurrencyChangeDisplay::_currency);
    t.Field("_rising_text", &CurrencyChangeDisplay::_rising_text);
    t.Field("_show_currency_animation_ui", &CurrencyChangeDisplay::_show_currency_animation_ui);
    t.Field("_gain_prefix", &CurrencyChangeDisplay::_gain_prefix);
    t.Field("_spend_prefix", &CurrencyChangeDisplay::_spend_prefix);
  }

  // Hears the currency's gains and purchases (once, however often it is called).
  void Listen();
  void Gained(double amount);
  void Spent(double amount);

  void Start() override { Listen(); }
  void OnDestroy() override;
  void OnCloned(const engine::CloneMap& map) override { _rising_text = map.Map(_rising_text); }

 private:
  engine::CallbackId GainedId() const { return {this, "Gained"}; }
  engine::CallbackId SpentId() const { return {this, "Spent"}; }
  // Where the coins start, in canvas units from the bottom-left corner.
  glm::vec2 FlightStart() const;

  Currency* heard_ = nullptr;
};

void RegisterUiComponents(engine::ComponentTypes& types);

}  // namespace Utilities
