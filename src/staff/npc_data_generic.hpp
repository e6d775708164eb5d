#pragma once

// The settings every staff member shares: stamina costs, the chances of critical and extra
// contributions, the on-fire streak and break chances, the chat-bubble icons and the bell curves
// that shape random weights.

#include <string>
#include <string_view>

#include "economy/idle_attribute.hpp"
#include "engine/asset.hpp"
#include "engine/random.hpp"

namespace NPC {

// A repeating chance that grows until it triggers and, once triggered, a chance to continue that
// shrinks until it stops. A `chance_to_continue` above 1 means the first continuation check can
// never stop. Each check draws one uniform number r in [0, 1].
struct ChanceToContinueFloat {
  float chance_for_trigger = 0.05f;
  float chance_to_continue = 1.1f;
  float min_chance_to_continue = 0.1f;
  float reduction_per_iteration = 0.1f;
  float increase_per_iteration = 0.05f;
  float max_chance_to_trigger = 0.9f;
  int min_iterations_between_triggers = 3;  // kept for designers; no check reads it

  template <class Table>
  static void Describe(Table& t) {
    t.Field("chance_for_trigger", &ChanceToContinueFloat::chance_for_trigger);
    t.Field("chance_to_continue", &ChanceToContinueFloat::chance_to_continue);
    t.Field("min_chance_to_continue", &ChanceToContinueFloat::min_chance_to_continue);
    t.Field("reduction_per_iteration", &ChanceToContinueFloat::reduction_per_iteration);
    t.Field("increase_per_iteration", &ChanceToContinueFloat::increase_per_iteration);
    t.Field("max_chance_to_trigger", &ChanceToContinueFloat::max_chance_to_trigger);
    t.Field("min_iterations_between_triggers",
            &ChanceToContinueFloat::min_iterations_between_triggers);
  }

  // r ≤ chance_for_trigger.
  bool ChanceForTrigger(engine::Random& random) const;
  // curr_chance_to_trigger ≥ r.
  bool ChanceForTrigger(float curr_chance_to_trigger, engine::Random& random) const;
  // curr_chance_to_continue < r.
  bool ShouldStop(float curr_chance_to_continue, engine::Random& random) const;
  // The larger of the minimum and curr less one step (no draw).
  float UpdateChanceToContinue(float curr_chance_to_continue) const;
  // The smaller of the maximum and curr plus one step (no draw).
  float UpdateChanceToTrigger(float curr_chance_to_trigger) const;
};

class NPCDataGeneric : public engine::Asset {
 public:
  static constexpr std::string_view kTypeName = "NPCDataGeneric";

  float stamina_work = 0.5f;        // stamina cost factor of a working day that produces work
  float stamina_contribute = 2.0f;  // of one contribution
  float stamina_focus_contribute = 0;  // of one event contribution
  float stamina_recoup_break = 0.02f;  // share of the maximum regained per day of break
  float chance_to_crit = 0.05f;
  float crit_mult = 1.5f;
  float chance_to_multiple = 0.1f;  // of a second contribution on the same day
  ChanceToContinueFloat on_fire;
  ChanceToContinueFloat take_break;
  float contribute_chance = 0.8f;  // that a contribution attempt produces something
  float boosted_chance = 1.75f;    // factor on it while on fire
  float tired_chance = 0.5f;       // factor on it when tired
  std::string slacking_off_sprite;
  std::string training_complete_sprite;
  std::string working_sprite;
  std::string stamina_low_sprite;
  std::string thinking_sprite;
  std::string thinking_bonus_sprite;
  std::string no_contribution;
  std::string on_fire_sprite;
  AnimationCurveSO* ac_bell_curve = nullptr;         // a 0..1 draw to a stamina weight
  AnimationCurveSO* ac_bell_curve_0_to_1 = nullptr;  // a 0..1 draw to a value weight in 0..1

  template <class Table>
  static void Describe(Table& t) {
    t.Field("stamina_work", &NPCDataGeneric::stamina_work);
    t.Field("stamina_contribute", &NPCDataGeneric::stamina_contribute);
    t.Field("stamina_focus_contribute", &NPCDataGeneric::stamina_focus_contribute);
    t.Field("stamina_recoup_break", &NPCDataGeneric::stamina_recoup_break);
    t.Field("chance_to_crit", &NPCDataGeneric::chance_to_crit);
    t.Field("crit_mult", &NPCDataGeneric::crit_mult);
    t.Field("chance_to_multiple", &NPCDataGeneric::chance_to_multiple);
    t.Field("on_fire", &NPCDataGeneric::on_fire);
    t.Field("take_break", &NPCDataGeneric::take_break);
    t.Field("contribute_chance", &NPCDataGeneric::contribute_chance);
    t.Field("boosted_chance", &NPCDataGeneric::boosted_chance);
    t.Field("tired_chance", &NPCDataGeneric::tired_chance);
    t.Field("slacking_off_sprite", &NPCDataGeneric::slacking_off_sprite);
    t.Field("training_complete_sprite", &NPCDataGeneric::training_complete_sprite);
    t.Field("working_sprite", &NPCDataGeneric::working_sprite);
    t.Field("stamina_low_sprite", &NPCDataGeneric::stamina_low_sprite);
    t.Field("thinking_sprite", &NPCDataGeneric::thinking_sprite);
    t.Field("thinking_bonus_sprite", &NPCDataGeneric::thinking_bonus_sprite);
    t.Field("no_contribution", &NPCDataGeneric::no_contribution);
    t.Field("on_fire_sprite", &NPCDataGeneric::on_fire_sprite);
    t.Field("ac_bell_curve", &NPCDataGeneric::ac_bell_curve);
    t.Field("ac_bell_curve_0_to_1", &NPCDataGeneric::ac_bell_curve_0_to_1);
  }

  // `ac_bell_curve` (clamped) at a uniform draw in [0, 1]. Without the curve the draw itself.
  float GetBellWeight30To70(engine::Random& random) const;
  // `ac_bell_curve_0_to_1` (clamped) at a uniform draw in [0, 1]; the draw without the curve.
  float GetBellWeight0To1(engine::Random& random) const;
  // A uniform draw in [0, 1] below `chance_to_crit`.
  bool IsCrit(engine::Random& random) const { return random.Value() < chance_to_crit; }
  // A uniform draw in [0, 1] below `chance_to_multiple`.
  bool IsMulti(engine::Random& random) const { return random.Value() < chance_to_multiple; }
};

// Lets content hold the staff's shared settings and looks.
void RegisterStaffAssets(engine::AssetRegistry& registry);

}  // namespace NPC
