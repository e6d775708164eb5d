/*
 * Turns uniform random draws into yes-or-no checks and into weights read from curves. The chance
 * updates return the new value and store nothing, so the caller must carry the running chance from
 * one check to the next.
 */
#include "staff/npc_data_generic.hpp"

#include <algorithm>

#include "staff/npc_data.hpp"

namespace NPC {

bool ChanceToContinueFloat::ChanceForTrigger(engine::Random& random) const {
  return random.Value() <= chance_for_trigger;
}

bool ChanceToContinueFloat::ChanceForTrigger(float curr_chance_to_trigger,
                                             engine::Random& random) const {
  return curr_chance_to_trigger >= random.Value();
}

bool ChanceToContinueFloat::ShouldStop(float curr_chance_to_continue,
                                       engine::Random& random) const {
  // The comparison is strict, so a chance of 1 or more cannot stop. With the defaults the chance
  // runs 1.1, 1.0, 0.9 and so on down to the floor of 0.1.
  return curr_chance_to_continue < random.Value();
}

float ChanceToContinueFloat::UpdateChanceToContinue(float curr_chance_to_continue) const {
  return std::max(min_chance_to_continue, curr_chance_to_continue - reduction_per_iteration);
}

float ChanceToContinueFloat::UpdateChanceToTrigger(float curr_chance_to_trigger) const {
  return std::min(max_chance_to_trigger, curr_chance_to_trigger + increase_per_iteration);
}

namespace {
float BellWeight(const AnimationCurveSO* curve, engine::Random& random) {
  const float draw = random.Value();
  // The draw is taken with or without a curve, so a missing curve does not shift later random
  // numbers.
  return curve != nullptr ? curve->EvaluateClamped(draw) : draw;
}
}  // namespace

float NPCDataGeneric::GetBellWeight30To70(engine::Random& random) const {
  return BellWeight(ac_bell_curve, random);
}

float NPCDataGeneric::GetBellWeight0To1(engine::Random& random) const {
  return BellWeight(ac_bell_curve_0_to_1, random);
}

void RegisterStaffAssets(engine::AssetRegistry& registry) {
  registry.RegisterType<NPCDataGeneric>();
  registry.RegisterType<NPCModelData>();
}

}  // namespace NPC
