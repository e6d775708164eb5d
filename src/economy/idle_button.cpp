/*
 * Connects idle attributes to their upgrade buttons and runs the game-speed toggle. Setup binds an
 * attribute and the click handlers; a click upgrades first and then redraws from the attribute,
 * which holds the actual state. Whether a button can be pressed is polled by coroutines, so
 * balance changes made elsewhere show up without a notification. The combined button pays for one
 * level attribute and raises its companions along with it, with sub-rows showing their values.
 * Widgets are optional nearly everywhere, and OnCloned redirects their pointers when a prefab is
 * copied.
 */
#include "economy/idle_button.hpp"

#include <fmt/format.h>

#include "core/display_number_converter.hpp"
#include "core/shared.hpp"
#include "economy/currency.hpp"
#include "economy/idle_attribute.hpp"
#include "engine/format.hpp"
#include "engine/log.hpp"

namespace {

// Lets a prefab leave out labels: a missing one is skipped, so callers need no checks of their
// own.
void SetText(engine::ui::Text* text, std::string value) {
  if (text != nullptr) text->text = std::move(value);
}

void Show(engine::Component* widget, bool shown) {
  if (widget != nullptr) widget->SetEnabled(shown);
}

// An empty name when the attribute has no currency or the currency has no type.
std::string CurrencyIcon(const IdleAttribute& attribute) {
  const Currency* currency = attribute.GetCurrency();
  if (currency == nullptr || currency->Type() == nullptr) return {};
  return currency->Type()->icon;
}

// " +25.0%" for a buff of 1.25; nothing without a bonus.
std::string BonusText(double buff) {
  if (buff <= 1) return {};
  return " +" + engine::FormatF1(buff * 100 - 100) + "%";
}

// Level within the tier as a fill; a tier of one level shows full.
float TierFill(const IdleAttribute& attribute) {
  // The last level is max_level - 1, so level 2 of 5 fills 2 / 4 = 0.5. The check below also keeps
  // a span of 0 from being divided by.
  const int span = attribute.curr_tier_max_level() - 1;
  if (span <= 0) return 1.0f;
  return static_cast<float>(attribute.curr_tier_curr_level()) / static_cast<float>(span);
}

}  // namespace

// --- Tooltip ---------------------------------------------------------------------------------

void TooltipControls::Pressed() const {
  if (canvas != nullptr) canvas->SetActive(true);
}

void TooltipControls::Released() const {
  if (canvas != nullptr) canvas->SetActive(false);
}

// --- IdleButton ------------------------------------------------------------------------------

void IdleButton::Setup(std::function<void()> action, IdleAttribute* idle_attribute) {
  // Stored even when null, which turns Upgrade, UpdateDetails and the polling into no-ops.
  _idle_attribute = idle_attribute;
  if (_idle_attribute == nullptr) {
    engine::LogWarning(fmt::format("{} IdleButton.Setup without an attribute", name()));
    return;
  }
  SetText(_value_label_text, _idle_attribute->display_name);
  UpdateDetails();
  if (_button != nullptr) {
    // Drops the handlers of an earlier Setup, so that a button that is set up again does not act
    // twice per click. Upgrade is added before UpdateDetails because the redraw has to see the new
    // level.
    _button->on_click.Clear();
    _button->on_click.Add({this, "Upgrade"}, [this] { Upgrade(); });
    _button->on_click.Add({this, "UpdateDetails"}, [this] { UpdateDetails(); });
    if (action) _button->on_click.Add({this, "action"}, std::move(action));
  }
  if (!_idle_attribute->description.empty()) {
    SetText(_tool_tip_text, _idle_attribute->description);
    if (_tooltip_button != nullptr) _tooltip_button->object().SetActive(true);
    // The canvas starts hidden; holding the tooltip button is what brings it up. Without a
    // description the tooltip button itself disappears.
    if (_tooltip_canvas != nullptr) _tooltip_canvas->SetActive(false);
  } else if (_tooltip_button != nullptr) {
    _tooltip_button->object().SetActive(false);
  }
}

// The result is ignored: IdleAttribute::Upgrade does its own checks, so a click that cannot be
// paid for changes nothing.
void IdleButton::Upgrade() {
  if (_idle_attribute != nullptr) _idle_attribute->Upgrade();
}

