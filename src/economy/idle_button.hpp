/*
 * Declares the widgets through which a player buys attribute levels, switches the game speed and
 * reads a price. Widget pointers start out null and are listed by name in a Describe template
 * where a class has one, while the attributes to buy are passed to Setup later. The two upgrade
 * buttons stand apart: one works on a single attribute, the other on a main attribute with a list
 * of companion rows. Press-and-hold hints share one small struct that is built on demand. The
 * speed button takes its values from a settings asset through Apply and shares the game speed
 * through a pointer.
 */
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/shared.hpp"
#include "engine/asset.hpp"
#include "engine/object.hpp"
#include "engine/routine.hpp"
#include "engine/ui.hpp"

// A forward declaration is enough here because this header holds just pointers to the type. Code
// that calls its members needs the full definition.
class IdleAttribute;

// Shows an optional hint panel while a button is held: the toolkit's press-and-hold button
// calls Pressed on the press and Released on the release.
struct TooltipControls {
  // Tooltip() in both row classes fills these by position in a braced list, so the order button,
  // canvas, text must stay in step with those two calls.
  engine::ui::Button* button = nullptr;
  engine::SceneObject* canvas = nullptr;
  engine::ui::Text* text = nullptr;

  // The struct has no field that could carry state from press to release, and each call to
  // Tooltip() builds a new one, so whatever the release needs has to be found through the three
  // pointers.
  void Pressed() const;
  void Released() const;
};

// Buys one level of one attribute per tap and shows its value, gain, price, tier and level.
class IdleButton : public engine::Component {
 public:
  engine::ui::Button* _button = nullptr;
  engine::ui::Text* _bonus_text = nullptr;
  engine::ui::Text* _cost_text = nullptr;
  engine::ui::Text* _value_diff_text = nullptr;
  engine::ui::Text* _value_curr_text = nullptr;
  engine::ui::Text* _value_label_text = nullptr;
  engine::ui::Text* _unlock_warning_text = nullptr;
  engine::ui::Text* _value_curr_level_text = nullptr;
  engine::ui::Text* _description_text = nullptr;
  engine::ui::Text* _units_text = nullptr;
  engine::ui::Text* _units_text_2 = nullptr;
  engine::ui::Text* _tool_tip_text = nullptr;
  engine::ui::Image* _fill_image = nullptr;
  engine::ui::Image* _button_image = nullptr;
  engine::ui::Image* _currency_image = nullptr;
  engine::SceneObject* _unlock_warning = nullptr;
  engine::ui::Button* _tooltip_button = nullptr;
  engine::SceneObject* _tooltip_canvas = nullptr;
  // A plain pointer without ownership: the attribute must live for as long as this button may use
  // it.
  IdleAttribute* _idle_attribute = nullptr;

  // The widgets, from the button's prefab; the attribute comes with Setup.
  template <class Table>
  static void Describe(Table& t) {
    // The string is handed to the table as the field's name and is independent of the C++
    // identifier. Renaming a member leaves its key as it was, while changing the string changes
    // the key that the table sees.
    t.Field("_button", &IdleButton::_button);
    t.Field("_bonus_text", &IdleButton::_bonus_text);
    t.Field("_cost_text", &IdleButton::_cost_text);
    t.Field("_value_diff_text", &IdleButton::_value_diff_text);
    t.Field("_value_curr_text", &IdleButton::_value_curr_text);
    t.Field("_value_label_text", &IdleButton::_value_label_text);
    t.Field("_unlock_warning_text", &IdleButton::_unlock_warning_text);
    t.Field("_value_curr_level_text", &IdleButton::_value_curr_level_text);
    t.Field("_description_text", &IdleButton::_description_text);
    t.Field("_units_text", &IdleButton::_units_text);
    t.Field("_units_text_2", &IdleButton::_units_text_2);
    t.Field("_tool_tip_text", &IdleButton::_tool_tip_text);
    t.Field("_fill_image", &IdleButton::_fill_image);
    t.Field("_button_image", &IdleButton::_button_image);
    t.Field("_currency_image", &IdleButton::_currency_image);
    t.Field("_unlock_warning", &IdleButton::_unlock_warning);
    t.Field("_tooltip_button", &IdleButton::_tooltip_button);
    t.Field("_tooltip_canvas", &IdleButton::_tooltip_canvas);
  }

