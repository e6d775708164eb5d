/*
 * Computes prices, values and positions for things levelled up through tiers. A position is a tier
 * index plus a zero-based level inside that tier; curves turn a level into a number, and prices
 * are rounded before they are summed or charged. Upgrade checks the position, then the currency,
 * pays, and only then moves through LevelUp, which raises the notifications. The cascade methods
 * fold the position into one number and back, and the loader uses them to restore and collect
 * saved levels by key.
 */
#include "economy/idle_attribute.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "core/data_trigger.hpp"
#include "economy/currency.hpp"
#include "engine/box.hpp"
#include "engine/format.hpp"
#include "engine/log.hpp"

// --- Curves ----------------------------------------------------------------------------------

double ExponentialIncreasing::GetValueAt(float base_value, float secondary_value, int level,
                                         float offset) const {
  // The level is cast because std::pow with an int exponent would compute in double and give
  // slightly different results. With secondary 2, base 10 and offset 5, level 3 gives 8 × 10 + 5 =
  // 85 and level -1 gives 0.5 × 10 + 5 = 10.
  const float power = std::pow(secondary_value, static_cast<float>(level));
  const float result = power * base_value + offset;
  return static_cast<double>(result);
}

double LinearIncreasing::GetValueAt(float base_value, float secondary_value, int level,
                                    float offset) const {
  // With secondary 2, base 10 and offset 5, level 3 gives 6 + 10 + 5 = 21.
  const float result = static_cast<float>(level) * secondary_value + base_value + offset;
  return static_cast<double>(result);
}

double Attribute::GetCurrValueAt(int level) const {
  if (curve == nullptr) return 0;
  return curve->GetValueAt(base_value, secondary_value, level, offset);
}

// --- TierAttribute ---------------------------------------------------------------------------

double TierAttribute::GetCostRoundedAt(int level) const {
  const float narrowed = static_cast<float>(cost.GetCurrValueAt(level));
  // Halves go to the even neighbour, so 2.5 becomes 2 and 3.5 becomes 4. Charges and sell values
  // both come through here, so they agree to the unit.
  return static_cast<double>(engine::RoundHalfEven(narrowed));
}

double TierAttribute::GetSellValue() const {
  double sum = 0;
  for (int level = 0; level < curr_level; ++level) sum += GetCostRoundedAt(level);
  return sum;
}

double TierAttribute::GetSellValueMax() const {
  double sum = 0;
  for (int level = 0; level <= max_level - 2; ++level) sum += GetCostRoundedAt(level);
  return sum;
}

// --- IdleAttribute: derived values -----------------------------------------------------------

namespace {
const TierAttribute& NoTier() {
  static const TierAttribute none{};
  return none;
}
}  // namespace

// Only warns. The empty tier is added later by EnsureTier, on the first non-const access; until
// then const reads get NoTier.
void IdleAttribute::OnEnable() {
  if (tier_attributes.empty()) {
    engine::LogWarning(fmt::format("{} IdleAttribute has no tiers; it stays at level 0", name()));
  }
}

// Afterwards at least one tier exists and index points into the list, which the non-const methods
// rely on when they subscript it.
void IdleAttribute::EnsureTier() {
  if (tier_attributes.empty()) tier_attributes.emplace_back();
  index = std::clamp(index, 0, static_cast<int>(tier_attributes.size()) - 1);
}

TierAttribute& IdleAttribute::curr_tier() {
  EnsureTier();
  return tier_attributes[static_cast<std::size_t>(index)];
}

const TierAttribute& IdleAttribute::curr_tier() const {
  if (tier_attributes.empty()) return NoTier();
  // A const read cannot repair index, so it clamps a copy.
  const int clamped = std::clamp(index, 0, static_cast<int>(tier_attributes.size()) - 1);
  return tier_attributes[static_cast<std::size_t>(clamped)];
}

const TierAttribute* IdleAttribute::next_tier() const {
  if (!TiersRemaining()) return nullptr;
  return &tier_attributes[static_cast<std::size_t>(index + 1)];
}

double IdleAttribute::curr_value() const {
  const TierAttribute& tier = curr_tier();
  return tier.value.GetCurrValueAt(tier.curr_level);
}

double IdleAttribute::buff_value() const {
  if (buff_attribute == nullptr) return 1;
  // The buff attribute's value is a percentage: 25 gives (25 + 100) / 100 = 1.25, and 0 gives a
  // neutral 1.
  return (buff_attribute->curr_value() + 100) / 100;
}

// On the last level of a tier the next step is level 0 of the following tier, so the value comes
// from that tier's curve. Empty at the very top.
std::optional<double> IdleAttribute::next_value() const {
  const TierAttribute& tier = curr_tier();
  if (LevelsRemaining()) return tier.value.GetCurrValueAt(tier.curr_level + 1);
  if (const TierAttribute* next = next_tier()) return next->value.GetCurrValueAt(0);
  return std::nullopt;
}