void IdleButton::UpdateDetails() {
  if (_idle_attribute == nullptr) return;
  const IdleAttribute& attribute = *_idle_attribute;
  const double buff = attribute.buff_value();
  const double v = attribute.curr_value();

  SetText(_bonus_text, BonusText(buff));
  SetText(_units_text, attribute.display_units);
  SetText(_units_text_2, attribute.display_units);
  SetText(_description_text, attribute.description);
  if (_currency_image != nullptr) _currency_image->sprite = CurrencyIcon(attribute);

  // The choice is made once, from the current value before the buff, and is used for the gain too,
  // so both numbers share a format. A value of 20 with a buff of 2 therefore shows as 40 with two
  // decimals, although 40 is above the limit.
  const auto format = [two_decimals = v < 30](double x) {
    return two_decimals ? engine::FormatF2(x) : engine::FormatN0(x);
  };
  SetText(_value_curr_text, format(buff * v));

  // Levels are shown zero-based here: tier 0, level 3 of 10 reads "t0 (3 / 9)".
  SetText(_value_curr_level_text,
          engine::FormatComposite("t{0} ({1} / {2})",
                                  {attribute.index, attribute.curr_tier_curr_level(),
                                   attribute.curr_tier_max_level() - 1}));
  if (_fill_image != nullptr) _fill_image->fill_amount = TierFill(attribute);

  if (attribute.CanLevelUp()) {
    SetText(_cost_text, engine::FormatN0(attribute.next_cost()));
    const double gain = attribute.diff_value().value_or(0);
    // A negative gain brings its own minus sign, and a gain of 0 gets no sign.
    SetText(_value_diff_text, (gain > 0 ? "+" : "") + format(buff * gain));
    Show(_currency_image, true);
  } else {
    SetText(_cost_text, "MAX");
    SetText(_value_diff_text, "--");
    Show(_currency_image, false);
  }

  // The text is set even while unlocked; is_locked alone decides whether the warning is visible.
  SetText(_unlock_warning_text, attribute.unlock_description);
  SetUnlockWarningStatus(attribute.is_locked);
}

// Switches the polling on or off, not the visibility. After it stops, the button keeps its last
// interactable state.
void IdleButton::SetActive(bool active) {
  if (active) {
    StartRoutine(CheckInteractable());
  } else {
    StopAllRoutines();
  }
}

engine::Routine IdleButton::CheckInteractable() {
  for (;;) {
    // The wait comes first, so the button keeps its previous state for the first quarter second.
    // The loop has no exit of its own and runs until the routines are stopped.
    co_await engine::WaitForSeconds{0.25f};
    if (_button != nullptr && _idle_attribute != nullptr) {
      _button->interactable = _idle_attribute->Enough() && _idle_attribute->CanLevelUp();
    }
  }
}

void IdleButton::SetUnlockWarningStatus(bool status) {
  if (_unlock_warning != nullptr) _unlock_warning->SetActive(status);
}

void IdleButton::SetUnlockWarningText(const std::string& warning) {
  SetText(_unlock_warning_text, warning);
}

// Points the widget pointers at the clone's own children; otherwise the copy would write into the
// original's widgets. A new widget pointer must be added here as well. The attribute is not
// mapped, because it is a shared asset and not part of the prefab.
void IdleButton::OnCloned(const engine::CloneMap& map) {
  _button = map.Map(_button);
  // The loop goes over the addresses of the members, so that the assignment replaces the members
  // and not local copies.
  for (engine::ui::Text** text :
       {&_bonus_text, &_cost_text, &_value_diff_text, &_value_curr_text, &_value_label_text,
        &_unlock_warning_text, &_value_curr_level_text, &_description_text, &_units_text,
        &_units_text_2, &_tool_tip_text})
    *text = map.Map(*text);
  for (engine::ui::Image** image : {&_fill_image, &_button_image, &_currency_image})
    *image = map.Map(*image);
  _unlock_warning = map.Map(_unlock_warning);
  _tooltip_button = map.Map(_tooltip_button);
  _tooltip_canvas = map.Map(_tooltip_canvas);
}

// --- CombinedSubIdleButton -------------------------------------------------------------------

void CombinedSubIdleButton::Setup(IdleAttribute* idle_attribute, float format_threshold) {
  _idle_attribute = idle_attribute;
  _format_threshold = format_threshold;
  if (_idle_attribute == nullptr) return;
  // A row shows either the icon or the units as its label, never both.
  const bool has_icon = !_idle_attribute->icon.empty();
  if (has_icon && _icon_image != nullptr) _icon_image->sprite = _idle_attribute->icon;
  Show(_icon_image, has_icon);
  if (!has_icon) SetText(_value_label_text, _idle_attribute->display_units);
  Show(_value_label_text, !has_icon);
  SetText(_tooltip_text, _idle_attribute->display_units);
  UpdateDetails();
  SetActive(true);
}