  void Setup(std::function<void()> action, IdleAttribute* idle_attribute);
  void Upgrade();
  void UpdateDetails();
  void SetActive(bool active);
  void SetUnlockWarningStatus(bool status);
  void SetUnlockWarningText(const std::string& warning);
  // Inline forwarding keeps the press and release behaviour in TooltipControls, so this button and
  // the companion row cannot drift apart.
  void TooltipPressed() { Tooltip().Pressed(); }
  void TooltipReleased() { Tooltip().Released(); }

  void OnCloned(const engine::CloneMap& map) override;

 private:
  // Reads the three pointers at the moment of the call. Nothing is cached, so after OnCloned or
  // any other change of the pointers the next press already uses the new widgets.
  TooltipControls Tooltip() const { return {_tooltip_button, _tooltip_canvas, _tool_tip_text}; }
  engine::Routine CheckInteractable();
};

// One companion row of a combined button: an attribute that levels for free with the main one.
class CombinedSubIdleButton : public engine::Component {
 public:
  engine::ui::Text* _action_text = nullptr;
  engine::ui::Text* _value_diff_text = nullptr;
  engine::ui::Text* _value_curr_text = nullptr;
  engine::ui::Text* _value_label_text = nullptr;
  engine::ui::Text* _tooltip_text = nullptr;
  engine::ui::Image* _icon_image = nullptr;
  engine::ui::Button* _tooltip_button = nullptr;
  engine::SceneObject* _tooltip_canvas = nullptr;
  IdleAttribute* _idle_attribute = nullptr;
  float _format_threshold = 0;  // values below it show one decimal

  template <class Table>
  static void Describe(Table& t) {
    t.Field("_action_text", &CombinedSubIdleButton::_action_text);
    t.Field("_value_diff_text", &CombinedSubIdleButton::_value_diff_text);
    t.Field("_value_curr_text", &CombinedSubIdleButton::_value_curr_text);
    t.Field("_value_label_text", &CombinedSubIdleButton::_value_label_text);
    t.Field("_tooltip_text", &CombinedSubIdleButton::_tooltip_text);
    t.Field("_icon_image", &CombinedSubIdleButton::_icon_image);
    t.Field("_tooltip_button", &CombinedSubIdleButton::_tooltip_button);
    t.Field("_tooltip_canvas", &CombinedSubIdleButton::_tooltip_canvas);
    // The threshold has two ways in: it is a described field with a default of 0, and Setup takes
    // one as an argument as well. The attribute pointer, by contrast, is not in this table.
    t.Field("_format_threshold", &CombinedSubIdleButton::_format_threshold);
  }

  void Setup(IdleAttribute* idle_attribute, float format_threshold);
  void UpdateDetails();
  // Switches the whole scene object that carries the row, not just this component, so the row's
  // child widgets go with it.
  void SetActive(bool active) { object().SetActive(active); }
  void TooltipPressed() { Tooltip().Pressed(); }
  void TooltipReleased() { Tooltip().Released(); }

  void OnCloned(const engine::CloneMap& map) override;

 private:
  TooltipControls Tooltip() const { return {_tooltip_button, _tooltip_canvas, _tooltip_text}; }
};

