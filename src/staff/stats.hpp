#pragma once

// A staff member's stats: one Stat per skill, each a current value against a default (the
// maximum or base), and the StatsController that holds them on the character.

#include <functional>

#include "engine/object.hpp"

namespace NPC {

// One stat of a staff member. Changes that a player would see (the current value moving) call
// `on_has_changed`; setting the stat up or rebasing it does not. Add and Subtract that clamp
// notify twice: once with the overshoot, once with the clamped value.
class Stat : public engine::Component {
 public:
  template <class Table>
  static void Describe(Table& t) {
    t.Field("percent_modifier", &Stat::percent_modifier);
    t.Field("_current_value", &Stat::_current_value);
    t.Field("_default_value", &Stat::_default_value);
  }

  std::function<void()> on_has_changed;  // may be unset
  float percent_modifier = 1;
  float _current_value = 0;
  float _default_value = 0;

  float current_value() const { return _current_value; }
  void set_current_value(float value);  // stores and notifies
  float default_value() const { return _default_value; }
  void set_default_value(float value) { _default_value = value; }  // stores only

  // Full at `default_value`, modifier back to 1; no notification.
  void Setup(float default_value);
  void Setup(float default_value, std::function<void()> on_has_changed_callback);
  // Rebases the stat: current = modifier × the new value; no notification.
  void UpdateDefaultValue(float new_value);
  // current = default × the new modifier; notifies.
  void AdjustBy(float new_percent_modifier);
  // Nothing when already at or below 0 unless negatives are allowed; otherwise subtracts and
  // notifies, and clamps a fall below 0 (notifying again) unless negatives are allowed.
  void Subtract(float value, bool can_go_negative = false);
  // Subtract of default × value.
  void SubtractPercent(float value, bool can_go_negative = false);
  // Nothing when already at or above the default unless going over is allowed; otherwise adds
  // and notifies, and clamps a rise past the default (notifying again) unless allowed.
  void Add(float value, bool can_go_over_max = false);
  // Add of default × value.
  void AddPercent(float value, bool can_go_over_max = false);
  // Stats carry no effects yet.
  void ClearEffects() {}

 private:
  void Notify() const;
};

// The stats of a staff member, in the order the character lists them.
class StatsController : public engine::Component {
 public:
  template <class Table>
  static void Describe(Table& t) {
    t.Field("animation", &StatsController::animation);
    t.Field("writing", &StatsController::writing);
    t.Field("voice_acting", &StatsController::voice_acting);
    t.Field("sound", &StatsController::sound);
    t.Field("focus", &StatsController::focus);
    t.Field("speed", &StatsController::speed);
    t.Field("stamina", &StatsController::stamina);
  }

  Stat* animation = nullptr;
  Stat* writing = nullptr;
  Stat* voice_acting = nullptr;
  Stat* sound = nullptr;
  Stat* focus = nullptr;
  Stat* speed = nullptr;
  Stat* stamina = nullptr;

  // The stats are set up by their owner; nothing to do here.
  void Setup() {}
};

}  // namespace NPC