void CombinedSubIdleButton::UpdateDetails() {
  if (_idle_attribute == nullptr) return;
  const IdleAttribute& attribute = *_idle_attribute;
  const double buff = attribute.buff_value();
  const double v = attribute.curr_value();
  // Compared with the values before the buff, separately for the gain and the current value, so
  // the two can differ in format. With a threshold of 10, a gain of 2.5 and a buff of 1.25 give
  // 3.125, shown as "+3.1".
  const double t = _format_threshold;
  const std::string bonus = BonusText(buff);
  if (attribute.CanLevelUp()) {
    // While levels remain this label carries the buff bonus; at the top it is replaced by "MAX".
    SetText(_action_text, bonus);
    const double d = attribute.diff_value().value_or(0);
    SetText(_value_diff_text, (d >= 0 ? "+" : "") + (d < t ? engine::FormatF1(buff * d)
                                                           : engine::FormatN0(buff * d)));
  } else {
    SetText(_action_text, "MAX");
    SetText(_value_diff_text, "--");
  }
  SetText(_value_curr_text, v < t ? engine::FormatF1(buff * v) : engine::FormatN0(buff * v));
}

// Same duty as IdleButton::OnCloned, for the widgets of one row.
void CombinedSubIdleButton::OnCloned(const engine::CloneMap& map) {
  for (engine::ui::Text** text :
       {&_action_text, &_value_diff_text, &_value_curr_text, &_value_label_text, &_tooltip_text})
    *text = map.Map(*text);
  _icon_image = map.Map(_icon_image);
  _tooltip_button = map.Map(_tooltip_button);
  _tooltip_canvas = map.Map(_tooltip_canvas);
}

// --- CombinedIdleButton ----------------------------------------------------------------------

void CombinedIdleButton::Setup(std::function<void()> action_on_upgrade, IdleAttribute* level,
                               std::vector<IdleAttribute*> idle_attributes,
                               float format_threshold) {
  _idle_attributes = std::move(idle_attributes);
  _level = level;
  SetText(_value_label_text, "Stats");
  // Rows and attributes are paired by position. Spare rows are switched off, while attributes
  // beyond the last row go undisplayed but are still levelled by LevelCompanions.
  for (std::size_t i = 0; i < _sub_idle_buttons.size(); ++i) {
    CombinedSubIdleButton* row = _sub_idle_buttons[i];
    if (row == nullptr) continue;
    if (i < _idle_attributes.size()) {
      row->Setup(_idle_attributes[i], format_threshold);
    } else {
      row->SetActive(false);
    }
  }
  if (_level == nullptr) {
    engine::LogWarning(
        fmt::format("{} CombinedIdleButton.Setup without a level attribute", name()));
    return;
  }
  UpdateDetails();
  // Both buttons get the same chain and differ only in the first handler. The redraws follow the
  // upgrade, and StartChecks comes after them because the new price may be out of reach. The
  // action is copied for each button, not moved, since it is needed twice.
  const auto bind = [this, &action_on_upgrade](engine::ui::Button* button, bool max) {
    if (button == nullptr) return;
    button->on_click.Clear();
    if (max) {
      button->on_click.Add({this, "UpgradeMax"}, [this] { UpgradeMax(); });
    } else {
      button->on_click.Add({this, "Upgrade"}, [this] { Upgrade(); });
    }
    button->on_click.Add({this, "UpdateDetails"}, [this] { UpdateDetails(); });
    button->on_click.Add({this, "UpdateSubButtons"}, [this] { UpdateSubButtons(); });
    button->on_click.Add({this, "StartChecks"}, [this] { StartChecks(); });
    if (action_on_upgrade) button->on_click.Add({this, "action_on_upgrade"}, action_on_upgrade);
  };
  bind(_button, false);
  bind(_button_max, true);
}

bool CombinedIdleButton::CanLevelUp() const {
  return _level != nullptr && _level->CanLevelUp();
}
double CombinedIdleButton::GetNextCost() const {
  return _level == nullptr ? 0 : _level->next_cost();
}
double CombinedIdleButton::GetMaxCost() const {
  return _level == nullptr ? 0 : _level->MaxCost();
}

bool CombinedIdleButton::CurrencyHasEnough() const {
  return _level != nullptr && _level->MoreThan(_level->next_cost());
}

bool CombinedIdleButton::CurrencyHasEnoughMax() const {
  return _level != nullptr && _level->MoreThan(_level->MaxCost());
}