// A main attribute that is paid for plus companions that level with it; buys one level or as
// many as the balance affords.
class CombinedIdleButton : public engine::Component {
 public:
  engine::ui::Button* _button = nullptr;
  engine::ui::Button* _button_max = nullptr;
  engine::ui::Text* _action_text = nullptr;
  engine::ui::Text* _cost_text = nullptr;
  engine::ui::Text* _cost_max_text = nullptr;
  engine::ui::Text* _value_curr_level_text = nullptr;
  engine::ui::Text* _value_label_text = nullptr;
  engine::ui::Image* _currency_image = nullptr;
  engine::ui::Image* _currency_max_image = nullptr;
  engine::ui::Image* _fill_image = nullptr;
  // The rows are separate components that are merely pointed to. They are described with the
  // prefab, whereas the attributes in the next list are not, so the two lists are filled at
  // different times.
  std::vector<CombinedSubIdleButton*> _sub_idle_buttons;
  std::vector<IdleAttribute*> _idle_attributes;
  IdleAttribute* _level = nullptr;
  // This count and the cost list below form one record, which GetLastUpgradeInfo returns as a
  // pair. Code that writes one has to write the other too. Until something is written, the pair is
  // 0 and an empty list.
  int _last_upgrade_count = 0;
  std::vector<double> _last_upgrade_cost;
  std::vector<std::function<bool()>> _interactability_functions;

  // The widgets and rows, from the button's prefab; the attributes come with Setup.
  template <class Table>
  static void Describe(Table& t) {
    t.Field("_button", &CombinedIdleButton::_button);
    t.Field("_button_max", &CombinedIdleButton::_button_max);
    t.Field("_action_text", &CombinedIdleButton::_action_text);
    t.Field("_cost_text", &CombinedIdleButton::_cost_text);
    t.Field("_cost_max_text", &CombinedIdleButton::_cost_max_text);
    t.Field("_value_curr_level_text", &CombinedIdleButton::_value_curr_level_text);
    t.Field("_value_label_text", &CombinedIdleButton::_value_label_text);
    t.Field("_currency_image", &CombinedIdleButton::_currency_image);
    t.Field("_currency_max_image", &CombinedIdleButton::_currency_max_image);
    t.Field("_fill_image", &CombinedIdleButton::_fill_image);
    t.Field("_sub_idle_buttons", &CombinedIdleButton::_sub_idle_buttons);
  }

  void Setup(std::function<void()> action_on_upgrade, IdleAttribute* level,
             std::vector<IdleAttribute*> idle_attributes, float format_threshold);
  void AddInteractableCriterion(std::function<bool()> is_interactable) {
    // Criteria are only ever appended: the class declares no way to remove one, and adding the
    // same function twice stores it twice. Whatever a function captures has to outlive the button.
    // An empty function is stored as it is, so pass one that can be called.
    _interactability_functions.push_back(std::move(is_interactable));
  }
  bool CanLevelUp() const;
  double GetNextCost() const;
  double GetMaxCost() const;
  bool CurrencyHasEnough() const;
  bool CurrencyHasEnoughMax() const;
  void Upgrade();
  void UpgradeMax();
  std::pair<int, std::vector<double>> GetLastUpgradeInfo() const {
    // The cost list is copied into the result, so a caller may keep it while later purchases
    // overwrite the fields.
    return {_last_upgrade_count, _last_upgrade_cost};
  }
  void UpdateDetails();
  void UpdateButtonDetails();
  void UpdateButtonMaxDetails();
  void UpdateSubButtons();
  bool UpdateButtonActiveState();
  bool UpdateButtonMaxActiveState();
  // Re-checks every second each button that is not usable now, until it is or no level is left.
  void StartChecks();
  void SetActive(bool active);

  void OnCloned(const engine::CloneMap& map) override;

 private:
  engine::Routine CheckUntilUsable(bool max_button);
  void LevelCompanions();
};

// A button look: the sprites a button shows when highlighted, pressed, selected or disabled.
struct SpriteState {
  // These are plain strings, so assigning a SpriteState copies a complete look and leaves no link
  // to the source. There is no sprite for the resting button here; the speed button keeps its
  // image names in separate strings beside this struct.
  std::string highlighted_sprite;
  std::string pressed_sprite;
  std::string selected_sprite;
  std::string disabled_sprite;

