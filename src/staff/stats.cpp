/*
 * Keeps a number against its default and calls a hook when it moves: Add, Subtract and AdjustBy go
 * through set_current_value, while Setup and UpdateDefaultValue write the field directly and stay
 * silent.
 */
#include "staff/stats.hpp"

#include <utility>

namespace NPC {

void Stat::Notify() const {
  // Calling an empty std::function throws, so a stat without a listener skips the call.
  if (on_has_changed) on_has_changed();
}

void Stat::set_current_value(float value) {
  _current_value = value;
  Notify();
}

void Stat::Setup(float default_value) {
  _current_value = default_value;
  _default_value = default_value;
  percent_modifier = 1;
}

void Stat::Setup(float default_value, std::function<void()> on_has_changed_callback) {
  Setup(default_value);
  on_has_changed = std::move(on_has_changed_callback);
}

void Stat::UpdateDefaultValue(float new_value) {
  _current_value = percent_modifier * new_value;
  _default_value = new_value;
}

void Stat::AdjustBy(float new_percent_modifier) {
  percent_modifier = new_percent_modifier;
  set_current_value(_default_value * percent_modifier);
}

void Stat::Subtract(float value, bool can_go_negative) {
  if (_current_value <= 0 && !can_go_negative) return;
  set_current_value(_current_value - value);
  // With 3 left, taking 5 stores -2 and then 0, each with its own notification.
  if (_current_value < 0 && !can_go_negative) set_current_value(0);
}

void Stat::SubtractPercent(float value, bool can_go_negative) {
  // The value is a fraction of the default, not of what is left: 0.25 of a default of 80 takes 20.
  Subtract(_default_value * value, can_go_negative);
}

void Stat::Add(float value, bool can_go_over_max) {
  if (_current_value >= _default_value && !can_go_over_max) return;
  set_current_value(_current_value + value);
  if (_current_value > _default_value && !can_go_over_max) set_current_value(_default_value);
}

void Stat::AddPercent(float value, bool can_go_over_max) {
  Add(_default_value * value, can_go_over_max);
}

}  // namespace NPC