// Companions rise without payment, one step for each step bought on the main attribute, and raise
// their own level-up notifications.
void CombinedIdleButton::LevelCompanions() {
  for (IdleAttribute* companion : _idle_attributes)
    if (companion != nullptr) companion->LevelUp();
}

void CombinedIdleButton::Upgrade() {
  // With both checks passed the purchase below goes through, so companions cannot gain a level
  // that was not paid for.
  if (!CurrencyHasEnough() || !CanLevelUp()) return;
  _last_upgrade_count = 1;
  // Recorded before the upgrade; afterwards next_cost already belongs to the following step.
  _last_upgrade_cost = {_level->next_cost()};
  _level->Upgrade();
  LevelCompanions();
}

void CombinedIdleButton::UpgradeMax() {
  // Cleared first, so a press that buys nothing leaves an empty record. Upgrade differs: when
  // refused, it keeps the record of the previous purchase.
  _last_upgrade_cost.clear();
  _last_upgrade_count = 0;
  // Buys single steps at their own prices and tests the balance again before each, going on into
  // later tiers. Two steps at 10 and 12 leave a count of 2 and costs of 10 and 12. It ends at the
  // latest when the levels run out.
  while (CurrencyHasEnough() && CanLevelUp()) {
    ++_last_upgrade_count;
    _last_upgrade_cost.push_back(_level->next_cost());
    _level->Upgrade();
    LevelCompanions();
  }
}

void CombinedIdleButton::UpdateDetails() {
  if (_level == nullptr) return;
  // One-based and counted across tiers, unlike IdleButton: with tiers of 10 and 5, level 2 of the
  // second reads "13 / 15".
  SetText(_value_curr_level_text,
          engine::FormatComposite("{0} / {1}",
                                  {_level->CurrTotalLevel() + 1, _level->CurrTotalMaxLevel()}));
  SetText(_action_text, "");
  if (_fill_image != nullptr) _fill_image->fill_amount = CanLevelUp() ? TierFill(*_level) : 1.0f;
  UpdateButtonDetails();
  UpdateButtonMaxDetails();
}

void CombinedIdleButton::UpdateButtonDetails() {
  if (_level == nullptr) return;
  if (CanLevelUp()) {
    SetText(_cost_text, Utilities::DisplayNumberConverter::ConvertNumber(_level->next_cost()));
    if (_currency_image != nullptr) _currency_image->sprite = CurrencyIcon(*_level);
    Show(_currency_image, true);
  } else {
    SetText(_cost_text, "MAX");
    // The sprite is cleared as well as hidden, so no old currency icon stays behind;
    // UpdateButtonDetails sets it again once a level can be bought.
    if (_currency_image != nullptr) _currency_image->sprite.clear();
    Show(_currency_image, false);
  }
}

void CombinedIdleButton::UpdateButtonMaxDetails() {
  if (_level == nullptr) return;
  if (CanLevelUp()) {
    // The sum of the steps left in the current tier, as MaxCost defines it.
    SetText(_cost_max_text, engine::FormatN0(_level->MaxCost()));
    if (_currency_max_image != nullptr) _currency_max_image->sprite = CurrencyIcon(*_level);
    Show(_currency_max_image, true);
  } else {
    SetText(_cost_max_text, "MAX");
    if (_currency_max_image != nullptr) _currency_max_image->sprite.clear();
    Show(_currency_max_image, false);
  }
}

void CombinedIdleButton::UpdateSubButtons() {
  // Rows that are switched off may have no attribute or an outdated one, so they are passed over.
  for (CombinedSubIdleButton* row : _sub_idle_buttons)
    if (row != nullptr && row->object().active_self()) row->UpdateDetails();
}

bool CombinedIdleButton::UpdateButtonActiveState() {
  bool usable = CurrencyHasEnough() && CanLevelUp();
  for (const auto& criterion : _interactability_functions) {
    if (!usable) break;
    // An empty function counts as met. The loop stops at the first refusal, so later criteria may
    // not be called and should have no side effects.
    usable = !criterion || criterion();
  }
  if (_button != nullptr) _button->interactable = usable;
  return usable;
}

bool CombinedIdleButton::UpdateButtonMaxActiveState() {
  const bool usable = CurrencyHasEnoughMax() && CanLevelUp();
  if (_button_max != nullptr) _button_max->interactable = usable;
  return usable;
}

// Updates both buttons at once and polls only for those that cannot be used yet. A usable button
// is not watched further until the next click or SetActive(true) comes back here.
void CombinedIdleButton::StartChecks() {
  if (!UpdateButtonActiveState()) StartRoutine(CheckUntilUsable(false));
  if (!UpdateButtonMaxActiveState()) StartRoutine(CheckUntilUsable(true));
}

