#pragma once

// Training: a staff member spends coins and training points on a training type, leaves its desk
// for its training spot (its break spot), trains there for the type's length in game seconds and
// waits with a completion icon until the player taps it; the tap adds the rolled skill gains to
// the member's data. Types can stay locked until a training level is reached.
//
// The run of one training, in order:
//  1. The assignment row's button (ButtonClicked) checks the price, pays the currencies and adds
//     the training-point price to the member's spent points, then calls the row's callback,
//     which starts the training on the member (NPCController::StartTraining).
//  2. The member is sent to the type's `state_to_transition_to`: at once from an interruptable
//     state, otherwise through a soft interrupt its graph takes at the next check.
//  3. The graph walks it to its spot and runs the Train action, which counts the member's
//     `training_time_remaining` down once a game second and fills its progress bar.
//  4. At zero the member calls TrainingComplete with the type's GrantTrainingStats() and the
//     Train action's completion, and waits there; the tap collects the gains and completes the
//     action, so the graph walks the member back to its desk.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "economy/currency.hpp"
#include "engine/asset.hpp"
#include "engine/object.hpp"
#include "engine/ui.hpp"
#include "persistence/user_data_containers.hpp"
#include "staff/npc_data.hpp"

namespace engine {
class Random;
class ComponentTypes;
}  // namespace engine

namespace FSM {
class State;
}

class CurrencyCostPairingUI;

namespace NPC {

class NPCController;

// One skill's gain range; both bounds can be drawn.
struct TrainingStatModifier {
  float value_low = 0;
  float value_high = 0;

  template <class Table>
  static void Describe(Table& t) {
    t.Field("value_low", &TrainingStatModifier::value_low);
    t.Field("value_high", &TrainingStatModifier::value_high);
  }
  float GetValue(engine::Random& random) const;
};

// The gain ranges of a training, one per work skill.
struct TrainingStatModifiers {
  TrainingStatModifier animation;
  TrainingStatModifier voice_acting;
  TrainingStatModifier writing;
  TrainingStatModifier sound;

  template <class Table>
  static void Describe(Table& t) {
    t.Field("animation", &TrainingStatModifiers::animation);
    t.Field("voice_acting", &TrainingStatModifiers::voice_acting);
    t.Field("writing", &TrainingStatModifiers::writing);
    t.Field("sound", &TrainingStatModifiers::sound);
  }
};

// A training a member can take: its prices, length, gain ranges and the state a member trains
// in. Its key names it in the training channel's keywords and saves its unlocked state.
class TrainingType : public engine::Asset {
 public:
  static constexpr std::string_view kTypeName = "TrainingType";

  std::string display_name;
  std::string key;
  std::string icon;  // a sprite name
  int duration_in_seconds = 0;
  int unlocked_at_level = 0;
  bool unlocked = false;
  bool start_unlocked = false;
  std::vector<CurrencyCostPairing> currency_cost_pairings;
  CurrencyCostPairing training_points_cost_pairing;
  TrainingStatModifiers stat_modifiers;
  // The designer's starting value; each member counts its own run down (a type is shared by
  // every member who takes it).
  float training_time_remaining = 0;
  FSM::State* state_to_transition_to = nullptr;
  Currency* _npc_training_points = nullptr;

  template <class Table>
  static void Describe(Table& t) {
    t.Field("display_name", &TrainingType::display_name);
    t.Field("key", &TrainingType::key);
    t.Field("icon", &TrainingType::icon);
    t.Field("duration_in_seconds", &TrainingType::duration_in_seconds);
    t.Field("unlocked_at_level", &TrainingType::unlocked_at_level);
    t.Field("unlocked", &TrainingType::unlocked);
    t.Field("start_unlocked", &TrainingType::start_unlocked);
    t.Field("currency_cost_pairings", &TrainingType::currency_cost_pairings);
    t.Field("training_points_cost_pairing", &TrainingType::training_points_cost_pairing);
    t.Field("stat_modifiers", &TrainingType::stat_modifiers);
    t.Field("training_time_remaining", &TrainingType::training_time_remaining);
    t.Field("state_to_transition_to", &TrainingType::state_to_transition_to);
    t.Field("_npc_training_points", &TrainingType::_npc_training_points);
  }

  // Every currency price affordable and the training-point price within the member's points.
  bool Enough(const NPCData& npc_data) const;
  // The currency prices only.
  bool EnoughLessTrainingPoints() const;
  // Pays every currency price in list order; the training points are not paid here.
  void Purchase(NPCController& npc_controller);
  // Draws the animation, writing, voice acting and sound gains, in that order.
  TrainingStatsGranted GrantTrainingStats(engine::Random& random) const;
  void UpdateUnlocked(int curr_training_level);
  std::string GetCost() const { return "cost here"; }
  // The training-point price as the whole number members spend.
  int TrainingPointsCost() const;
};

// Every training type the studio offers.
class Trainings : public engine::Asset {
 public:
  static constexpr std::string_view kTypeName = "Trainings";
  std::vector<TrainingType*> values;

  template <class Table>
  static void Describe(Table& t) {
    t.Field("values", &Trainings::values);
  }
  // The first type with that key, or null.
  TrainingType* GetTrainingTypeByString(std::string_view key) const;
};

// Loads and saves the unlocked state of every training type (the world's `bools`, under each
// type's key) and unlocks types as the training level rises.
class TrainingManager : public engine::Asset {
 public:
  static constexpr std::string_view kTypeName = "TrainingManager";
  Trainings* trainings = nullptr;
  User::Data::UserDataWorldContainer* _udw_container = nullptr;

