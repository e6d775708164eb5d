#pragma once

// Prestige: the studio trades its world's money and progress for gems, and spends gems on
// prestige attributes whose levels survive every prestige.
//
// A prestige (PrestigeManager::Do) runs in this order:
//   1. the gems are computed and paid, and remembered for the notice after the reload;
//   2. the tier and wave counters go back to 0 (no one is told);
//   3. the prestige count rises, and the prestige channels are raised;
//   4. a tenth of a second later: the save notification, the prestige reset of the world's data,
//      then the reload of the game level, after which the manager starts again: it reloads the
//      prestige attributes and shows the gems notice once.

#include <cstdint>
#include <string>
#include <vector>

#include "core/game_event.hpp"
#include "core/shared.hpp"
#include "economy/currency.hpp"
#include "economy/idle_attribute.hpp"
#include "economy/idle_button.hpp"
#include "engine/object.hpp"
#include "engine/prefab.hpp"
#include "engine/routine.hpp"
#include "engine/ui.hpp"
#include "persistence/user_data_containers.hpp"
#include "worlds/world_data.hpp"

namespace World {

// Gems of a prestige at a tier and a wave within it: the largest whole number not above
// (1.5^tier + 10 * tier + wave)^2, all in 32-bit float.
double PrestigeGems(std::int32_t tier_index, std::int32_t wave_within_tier_index);

class PrestigeManager : public engine::Component {
 public:
  User::Data::UserDataWorldContainer* _data_world = nullptr;
  Currency* _gems = nullptr;
  GameEvent* _reset_data_prestige = nullptr;
  GameEvent* _reload_game_level = nullptr;
  GameEvent* _save_notification = nullptr;
  GameEvent* _prestige = nullptr;
  GameEventString* _prestige_string = nullptr;
  GameEventString* _prestiged_at_wave = nullptr;
  std::vector<IdleAttribute*> _prestige_attributes;
  GameEventData* _show_notification = nullptr;
  Utilities::Generic::SharedDouble* _prestige_gems_to_gain = nullptr;
  Utilities::Generic::SharedInt* _prestiges = nullptr;
  Utilities::Generic::SharedInt* _current_tier = nullptr;
  Utilities::Generic::SharedInt* _current_wave_within_tier = nullptr;
  WorldContainer* _world_container = nullptr;
  std::int32_t _current_tier_index = 0;
  std::int32_t _current_wave_within_tier_index = 0;
  std::int32_t _current_wave_index = 0;

  template <class Table>
  static void Describe(Table& t) {
    t.Field("_data_world", &PrestigeManager::_data_world);
    t.Field("_gems", &PrestigeManager::_gems);
    t.Field("_reset_data_prestige", &PrestigeManager::_reset_data_prestige);
    t.Field("_reload_game_level", &PrestigeManager::_reload_game_level);
    t.Field("_save_notification", &PrestigeManager::_save_notification);
    t.Field("_prestige", &PrestigeManager::_prestige);
    t.Field("_prestige_string", &PrestigeManager::_prestige_string);
    t.Field("_prestiged_at_wave", &PrestigeManager::_prestiged_at_wave);
    t.Field("_prestige_attributes", &PrestigeManager::_prestige_attributes);
    t.Field("_show_notification", &PrestigeManager::_show_notification);
    t.Field("_prestige_gems_to_gain", &PrestigeManager::_prestige_gems_to_gain);
    t.Field("_prestiges", &PrestigeManager::_prestiges);
    t.Field("_current_tier", &PrestigeManager::_current_tier);
    t.Field("_current_wave_within_tier", &PrestigeManager::_current_wave_within_tier);
    t.Field("_world_container", &PrestigeManager::_world_container);
  }

  void Start() override;
  void OnDestroy() override;
  // What a start does; the reload of the game level runs it again.
  void Begin();