std::optional<double> IdleAttribute::diff_value() const {
  const auto next = next_value();
  if (!next) return std::nullopt;
  return *next - curr_value();
}

// Still returns a number at the very top, where nothing is left to buy, so callers must ask
// CanLevelUp as well.
double IdleAttribute::next_cost() const {
  const TierAttribute& tier = curr_tier();
  return tier.GetCostRoundedAt(tier.curr_level);
}

// The price of the step that led to the current position, one level behind next_cost.
double IdleAttribute::curr_cost() const {
  const TierAttribute& tier = curr_tier();
  if (tier.curr_level <= 0 && index > 0 && !tier_attributes.empty()) {
    const TierAttribute& previous = tier_attributes[static_cast<std::size_t>(
        std::min(index, static_cast<int>(tier_attributes.size())) - 1)];
    // Level 0 of a later tier was reached from the last level of the tier before. With a max_level
    // of 10 that step was priced at level 9.
    return previous.GetCostRoundedAt(previous.max_level - 1);
  }
  return tier.GetCostRoundedAt(tier.curr_level - 1);
}

// --- IdleAttribute: positions ----------------------------------------------------------------

void IdleAttribute::Load(int tier, int level) {
  EnsureTier();
  const int count = static_cast<int>(tier_attributes.size());
  if (tier < 0 || tier >= count) {
    engine::LogWarning(fmt::format("{} IdleAttribute has no tier {}; loading tier {} instead",
                                   name(), tier, std::clamp(tier, 0, count - 1)));
    tier = std::clamp(tier, 0, count - 1);
  }
  // The tier has been forced into range by now, but the level is stored as given.
  index = tier;
  tier_attributes[static_cast<std::size_t>(index)].Load(level);
}

void IdleAttribute::LoadWithBaseValue(int tier, int level, float base_value) {
  Load(tier, level);
  // The base value goes to the first tier's value curve, whichever tier was loaded.
  tier_attributes.front().SetBaseValue(base_value);
}

// Inverse of GetCascadeLevel. With tiers of 10 and 5 levels, 12 does not fit into levels 0 to 9,
// so the first tier is left at 9, 10 is subtracted and the second tier gets level 2. The last tier
// takes whatever remains, without a limit.
void IdleAttribute::LoadCascade(int level) {
  EnsureTier();
  index = 0;
  for (;;) {
    TierAttribute& tier = curr_tier();
    tier.curr_level = 0;
    if (tier.max_level - 1 >= level || !TiersRemaining()) break;
    tier.curr_level = tier.max_level - 1;
    // The full max_level is subtracted, not max_level - 1, because the step into the next tier
    // counts as a level too.
    const int passed = tier.max_level;
    TierUp();
    level -= passed;
  }
  curr_tier().curr_level = level;
}

// A negative amount skips the loop and comes back unchanged, with the position reset to the start.
double IdleAttribute::LoadCascadeCost(double value_to_load) {
  EnsureTier();
  index = 0;
  tier_attributes.front().curr_level = 0;
  while (value_to_load >= 0) {
    // Read again on each pass, since LevelUp moves the position and with it the price.
    const double cost = curr_cost();
    if (value_to_load < cost) break;
    if (cost <= 0) {
      engine::LogWarning(fmt::format(
          "{} LoadCascadeCost stopped at tier {} level {}: a level costs {}, which never runs out",
          name(), index, curr_tier_curr_level(), engine::FormatGeneral(cost)));
      break;
    }
    value_to_load -= cost;
    LevelUp();
  }
  return value_to_load;
}

// Counts passed tiers by their max_level, not by their stored level: second tier, level 2, after a
// tier of 10 gives 12.
int IdleAttribute::GetCascadeLevel() const {
  int sum = 0;
  const int before = std::min(index, static_cast<int>(tier_attributes.size()));
  for (int i = 0; i < before; ++i) sum += tier_attributes[static_cast<std::size_t>(i)].max_level;
  return sum + curr_tier().curr_level;
}

int IdleAttribute::CurrTotalMaxLevel() const {
  int sum = 0;
  const int before = std::min(index, static_cast<int>(tier_attributes.size()));
  for (int i = 0; i < before; ++i) sum += tier_attributes[static_cast<std::size_t>(i)].max_level;
  return sum + curr_tier().max_level;
}

bool IdleAttribute::LevelsRemaining() const {
  const TierAttribute& tier = curr_tier();
  // Levels run from 0 to max_level - 1, so a tier of 10 has its last step at level 8.
  return tier.curr_level < tier.max_level - 1;
}

bool IdleAttribute::TiersRemaining() const {
  // The size is cast before the subtraction; an unsigned 0 - 1 would wrap round and report tiers
  // in an empty list.
  return index < static_cast<int>(tier_attributes.size()) - 1;
}

