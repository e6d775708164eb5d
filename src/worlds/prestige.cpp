/*
 * Carries a prestige from the offer to the payout and the restart. The menu panel shows the reward
 * and the wave needed, then raises an event for confirmation; the confirm panel raises the start
 * event. PrestigeManager::Do pays the gems, counts the prestige and, after a short wait, raises
 * the save, reset and reload events. Saved world values link one run to the next: once they are
 * loaded, Begin restores the attributes and announces the gems gained. The furthest wave reached,
 * which PrestigeProgress advances, sets the size of the reward.
 */
#include "worlds/prestige.hpp"

#include <cmath>

#include <fmt/format.h>

#include "core/display_number_converter.hpp"
#include "economy/reward_alert.hpp"
#include "engine/box.hpp"
#include "engine/format.hpp"
#include "engine/log.hpp"

namespace World {

namespace ui = engine::ui;
using Utilities::DisplayNumberConverter;

// Squares a sum in which a tier weighs far more than a wave, then drops the fraction. Tier 1, wave
// 2 gives 1.5 + 10 + 2 = 13.5, squared 182.25, so 182 gems. Both indices count from 0, and 0, 0
// still yields 1 gem.
double PrestigeGems(std::int32_t tier_index, std::int32_t wave_within_tier_index) {
  const float a = std::pow(1.5f, static_cast<float>(tier_index)) +
                  10.0f * static_cast<float>(tier_index) +
                  static_cast<float>(wave_within_tier_index);
  return static_cast<double>(std::floor(a * a));
}

void PrestigeManager::Start() {
  // Begin reads saved values, so it waits for the load. OnDestroy cancels with the same key,
  // because the callback holds a bare `this`.
  if (_data_world != nullptr) _data_world->data.IsLoaded({this, "Begin"}, [this] { Begin(); });
}

void PrestigeManager::OnDestroy() {
  if (_data_world != nullptr) _data_world->data.StopWaiting({this, "Begin"});
}

void PrestigeManager::Begin() {
  LoadPrestigeAttributes();
  AlertPrestigeInfo();
  if (_prestiges != nullptr && world() != nullptr)
    _prestiges->SetValue(world()->analytics.Get("prestige", 0));
}

// More than a getter: it also stores the wave and tier that Do reports later and publishes the
// result to `_prestige_gems_to_gain`, so showing a panel has these effects too. The whole run
// counts as waves of tier 0, which makes the reward (furthest + 1) squared: wave index 24 gives
// 625.
double PrestigeManager::GetNewPrestigePoints() {
  const std::int32_t furthest =
      world() == nullptr ? 0 : world()->ints_prestige.Get("furthest_wave_reached", 0);
  _current_wave_index = furthest;
  _current_wave_within_tier_index = furthest;
  _current_tier_index = 0;
  engine::Logf("{0} {1} {2}", name(), _current_wave_index, _current_tier_index);
  const double gems = PrestigeGems(_current_tier_index, _current_wave_within_tier_index);
  if (_prestige_gems_to_gain != nullptr) _prestige_gems_to_gain->SetValue(gems);
  return gems;
}

// Without a world, its gameplay data or an active cap there is no limit. A cap of 3 allows a
// prestige at counts 0, 1 and 2 and refuses it at 3.
bool PrestigeManager::CanPrestigeMoreTimes() const {
  const WorldData* current = _world_container == nullptr ? nullptr : _world_container->world;
  if (current == nullptr || current->gameplay_data == nullptr) return true;
  const OptionalTypePair& cap = current->gameplay_data->max_prestiges;
  return !cap.is_active || prestiges() < cap.value;
}

void PrestigeManager::Do() {
  // Has to run first, since it also sets `_current_wave_index`, which is raised further down.
  const double gems = GetNewPrestigePoints();
  engine::Logf("{0} Prestige: Getting {1} gems, count: {2}", name(), engine::FormatGeneral(gems),
               prestiges() + 1);
  if (_gems != nullptr) _gems->Add(gems, true);
  // Kept in the world data so that AlertPrestigeInfo can announce the gain after the next load.
  if (world() != nullptr) world()->doubles.Set("most_recent_prestige_points", gems);
  if (_current_wave_within_tier != nullptr) {
    // The listeners are dropped and `_value` is written directly, so nobody reacts to the wave
    // falling to 0 while the old level is still up. Whoever needs this value afterwards must
    // subscribe again.
    _current_wave_within_tier->OnValueChanged.Clear();
    _current_wave_within_tier->_value = 0;
  }
  if (_current_tier != nullptr) {
    _current_tier->OnValueChanged.Clear();
    _current_tier->_value = 0;
  }
  // Read once, before `_prestiges` changes, so the stored count and the one raised as text agree.
  const std::int32_t count = prestiges() + 1;
  if (_prestiges != nullptr) _prestiges->SetValue(count);
  // This saved count is the one Begin reads back into `_prestiges`.
  if (world() != nullptr)
    world()->analytics.Set("prestige", world()->analytics.Get("prestige", 0) + 1);
  if (_prestige != nullptr) _prestige->Raise(name(), true);
  if (_prestige_string != nullptr) _prestige_string->Raise(name(), engine::FormatN0(count));
  if (_prestiged_at_wave != nullptr)
    _prestiged_at_wave->Raise(name(), fmt::format("{0}", _current_wave_index));
  StartRoutine(ResetGameLater());
}

// The wait puts the reset events after everything Do raises instead of inside the same call.
engine::Routine PrestigeManager::ResetGameLater() {
  co_await engine::WaitForSeconds{0.1f};
  ResetGame();
}

// Keep this order: the reload is raised last, after the requests to save and to reset the data.
void PrestigeManager::ResetGame() {
  if (_save_notification != nullptr) _save_notification->Raise(name(), true);
  if (_reset_data_prestige != nullptr) _reset_data_prestige->Raise(name(), true);
  if (_reload_game_level != nullptr) _reload_game_level->Raise(name(), true);
}

// An object named "Perks" with attribute key "speed" gives "Perks_speed_tier". Renaming the object
// or the key therefore orphans the saved levels, and Load falls back to 0.
std::string PrestigeManager::AttributeKey(const IdleAttribute& attribute, const char* what) const {
  return name() + "_" + attribute.key + "_" + what;
}

void PrestigeManager::SavePrestigeAttributes() {
  if (world() == nullptr) return;
  for (IdleAttribute* attribute : _prestige_attributes) {
    if (attribute == nullptr) continue;
    world()->ints.Set(AttributeKey(*attribute, "tier"), attribute->index);
    world()->ints.Set(AttributeKey(*attribute, "level"), attribute->curr_tier_curr_level());
  }
}

// Reads the keys that SavePrestigeAttributes writes; an attribute that was never saved starts at
// tier 0, level 0.
void PrestigeManager::LoadPrestigeAttributes() {
  if (world() == nullptr) return;
  for (IdleAttribute* attribute : _prestige_attributes) {
    if (attribute == nullptr) continue;
    attribute->Load(world()->ints.Get(AttributeKey(*attribute, "tier"), 0),
                    world()->ints.Get(AttributeKey(*attribute, "level"), 0));
  }
}

void PrestigeManager::AlertPrestigeInfo() {
  if (world() == nullptr) return;
  const double gems = world()->doubles.Get("most_recent_prestige_points", 0.0);
  // Nothing is pending when the value is absent or already announced; the negated form stops NaN
  // as well.
  if (!(gems > 0)) return;
  if (_show_notification != nullptr) {
    const std::string icon =
        _gems != nullptr && _gems->Type() != nullptr ? _gems->Type()->icon : std::string();
    RewardAlertInfo info("Gained " + DisplayNumberConverter::ConvertNumber(gems) + " gems!", icon,
                         nullptr, false);
    _show_notification->Raise(name(), engine::Box::Of(std::move(info)));
  }
  // Cleared so that the next load does not announce the same gems again. This happens even when no
  // notification event is assigned.
  world()->doubles.Set("most_recent_prestige_points", 0.0);
}

void PrestigeProgress::Start() {
  if (_data_world != nullptr) _data_world->data.IsLoaded({this, "Load"}, [this] { Load(); });
}

void PrestigeProgress::OnDestroy() {
  if (_data_world != nullptr) _data_world->data.StopWaiting({this, "Load"});
}

// Publishes the saved progress in the form the reward uses: tier 0, with the furthest wave as the
// wave within it.
void PrestigeProgress::Load() {
  const std::int32_t furthest =
      _data_world == nullptr ? 0 : _data_world->data.ints_prestige.Get("furthest_wave_reached", 0);
  if (_current_tier != nullptr) _current_tier->SetValue(0);
  if (_current_wave_within_tier != nullptr) _current_wave_within_tier->SetValue(furthest);
}

// Moves one wave on, so a stored 7 becomes 8. The save is written before the value is published,
// so a listener that reads the saved wave finds the new one.
void PrestigeProgress::Advance() {
  if (_data_world == nullptr) return;
  auto& ints = _data_world->data.ints_prestige;
  const std::int32_t wave = ints.Get("furthest_wave_reached", 0) + 1;
  ints.Set("furthest_wave_reached", wave);
  if (_current_wave_within_tier != nullptr) _current_wave_within_tier->SetValue(wave);
}

// Nothing records the grant, so each call adds the bonus again and the caller must call it once
// per run.
void PrestigeStartingBonus::Grant() {
  if (_attribute == nullptr || _coins == nullptr) return;
  const double bonus = _attribute->curr_value();
  if (bonus > 0) _coins->Add(bonus, true);
}

void PrestigeMenuPanel::Start() {
  if (_action_button != nullptr)
    _action_button->on_click.Add({this, "DoPrestige"}, [this] { DoPrestige(); });
  if (_close != nullptr) _close->on_click.Add({this, "Hide"}, [this] { Hide(); });
  if (_prestige_details_panel_button != nullptr)
    _prestige_details_panel_button->on_click.Add({this, "Details"}, [this] {
      if (_show_prestige_details_panel != nullptr) _show_prestige_details_panel->Raise(name(), true);
      Hide();
    });
}

void PrestigeMenuPanel::OnDestroy() {
  for (ui::Button* button : {_action_button, _close, _prestige_details_panel_button})
    if (button != nullptr) button->on_click.Clear();
}

// The contents are refreshed before the panel appears, so reopening it shows the current reward
// and button state.
void PrestigeMenuPanel::Show() {
  UpdateText();
  UpdatePrestigeStatus();
  if (_canvas_group_controller != nullptr) _canvas_group_controller->Show();
}

void PrestigeMenuPanel::Hide() {
  if (_canvas_group_controller != nullptr) _canvas_group_controller->Hide();
}

// Without a manager the texts stay as they were. At the prestige cap the title and description
// turn to "--", while the gems text still shows the computed reward.
void PrestigeMenuPanel::UpdateText() {
  engine::Log(name() + " Updating Text");
  if (_prestige_manager == nullptr) return;
  const bool more = _prestige_manager->CanPrestigeMoreTimes();
  if (_title != nullptr) _title->text = more ? "Prestige" : "--";
  if (_description != nullptr)
    _description->text =
        more ? DisplayNumberConverter::ConvertNumber(_prestige_manager->GetCurrPrestigePoints())
             : "--";
  if (_gems_text != nullptr)
    _gems_text->text = DisplayNumberConverter::ConvertNumber(_prestige_manager->GetNewPrestigePoints());
}

namespace {

// Both numbers count from 0. The defaults, also used when there is no container or no saved value,
// ask for no progress at all.
struct Requirement {
  std::int32_t tier = 0;
  std::int32_t wave = 0;
};

Requirement RequirementOf(const User::Data::UserDataWorldContainer* container) {
  if (container == nullptr) return {};
  return {container->data.ints.Get("tier_prestige_requirement", 0),
          container->data.ints.Get("wave_prestige_requirement", 0)};
}

}  // namespace

bool PrestigeMenuPanel::RequirementMet() const {
  const Requirement needed = RequirementOf(_user_data_world_container);
  const std::int32_t tier = _curr_tier == nullptr ? 0 : _curr_tier->Value();
  const std::int32_t wave = _curr_wave_in_tier == nullptr ? 0 : _curr_wave_in_tier->Value();
  // The tier decides first and the wave counts only within the same tier. If tier 1, wave 10 is
  // needed, tier 2, wave 0 passes and tier 1, wave 9 does not.
  const bool reached = tier > needed.tier || (tier == needed.tier && wave >= needed.wave);
  return reached && _prestige_manager != nullptr && _prestige_manager->CanPrestigeMoreTimes();
}

void PrestigeMenuPanel::UpdatePrestigeStatus() {
  const Requirement needed = RequirementOf(_user_data_world_container);
  engine::Logf("{0} Checking If can prestige {1} >= {2} && {3} >= {4}", name(),
               _curr_tier == nullptr ? 0 : _curr_tier->Value(), needed.tier,
               _curr_wave_in_tier == nullptr ? 0 : _curr_wave_in_tier->Value(), needed.wave);
  if (_action_button != nullptr) _action_button->interactable = RequirementMet();
  // Players see numbers from 1, so a stored tier 0, wave 24 reads "Tier 1 Wave 25".
  if (_min_gems_text != nullptr)
    _min_gems_text->text =
        fmt::format("Prestige available at Tier {0} Wave {1}", needed.tier + 1, needed.wave + 1);
}

// Only asks for confirmation; no gems are paid and nothing is reset here.
void PrestigeMenuPanel::DoPrestige() {
  if (_prestige_confirm != nullptr) _prestige_confirm->Raise(name(), true);
  Hide();
}

void PrestigeMenuPanel::UpdateSeedText(const engine::Box& seed_obj) {
  // A box that holds another type gives null, and the old text stays.
  const auto* seed = seed_obj.As<std::int32_t>();
  if (seed != nullptr && _seed_text != nullptr) _seed_text->text = fmt::format("Seed: {0}", *seed);
}

void PrestigeMenuPanel::ActionOnUpgrade() { engine::Log("No Action On Upgrade Implemented"); }

void PrestigeConfirmPanel::Start() {
  if (_close != nullptr) _close->on_click.Add({this, "Hide"}, [this] { Hide(); });
}

void PrestigeConfirmPanel::OnDestroy() {
  for (ui::Button* button : {_close, _confirm})
    if (button != nullptr) button->on_click.Clear();
}

void PrestigeConfirmPanel::Show() {
  const double gems = _prestige_manager == nullptr ? 0.0 : _prestige_manager->GetNewPrestigePoints();
  if (_title != nullptr) _title->text = "Prestige";
  if (_gems_text != nullptr) _gems_text->text = DisplayNumberConverter::ConvertNumber(gems);
  if (_confirm != nullptr) {
    // Show can run many times, so the earlier listener is removed first; otherwise one click could
    // raise the start event more than once.
    _confirm->on_click.Clear();
    _confirm->on_click.Add({this, "Confirm"}, [this] {
      Confirm();
      Hide();
    });
  }
  if (_canvas_group_controller != nullptr) _canvas_group_controller->Show();
}

void PrestigeConfirmPanel::Confirm() {
  if (_prestige_start != nullptr) _prestige_start->Raise(name(), true);
}

void PrestigeConfirmPanel::Hide() {
  if (_canvas_group_controller != nullptr) _canvas_group_controller->Hide();
}

void PrestigeDetailsPanel::Start() {
  if (_canvas_group_controller != nullptr) _canvas_group_controller->Hide();
  if (_close != nullptr) _close->on_click.Add({this, "Hide"}, [this] { Hide(); });
}

void PrestigeDetailsPanel::OnDestroy() {
  if (_close != nullptr) _close->on_click.Clear();
}

// Builds the rows once: later calls return early as soon as one row exists. If every row failed,
// the list is still empty and the next Show tries again.
void PrestigeDetailsPanel::MakeButtons() {
  if (!_idle_buttons.empty() || _idle_button == nullptr || _idle_button_parent == nullptr) return;
  for (IdleAttribute* attribute : _idle_attributes) {
    if (attribute == nullptr) continue;
    try {
      engine::SceneObject& row = _idle_button->Instantiate(*_idle_button_parent);
      auto* button = row.GetComponent<IdleButton>();
      if (button == nullptr) {
        engine::LogWarning("[" + name() + "] the upgrade row has no IdleButton");
        // The row has already been created under the parent, so it is destroyed here rather than
        // left there without a working button.
        row.host().Destroy(row);
        continue;
      }
      button->Setup([this] { ActionOnUpgrade(); }, attribute);
      _idle_buttons.push_back(button);
    } catch (const engine::ContentError& error) {
      // One row that cannot be built is logged and skipped, and the remaining attributes still get
      // theirs.
      engine::LogWarning("[" + name() + "] " + error.what());
    }
  }
}

// The rows must exist before they are refreshed. The stored button pointers are used unchecked, so
// a row must not be destroyed while it is in `_idle_buttons`.
void PrestigeDetailsPanel::Show() {
  MakeButtons();
  StopAllRoutines();
  for (IdleButton* button : _idle_buttons) button->UpdateDetails();
  UpdateContents();
  if (_canvas_group_controller != nullptr) _canvas_group_controller->Show();
}

void PrestigeDetailsPanel::Hide() {
  StopAllRoutines();
  if (_canvas_group_controller != nullptr) _canvas_group_controller->Hide();
}

void PrestigeDetailsPanel::UpdateContents() {
  if (_display_name != nullptr) _display_name->text = "Upgrades";
  if (_description != nullptr)
    _description->text = engine::FormatN0(_gems_currency == nullptr ? 0.0 : _gems_currency->Value());
}

// Each row gets this as its callback in MakeButtons. It redraws the gem balance, then tells
// listeners through `_update_towers`.
void PrestigeDetailsPanel::ActionOnUpgrade() {
  UpdateContents();
  if (_update_towers != nullptr) _update_towers->Raise(name(), true);
}

void RegisterPrestigeComponents(engine::ComponentTypes& made) {
  made.Register<PrestigeManager>("PrestigeManager");
  made.Register<PrestigeProgress>("PrestigeProgress");
  made.Register<PrestigeStartingBonus>("PrestigeStartingBonus");
  made.Register<PrestigeMenuPanel>("PrestigeMenuPanel");
  made.Register<PrestigeConfirmPanel>("PrestigeConfirmPanel");
  made.Register<PrestigeDetailsPanel>("PrestigeDetailsPanel");
}

}  // namespace World