  double GetNewPrestigePoints();
  void UpdatePrestigePointsToGain() { GetNewPrestigePoints(); }
  double GetCurrPrestigePoints() const { return _gems == nullptr ? 0.0 : _gems->Value(); }
  bool CanPrestigeMoreTimes() const;
  std::int32_t prestiges() const { return _prestiges == nullptr ? 0 : _prestiges->Value(); }
  void Do();
  void SavePrestigeAttributes();
  void LoadPrestigeAttributes();
  void AlertPrestigeInfo();

 private:
  User::Data::UserDataWorld* world() const { return _data_world == nullptr ? nullptr : &_data_world->data; }
  std::string AttributeKey(const IdleAttribute& attribute, const char* what) const;
  engine::Routine ResetGameLater();
  void ResetGame();
};

// Counts the studio's progress for prestige: every raise of the progress channel (a release) is
// one more wave within the tier, and the furthest wave reached is kept with the prestige data.
class PrestigeProgress : public engine::Component {
 public:
  User::Data::UserDataWorldContainer* _data_world = nullptr;
  GameEvent* _progress = nullptr;
  Utilities::Generic::SharedInt* _current_tier = nullptr;
  Utilities::Generic::SharedInt* _current_wave_within_tier = nullptr;

  template <class Table>
  static void Describe(Table& t) {
    t.Field("_data_world", &PrestigeProgress::_data_world);
    t.Field("_progress", &PrestigeProgress::_progress);
    t.Field("_current_tier", &PrestigeProgress::_current_tier);
    t.Field("_current_wave_within_tier", &PrestigeProgress::_current_wave_within_tier);
  }

  void Start() override;  // loads once the world data set is loaded, and after every switch
  void OnDestroy() override;
  // The counters from the saved furthest wave (after a load or a prestige reset).
  void Load();
  void Advance();
};

// A prestige attribute that gives coins at the start of every world after a prestige: its value,
// paid on each reload of the game level.
class PrestigeStartingBonus : public engine::Component {
 public:
  IdleAttribute* _attribute = nullptr;
  Currency* _coins = nullptr;

  template <class Table>
  static void Describe(Table& t) {
    t.Field("_attribute", &PrestigeStartingBonus::_attribute);
    t.Field("_coins", &PrestigeStartingBonus::_coins);
  }

  void Grant();
};

// The prestige menu: the gems a prestige would give, the gems held, and whether the
// requirement is met.
class PrestigeMenuPanel : public engine::Component {
 public:
  engine::ui::ShowHide* _canvas_group_controller = nullptr;
  engine::ui::Text* _title = nullptr;
  engine::ui::Text* _description = nullptr;
  engine::ui::Button* _action_button = nullptr;
  engine::ui::Button* _close = nullptr;
  GameEvent* _prestige_confirm = nullptr;
  GameEvent* _show_prestige_details_panel = nullptr;
  engine::ui::Text* _gems_text = nullptr;
  engine::ui::Text* _min_gems_text = nullptr;
  engine::ui::Text* _seed_text = nullptr;
  PrestigeManager* _prestige_manager = nullptr;
  engine::ui::Button* _prestige_details_panel_button = nullptr;
  User::Data::UserDataWorldContainer* _user_data_world_container = nullptr;
  Utilities::Generic::SharedInt* _curr_tier = nullptr;
  Utilities::Generic::SharedInt* _curr_wave_in_tier = nullptr;

  template <class Table>
  static void Describe(Table& t) {
    t.Field("_canvas_group_controller", &PrestigeMenuPanel::_canvas_group_controller);
    t.Field("_title", &PrestigeMenuPanel::_title);
    t.Field("_description", &PrestigeMenuPanel::_description);
    t.Field("_action_button", &PrestigeMenuPanel::_action_button);
    t.Field("_close", &PrestigeMenuPanel::_close);
    t.Field("_prestige_confirm", &PrestigeMenuPanel::_prestige_confirm);
    t.Field("_show_prestige_details_panel", &PrestigeMenuPanel::_show_prestige_details_panel);
    t.Field("_gems_text", &PrestigeMenuPanel::_gems_text);
    t.Field("_min_gems_text", &PrestigeMenuPanel::_min_gems_text);
    t.Field("_seed_text", &PrestigeMenuPanel::_seed_text);
    t.Field("_prestige_details_panel_button", &PrestigeMenuPanel::_prestige_details_panel_button);
    t.Field("_user_data_world_container", &PrestigeMenuPanel::_user_data_world_container);
    t.Field("_curr_tier", &PrestigeMenuPanel::_curr_tier);
    t.Field("_curr_wave_in_tier", &PrestigeMenuPanel::_curr_wave_in_tier);
  }