  template <class Table>
  static void Describe(Table& t) {
    t.Field("trainings", &TrainingManager::trainings);
    t.Field("_udw_container", &TrainingManager::_udw_container);
  }

  void Setup();
  void Save();
  // Unlocks every type that training level reaches (TrainingType::UpdateUnlocked); a type
  // already unlocked stays so, since the level is the highest any member has reached.
  void UpdateUnlocked(int curr_training_level);
};

// One stat of a training row: a label and a value, or an icon and a value.
class TrainingStatPanel : public engine::Component {
 public:
  engine::ui::Text* _mod_text = nullptr;
  engine::ui::Text* _value_text = nullptr;
  engine::ui::Image* _icon = nullptr;

  template <class Table>
  static void Describe(Table& t) {
    t.Field("_mod_text", &TrainingStatPanel::_mod_text);
    t.Field("_value_text", &TrainingStatPanel::_value_text);
    t.Field("_icon", &TrainingStatPanel::_icon);
  }
  void OnCloned(const engine::CloneMap& map) override;

  void Setup(const std::string& mod_text, const std::string& value_text);
  void SetupIcon(const std::string& icon, const std::string& value_text);
  void SetActive(bool active) { object().SetActive(active); }
};

// One row offering a training to a member: the member's points and level, its skills, the
// training-point price and the button that buys it.
class NPCAssignTrainingPanel : public engine::Component {
 public:
  engine::ui::Image* _icon = nullptr;
  engine::ui::Image* _training_points_image = nullptr;
  engine::ui::Image* _level_image = nullptr;
  engine::ui::Button* _button = nullptr;
  engine::ui::Text* _name = nullptr;
  engine::ui::Text* _training_points_text = nullptr;
  engine::ui::Text* _button_text = nullptr;
  engine::ui::Text* _level_text = nullptr;
  std::vector<TrainingStatPanel*> _stat_panels;
  CurrencyCostPairingUI* _cost_pairing_ui = nullptr;
  Currency* _training_points_currency = nullptr;

  template <class Table>
  static void Describe(Table& t) {
    t.Field("_icon", &NPCAssignTrainingPanel::_icon);
    t.Field("_training_points_image", &NPCAssignTrainingPanel::_training_points_image);
    t.Field("_level_image", &NPCAssignTrainingPanel::_level_image);
    t.Field("_button", &NPCAssignTrainingPanel::_button);
    t.Field("_name", &NPCAssignTrainingPanel::_name);
    t.Field("_training_points_text", &NPCAssignTrainingPanel::_training_points_text);
    t.Field("_button_text", &NPCAssignTrainingPanel::_button_text);
    t.Field("_level_text", &NPCAssignTrainingPanel::_level_text);
    t.Field("_stat_panels", &NPCAssignTrainingPanel::_stat_panels);
    t.Field("_cost_pairing_ui", &NPCAssignTrainingPanel::_cost_pairing_ui);
    t.Field("_training_points_currency", &NPCAssignTrainingPanel::_training_points_currency);
  }
  void OnCloned(const engine::CloneMap& map) override;

  // The plain row: icon, name and button text; the button calls `on_click` when given.
  void Setup(const std::string& sprite, const std::string& display_name, const std::string& stat_1,
             std::function<void()> on_click, const std::string& button_text);
  // The row for `npc_data` and `training_type`; the button buys it (ButtonClicked).
  void Setup(NPCData& npc_data, std::function<void()> on_click, const std::string& button_text,
             engine::ui::Color button_color, TrainingType* training_type);
  void ButtonClicked(NPCData& npc_data);

  TrainingType* training_type() const { return _training_type; }

 private:
  void BindButton(std::function<void()> action);

  std::function<void()> _on_click;
  TrainingType* _training_type = nullptr;
};

// A simpler member row: portrait, name, level and two skills, and a button.
class NPCAssignPanel : public engine::Component {
 public:
  engine::ui::Image* _icon = nullptr;
  engine::ui::Image* _level_image = nullptr;
  engine::ui::Button* _button = nullptr;
  engine::ui::Text* _name = nullptr;
  engine::ui::Text* _level = nullptr;
  engine::ui::Text* _stat_1 = nullptr;
  engine::ui::Text* _stat_2 = nullptr;
  engine::ui::Text* _stat_3 = nullptr;
  engine::ui::Text* _button_text = nullptr;

  template <class Table>
  static void Describe(Table& t) {
    t.Field("_icon", &NPCAssignPanel::_icon);
    t.Field("_level_image", &NPCAssignPanel::_level_image);
    t.Field("_button", &NPCAssignPanel::_button);
    t.Field("_name", &NPCAssignPanel::_name);
    t.Field("_level", &NPCAssignPanel::_level);
    t.Field("_stat_1", &NPCAssignPanel::_stat_1);
    t.Field("_stat_2", &NPCAssignPanel::_stat_2);
    t.Field("_stat_3", &NPCAssignPanel::_stat_3);
    t.Field("_button_text", &NPCAssignPanel::_button_text);
  }
  void OnCloned(const engine::CloneMap& map) override;

  void Setup(const NPCData& npc_data, const std::string& assigned, std::function<void()> on_click,
             const std::string& button_text);
  void Setup(const NPCData& npc_data, std::function<void()> on_click,
             const std::string& button_text);

 private:
  void BindButton(std::function<void()> action);
};

void RegisterTrainingAssets(engine::AssetRegistry& registry);
void RegisterTrainingComponents(engine::ComponentTypes& types);

}  // namespace NPC