void IdleAttribute::TierUp() {
  ++index;
  curr_tier().curr_level = 0;
}

// Takes no payment; Upgrade is the paying way in. The position moves before the events are raised,
// so listeners read the new level. At the very top nothing moves, but the events still go out.
void IdleAttribute::LevelUp() {
  if (LevelsRemaining()) {
    curr_tier().LevelUp();
  } else if (TiersRemaining()) {
    TierUp();
  }
  if (_attributed_leveled_up != nullptr) _attributed_leveled_up->Raise(name(), true);
  if (_attributed_leveled_up_string != nullptr) _attributed_leveled_up_string->Raise(name(), key);
  if (_attributed_leveled_up_data != nullptr) {
    _attributed_leveled_up_data->Raise(name(),
                                       engine::Box::Of(IntIntPair(curr_tier_curr_level(), index)));
  }
  on_level_up.Invoke();
}

// Mirrors LevelUp across the tier border, without a refund or notifications. At tier 0, level 0 it
// does nothing.
void IdleAttribute::LevelDown() {
  TierAttribute& tier = curr_tier();
  if (tier.curr_level != 0) {
    tier.LevelDown();
  } else if (index != 0) {
    --index;
    TierAttribute& now = curr_tier();
    now.curr_level = now.max_level - 1;
  }
}

bool IdleAttribute::Upgrade() {
  if (!LevelsRemaining() && !TiersRemaining()) return false;
  // The price is fixed before LevelUp, after which next_cost would be that of the following step.
  const double price = next_cost();
  if (_currency == nullptr || !_currency->Enough(price)) return false;
  _currency->Purchase(price);
  LevelUp();
  return true;
}

bool IdleAttribute::Enough() const {
  return _currency != nullptr && _currency->Enough(next_cost());
}

bool IdleAttribute::MoreThan(double value) const {
  return _currency != nullptr && _currency->Enough(value);
}

double IdleAttribute::LevelUpCostRounded() const {
  return static_cast<double>(engine::RoundHalfEven(static_cast<float>(next_cost())));
}

double IdleAttribute::CurrCostRounded() const {
  return static_cast<double>(engine::RoundHalfEven(static_cast<float>(curr_cost())));
}

// Covers the rest of the current tier only: at level 7 of 10 it adds the prices at levels 7 and 8.
// On the tier's last level it is 0.
double IdleAttribute::MaxCost() const {
  const TierAttribute& tier = curr_tier();
  double sum = 0;
  for (int level = tier.curr_level; level <= tier.max_level - 2; ++level)
    sum += tier.GetCostRoundedAt(level);
  return sum;
}

double IdleAttribute::GetSellValue() const {
  double sum = 0;
  const int top = std::min(index, static_cast<int>(tier_attributes.size()) - 1);
  // Tiers left behind by LevelUp or LoadCascade keep their last level, so their part of the sum is
  // still there to be read.
  for (int i = top; i >= 0; --i) sum += tier_attributes[static_cast<std::size_t>(i)].GetSellValue();
  return sum;
}

double IdleAttribute::GetSellValueMax() const {
  double sum = 0;
  const int top = std::min(index, static_cast<int>(tier_attributes.size()) - 1);
  for (int i = top; i >= 0; --i)
    sum += tier_attributes[static_cast<std::size_t>(i)].GetSellValueMax();
  return sum;
}

// --- Loader and lists ------------------------------------------------------------------------

void IdleAttributeLoader::Load(const std::map<std::string, int>& idle_attributes) {
  // Get reads this map, so it returns nothing until Load has run. When two attributes share a key,
  // both are positioned but the later one holds the entry.
  _dictionary.clear();
  for (IdleAttribute* attribute : list) {
    if (attribute == nullptr) continue;
    _dictionary[attribute->key] = attribute;
    const auto saved = idle_attributes.find(attribute->key);
    attribute->LoadCascade(saved == idle_attributes.end() ? 0 : saved->second);
  }
}

std::map<std::string, int> IdleAttributeLoader::Get() const {
  std::map<std::string, int> levels;
  for (const auto& [key, attribute] : _dictionary) levels[key] = attribute->GetCascadeLevel();
  return levels;
}

// Limits the result, not the input, to 0 to 1, as a probability needs.
float AnimationCurveSO::EvaluateClamped(float value) const {
  return std::clamp(Evaluate(value), 0.0f, 1.0f);
}

AnimationCurveSO* PickRandomCurve(const std::vector<AnimationCurveSO*>& curves,
                                  engine::Random& random) {
  if (curves.empty()) return nullptr;
  return curves[static_cast<std::size_t>(random.Range(0, static_cast<int>(curves.size()) - 1))];
}

AnimationCurveSO* AnimationCurveSOList::GetRandom(engine::Random& random) const {
  return PickRandomCurve(list, random);
}
