/*
 * Prices, unlocks and sells trainings, and fills the rows that offer them. TrainingManager carries
 * the unlocked flags between the world's saved bools and the shared type assets. A row is cloned,
 * then filled by Setup, which works out whether the member can pay and binds the button; a press
 * checks the price again, pays, and calls the row's callback. Rolling the skill gains is a
 * separate step that takes no part in the payment.
 */
#include "staff/training.hpp"

#include <cmath>

#include "economy/idle_button.hpp"
#include "economy/xp_system.hpp"
#include "engine/format.hpp"
#include "engine/log.hpp"
#include "engine/prefab.hpp"
#include "engine/random.hpp"
#include "staff/npc_controller.hpp"

namespace NPC {

namespace {

void SetText(engine::ui::Text* text, const std::string& value) {
  if (text != nullptr) text->text = value;
}

// Returns a reference, so the fallback is a static string that outlives the call; a temporary here
// would leave the caller with a dangling reference.
const std::string& CurrencyIcon(const Currency* currency) {
  static const std::string none;
  return currency != nullptr && currency->type != nullptr ? currency->type->icon : none;
}

}  // namespace

float TrainingStatModifier::GetValue(engine::Random& random) const {
  return random.Range(value_low, value_high);
}

int TrainingType::TrainingPointsCost() const {
  // The cast cuts off a fraction: a price of 2.9 is spent as 2, while Enough compares the points
  // with the full 2.9.
  return static_cast<int>(training_points_cost_pairing.cost);
}

bool TrainingType::EnoughLessTrainingPoints() const {
  // Each price is checked on its own, and a type with no currency prices passes.
  for (const CurrencyCostPairing& pairing : currency_cost_pairings)
    if (!pairing.Enough()) return false;
  return true;
}

bool TrainingType::Enough(const NPCData& npc_data) const {
  const bool all = EnoughLessTrainingPoints();
  const double available = npc_data.level_currency_available();
  const double price = training_points_cost_pairing.cost;
  // The log shows whether the price is below the points; a price equal to them still passes.
  engine::Logf("{0} Enough all?{1} tp?{2}", name(), engine::FormatBool(all),
               engine::FormatBool(price < available));
  return all && price <= available;
}

void TrainingType::Purchase(NPCController&) {
  for (CurrencyCostPairing& pairing : currency_cost_pairings) pairing.Purchase();
}

// The order of the draws is part of the result: with a seeded generator, swapping two lines
// changes which roll each skill gets.
TrainingStatsGranted TrainingType::GrantTrainingStats(engine::Random& random) const {
  TrainingStatsGranted granted;
  granted.animation = stat_modifiers.animation.GetValue(random);
  granted.writing = stat_modifiers.writing.GetValue(random);
  granted.voice_acting = stat_modifiers.voice_acting.GetValue(random);
  granted.sound = stat_modifiers.sound.GetValue(random);
  return granted;
}

void TrainingType::UpdateUnlocked(int curr_training_level) {
  // The flag is worked out afresh, so a lower level would lock the type again;
  // TrainingManager::UpdateUnlocked avoids that by skipping types already unlocked. With
  // unlocked_at_level 5, level 4 stays locked and level 5 opens it.
  unlocked = start_unlocked || curr_training_level >= unlocked_at_level;
}

TrainingType* Trainings::GetTrainingTypeByString(std::string_view key) const {
  for (TrainingType* type : values)
    if (type != nullptr && type->key == key) return type;
  return nullptr;
}

// Belongs before UpdateUnlocked: it overwrites the flags with the saved ones, so an unlock not yet
// written by Save would be lost. A key with nothing saved takes start_unlocked.
void TrainingManager::Setup() {
  if (trainings == nullptr || _udw_container == nullptr) return;
  for (TrainingType* type : trainings->values)
    if (type != nullptr)
      type->unlocked = _udw_container->data.bools.Get(type->key, type->start_unlocked);
}

void TrainingManager::Save() {
  if (trainings == nullptr || _udw_container == nullptr) return;
  for (const TrainingType* type : trainings->values)
    if (type != nullptr) _udw_container->data.bools.Set(type->key, type->unlocked);
}

void TrainingManager::UpdateUnlocked(int curr_training_level) {
  if (trainings == nullptr) return;
  for (TrainingType* type : trainings->values)
    if (type != nullptr && !type->unlocked) type->UpdateUnlocked(curr_training_level);
}

// --- Panels ---------------------------------------------------------------------------------

void TrainingStatPanel::OnCloned(const engine::CloneMap& map) {
  // Pointers are swapped through the clone map so that the copy writes to its own widgets and not
  // to those of its source. A widget field added to a panel needs its line in OnCloned too.
  _mod_text = map.Map(_mod_text);
  _value_text = map.Map(_value_text);
  _icon = map.Map(_icon);
}

void TrainingStatPanel::Setup(const std::string& mod_text, const std::string& value_text) {
  SetText(_mod_text, mod_text);
  SetText(_value_text, value_text);
  if (_icon != nullptr) _icon->object().SetActive(false);
}

void TrainingStatPanel::SetupIcon(const std::string& icon, const std::string& value_text) {
  if (_mod_text != nullptr) _mod_text->object().SetActive(false);
  SetText(_value_text, value_text);
  if (_icon != nullptr) {
    _icon->sprite = icon;
    _icon->object().SetActive(true);
  }
}

void NPCAssignTrainingPanel::OnCloned(const engine::CloneMap& map) {
  _icon = map.Map(_icon);
  _training_points_image = map.Map(_training_points_image);
  _level_image = map.Map(_level_image);
  _button = map.Map(_button);
  _name = map.Map(_name);
  _training_points_text = map.Map(_training_points_text);
  _button_text = map.Map(_button_text);
  _level_text = map.Map(_level_text);
  for (TrainingStatPanel*& panel : _stat_panels) panel = map.Map(panel);
  _cost_pairing_ui = map.Map(_cost_pairing_ui);
}

void NPCAssignTrainingPanel::BindButton(std::function<void()> action) {
  if (_button == nullptr) return;
  // Removing the old handler under the same key first makes a refilled row replace its action
  // instead of stacking a second one. An empty action leaves the button with no handler from this
  // row.
  _button->on_click.Remove({this, "Assign"});
  if (action) _button->on_click.Add({this, "Assign"}, std::move(action));
}

void NPCAssignTrainingPanel::Setup(const std::string& sprite, const std::string& display_name,
                                   const std::string& stat_1, std::function<void()> on_click,
                                   const std::string& button_text) {
  (void)stat_1;
  if (_icon != nullptr) _icon->sprite = sprite;
  SetText(_name, display_name);
  SetText(_button_text, button_text);
  _on_click = std::move(on_click);
  BindButton(_on_click ? std::function<void()>([this] { _on_click(); }) : nullptr);
}

// The button's handler keeps a reference to `npc_data`, so the member's data must outlive the row
// or its next binding. Level text and colour are left as they were when the member has no XP
// system.
void NPCAssignTrainingPanel::Setup(NPCData& npc_data, std::function<void()> on_click,
                                   const std::string& button_text, engine::ui::Color button_color,
                                   TrainingType* training_type) {
  _training_type = training_type;
  _on_click = std::move(on_click);
  if (_icon != nullptr) _icon->sprite.clear();
  SetText(_name, npc_data.name);
  SetText(_training_points_text, fmt::format("{0}", npc_data.level_currency_available()));
  if (_training_points_image != nullptr)
    _training_points_image->sprite = CurrencyIcon(_training_points_currency);
  if (npc_data.xp_system != nullptr) {
    SetText(_level_text, fmt::format("{0}", npc_data.xp_system->curr_level()));
    if (_level_image != nullptr) _level_image->color = npc_data.xp_system->GetColor();
  }
  // Label and skill are paired by position: panel 0 shows DMG from animation, 1 CAP from sound, 2
  // SPD from writing and 3 RNG from voice acting.
  const std::pair<const char*, float> stats[] = {{"DMG", npc_data.animation},
                                                 {"CAP", npc_data.sound},
                                                 {"SPD", npc_data.writing},
                                                 {"RNG", npc_data.voice_acting}};
  for (std::size_t i = 0; i < _stat_panels.size(); ++i) {
    TrainingStatPanel* panel = _stat_panels[i];
    if (panel == nullptr) continue;
    // The bound keeps the index inside the four-entry table. Panel 4 is left as it is, and panels
    // from 5 on are hidden.
    if (i < 4) panel->Setup(stats[i].first, engine::FormatN0(stats[i].second));
    if (i >= 5) panel->SetActive(false);
  }
  if (_cost_pairing_ui != nullptr && _training_type != nullptr)
    _cost_pairing_ui->Setup(CurrencyIcon(_training_points_currency),
                            engine::FormatN0(_training_type->training_points_cost_pairing.cost));
  // Needs the type and callback stored above. It is a snapshot taken when the row is filled;
  // ButtonClicked asks again, since the funds may have changed by the time of the press.
  const bool enabled = _training_type != nullptr && _on_click && _training_type->Enough(npc_data);
  BindButton([this, &npc_data] { ButtonClicked(npc_data); });
  if (_button != nullptr) _button->interactable = enabled;
  SetText(_button_text, button_text);
  if (_button_text != nullptr)
    _button_text->color = enabled ? button_color : engine::ui::Color{1.0f, 0.0f, 0.0f, 1.0f};
}

void NPCAssignTrainingPanel::ButtonClicked(NPCData& npc_data) {
  engine::Log(object().name() + " Button Clicked");
  // Nothing is charged unless the whole price is covered, so a payment cannot stop halfway for
  // lack of one currency's check.
  if (_training_type == nullptr || !_training_type->Enough(npc_data)) return;
  for (CurrencyCostPairing& pairing : _training_type->currency_cost_pairings) pairing.Purchase();
  npc_data.SpendLevelCurrency(_training_type->TrainingPointsCost());
  // Comes last, so the callback starts a training that is already paid for and sees the member's
  // reduced points.
  if (_on_click) _on_click();
}

void NPCAssignPanel::OnCloned(const engine::CloneMap& map) {
  _icon = map.Map(_icon);
  _level_image = map.Map(_level_image);
  _button = map.Map(_button);
  _name = map.Map(_name);
  _level = map.Map(_level);
  _stat_1 = map.Map(_stat_1);
  _stat_2 = map.Map(_stat_2);
  _stat_3 = map.Map(_stat_3);
  _button_text = map.Map(_button_text);
}

void NPCAssignPanel::BindButton(std::function<void()> action) {
  if (_button == nullptr) return;
  _button->on_click.Remove({this, "Assign"});
  if (action) _button->on_click.Add({this, "Assign"}, std::move(action));
}

// The third stat line is the caller's `assigned` text, not a skill. An empty `on_click` clears the
// button's action.
void NPCAssignPanel::Setup(const NPCData& npc_data, const std::string& assigned,
                           std::function<void()> on_click, const std::string& button_text) {
  if (_icon != nullptr) _icon->sprite = npc_data.icon;
  SetText(_name, npc_data.name);
  if (npc_data.xp_system != nullptr) {
    SetText(_level, fmt::format("{0}", npc_data.xp_system->curr_level()));
    if (_level_image != nullptr) _level_image->color = npc_data.xp_system->GetColor();
  }
  SetText(_stat_1, "Capacity: " + engine::FormatN0(npc_data.sound));
  SetText(_stat_2, "Damage: " + engine::FormatN0(npc_data.animation));
  SetText(_stat_3, assigned);
  SetText(_button_text, button_text);
  BindButton(std::move(on_click));
}

// Fills the name, first stat and button only; on a reused row the icon, level and other stat lines
// keep what the longer Setup wrote.
void NPCAssignPanel::Setup(const NPCData& npc_data, std::function<void()> on_click,
                           const std::string& button_text) {
  SetText(_name, npc_data.name);
  SetText(_stat_1, fmt::format("Dmg {0}", engine::FormatN0(npc_data.animation)));
  SetText(_button_text, button_text);
  BindButton(std::move(on_click));
}

void RegisterTrainingAssets(engine::AssetRegistry& registry) {
  registry.RegisterType<TrainingType>();
  registry.RegisterType<Trainings>();
  registry.RegisterType<TrainingManager>();
}

void RegisterTrainingComponents(engine::ComponentTypes& types) {
  types.Register<TrainingStatPanel>("TrainingStatPanel");
  types.Register<NPCAssignTrainingPanel>("NPCAssignTrainingPanel");
  types.Register<NPCAssignPanel>("NPCAssignPanel");
}

}  // namespace NPC