  template <class Table>
  static void Describe(Table& t) {
    t.Field("highlighted_sprite", &SpriteState::highlighted_sprite);
    t.Field("pressed_sprite", &SpriteState::pressed_sprite);
    t.Field("selected_sprite", &SpriteState::selected_sprite);
    t.Field("disabled_sprite", &SpriteState::disabled_sprite);
  }
};

// The designer values of the game-speed toggle.
class SpeedUpSettings : public engine::Asset {
 public:
  static constexpr std::string_view kTypeName = "SpeedUpSettings";

  // The default is the same as the one in SpeedUpButton, so a button without settings and one with
  // untouched settings use the same factor of 2. Change both together.
  float _speed = 2;
  // Points to a shared value rather than holding a number: whoever holds the same SharedFloat sees
  // the same speed.
  Utilities::Generic::SharedFloat* _time_scale = nullptr;
  std::string _alt_sprite;
  std::string _alt_button_image;
  SpriteState _alt_sprite_state;

  template <class Table>
  static void Describe(Table& t) {
    t.Field("_speed", &SpeedUpSettings::_speed);
    t.Field("_time_scale", &SpeedUpSettings::_time_scale);
    t.Field("_alt_sprite", &SpeedUpSettings::_alt_sprite);
    t.Field("_alt_button_image", &SpeedUpSettings::_alt_button_image);
    // Passed to the table as one nested field, whose parts are named by SpriteState's own
    // Describe.
    t.Field("_alt_sprite_state", &SpeedUpSettings::_alt_sprite_state);
  }
};

// Toggles the shared game speed between 1 and a faster factor, with a look for each.
class SpeedUpButton : public engine::Component {
 public:
  engine::ui::Image* _image = nullptr;
  engine::ui::Image* _button_image = nullptr;
  engine::ui::Button* _button = nullptr;
  std::string _alt_sprite;
  std::string _alt_button_image;
  SpriteState _alt_sprite_state;
  // The main look has its own fields because the button alternates between two looks. If the shown
  // look were the only copy, switching to the alternate would lose what has to come back
  // afterwards.
  std::string _main_sprite;
  std::string _main_button_image;
  SpriteState _main_sprite_state;
  SpriteState sprite_state;  // the look the button has now
  Utilities::Generic::SharedFloat* _time_scale = nullptr;
  // Starts at 1, the normal speed. With the default factor the toggle moves between 1 and 2.
  float curr_time_scale = 1;
  float _speed = 2;

  // Takes the factor, the shared scale and the alternate look from the authored settings.
  void Apply(const SpeedUpSettings& settings);
  void UpdateTimeScale();
  void ResetTimeScale();
  void ReloadTimeScale();

  void Start() override;
  void OnCloned(const engine::CloneMap& map) override;

 private:
  void ShowLook(bool alternate);
  void Publish();
};

// A currency icon with a price.
class CurrencyCostPairingUI : public engine::Component {
 public:
  template <class Table>
  static void Describe(Table& t) {
    // The fields are declared further down, which is allowed because the bodies of member
    // functions are compiled as if the class were already complete.
    t.Field("_icon", &CurrencyCostPairingUI::_icon);
    t.Field("_text_mesh_pro_ugui", &CurrencyCostPairingUI::_text_mesh_pro_ugui);
  }

  engine::ui::Image* _icon = nullptr;
  engine::ui::Text* _text_mesh_pro_ugui = nullptr;

  void Setup(const std::string& icon, const std::string& text);
  void SetActive(bool active) { object().SetActive(active); }

  void OnCloned(const engine::CloneMap& map) override {
    // A copied component starts with the original's pointers. Mapping them to the copy's own
    // widgets keeps the copy from writing its icon and price into the original. A widget pointer
    // added to this class needs a line here as well.
    _icon = map.Map(_icon);
    _text_mesh_pro_ugui = map.Map(_text_mesh_pro_ugui);
  }
};