  void Start() override;
  void OnDestroy() override;
  void Show();  // refreshes the texts and the requirement, then shows the menu
  void Hide();
  void UpdateText();
  void UpdatePrestigeStatus();
  bool RequirementMet() const;
  void DoPrestige();
  void UpdateSeedText(const engine::Box& seed_obj);
  void ActionOnUpgrade();
};

// Asks before a prestige, showing the gems it would give.
class PrestigeConfirmPanel : public engine::Component {
 public:
  engine::ui::ShowHide* _canvas_group_controller = nullptr;
  engine::ui::Text* _title = nullptr;
  engine::ui::Text* _info = nullptr;
  engine::ui::Text* _gems_text = nullptr;
  engine::ui::Button* _close = nullptr;
  engine::ui::Button* _confirm = nullptr;
  PrestigeManager* _prestige_manager = nullptr;
  GameEvent* _prestige_start = nullptr;

  template <class Table>
  static void Describe(Table& t) {
    t.Field("_canvas_group_controller", &PrestigeConfirmPanel::_canvas_group_controller);
    t.Field("_title", &PrestigeConfirmPanel::_title);
    t.Field("_info", &PrestigeConfirmPanel::_info);
    t.Field("_gems_text", &PrestigeConfirmPanel::_gems_text);
    t.Field("_close", &PrestigeConfirmPanel::_close);
    t.Field("_confirm", &PrestigeConfirmPanel::_confirm);
    t.Field("_prestige_start", &PrestigeConfirmPanel::_prestige_start);
  }

  void Start() override;
  void OnDestroy() override;
  void Show();
  void Confirm();
  void Hide();
};

// The prestige attributes' upgrade buttons and the gems to spend on them.
class PrestigeDetailsPanel : public engine::Component {
 public:
  engine::ui::ShowHide* _canvas_group_controller = nullptr;
  engine::ui::Text* _display_name = nullptr;
  engine::ui::Text* _description = nullptr;
  engine::ui::Button* _close = nullptr;
  std::vector<IdleAttribute*> _idle_attributes;
  const engine::Prefab* _idle_button = nullptr;  // an IdleButton row
  engine::SceneObject* _idle_button_parent = nullptr;
  GameEvent* _update_towers = nullptr;
  Currency* _gems_currency = nullptr;
  std::vector<IdleButton*> _idle_buttons;

  template <class Table>
  static void Describe(Table& t) {
    t.Field("_canvas_group_controller", &PrestigeDetailsPanel::_canvas_group_controller);
    t.Field("_display_name", &PrestigeDetailsPanel::_display_name);
    t.Field("_description", &PrestigeDetailsPanel::_description);
    t.Field("_close", &PrestigeDetailsPanel::_close);
    t.Field("_idle_attributes", &PrestigeDetailsPanel::_idle_attributes);
    t.Field("_idle_button", &PrestigeDetailsPanel::_idle_button);
    t.Field("_idle_button_parent", &PrestigeDetailsPanel::_idle_button_parent);
    t.Field("_update_towers", &PrestigeDetailsPanel::_update_towers);
    t.Field("_gems_currency", &PrestigeDetailsPanel::_gems_currency);
  }

  void Start() override;
  void OnDestroy() override;
  void Show();
  void Hide();
  void UpdateContents();
  void ActionOnUpgrade();

 private:
  void MakeButtons();
};

void RegisterPrestigeComponents(engine::ComponentTypes& made);

}  // namespace World