engine::Routine CombinedIdleButton::CheckUntilUsable(bool max_button) {
  for (;;) {
    co_await engine::WaitForSeconds{1.0f};
    const bool usable = max_button ? UpdateButtonMaxActiveState() : UpdateButtonActiveState();
    // At the top level waiting is pointless, since no balance would make the button usable, so the
    // routine ends there too.
    if (usable || !CanLevelUp()) co_return;
  }
}

void CombinedIdleButton::SetActive(bool active) {
  // Stopping first keeps repeated activation from piling up polling routines.
  StopAllRoutines();
  if (active) StartChecks();
}

void CombinedIdleButton::OnCloned(const engine::CloneMap& map) {
  _button = map.Map(_button);
  _button_max = map.Map(_button_max);
  for (engine::ui::Text** text :
       {&_action_text, &_cost_text, &_cost_max_text, &_value_curr_level_text, &_value_label_text})
    *text = map.Map(*text);
  for (engine::ui::Image** image : {&_currency_image, &_currency_max_image, &_fill_image})
    *image = map.Map(*image);
  // Taken by reference so that the vector's entries themselves are replaced. The level and
  // companion attributes stay shared with the original.
  for (CombinedSubIdleButton*& row : _sub_idle_buttons) row = map.Map(row);
}

// --- SpeedUpButton ---------------------------------------------------------------------------

void SpeedUpButton::Apply(const SpeedUpSettings& settings) {
  _speed = settings._speed;
  _time_scale = settings._time_scale;
  _alt_sprite = settings._alt_sprite;
  _alt_button_image = settings._alt_button_image;
  _alt_sprite_state = settings._alt_sprite_state;
}

void SpeedUpButton::Start() {
  // Remembers the normal look while it is still on screen. ShowLook(false) restores from these
  // copies, so Start has to run before the first toggle or reset.
  if (_image != nullptr) _main_sprite = _image->sprite;
  if (_button_image != nullptr) _main_button_image = _button_image->sprite;
  _main_sprite_state = sprite_state;
  if (_button != nullptr) {
    _button->on_click.Add({this, "UpdateTimeScale"}, [this] { UpdateTimeScale(); });
  }
  if (_time_scale != nullptr) _time_scale->set_value(1);
}

void SpeedUpButton::ShowLook(bool alternate) {
  if (_image != nullptr) _image->sprite = alternate ? _alt_sprite : _main_sprite;
  if (_button_image != nullptr)
    _button_image->sprite = alternate ? _alt_button_image : _main_button_image;
  sprite_state = alternate ? _alt_sprite_state : _main_sprite_state;
}

void SpeedUpButton::Publish() {
  // Writes to the shared value that the rest of the game can read; curr_time_scale is this
  // button's own copy.
  if (_time_scale != nullptr) _time_scale->set_value(curr_time_scale);
}

void SpeedUpButton::UpdateTimeScale() {
  // The current scale decides the direction: with _speed at 2, one press goes from 1 to 2 and the
  // next back to 1. Toggling back needs a _speed of at least 1.5, since a lower one would still
  // count as normal speed.
  const bool speeding_up = curr_time_scale < 1.5f;
  engine::Logf("{0} UpdateTimeScale {1}", name(), engine::FormatBool(speeding_up));
  curr_time_scale = speeding_up ? _speed : 1.0f;
  ShowLook(speeding_up);
  Publish();
}

void SpeedUpButton::ResetTimeScale() {
  curr_time_scale = 1;
  ShowLook(false);
  Publish();
}

void SpeedUpButton::ReloadTimeScale() {
  // UpdateTimeScale toggles, so calling it at 2 would slow the game down. Resetting to 1 first
  // makes it speed up again, at the present _speed, which may differ from the remembered one after
  // Apply. The shared value passes through 1 on the way.
  const float remembered = curr_time_scale;
  ResetTimeScale();
  if (remembered > 1) UpdateTimeScale();
}

// The time scale is left alone, so a clone drives the same shared value.
void SpeedUpButton::OnCloned(const engine::CloneMap& map) {
  _image = map.Map(_image);
  _button_image = map.Map(_button_image);
  _button = map.Map(_button);
}

// --- CurrencyCostPairingUI -------------------------------------------------------------------

void CurrencyCostPairingUI::Setup(const std::string& icon, const std::string& text) {
  // The text arrives ready to show; formatting the amount is up to the caller.
  if (_icon != nullptr) _icon->sprite = icon;
  SetText(_text_mesh_pro_ugui, text);
}
