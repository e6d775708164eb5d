/*
 * Holds the number of users per type, saves and restores those counts, turns a review score into
 * units sold, and rolls the users a campaign wins. CurrentUserBase::dictionary is the shared
 * state: Setup creates its entries, Load fills them from the persistent floats, Add merges in
 * amounts, and GetUnitsSold reads them without changing them. MarketingOption::GetResults returns
 * the same UserCounts shape that Add accepts.
 */
#include "marketing/user_base.hpp"

#include <algorithm>

#include "engine/format.hpp"
#include "engine/log.hpp"

namespace Marketing {
namespace {

// Scales the score to a curve position and uses the curve's value to pick a point between min and
// max. With a range of 0.1 to 0.5 and a curve value of 0.5 the result is 0.1 + 0.5 * 0.4 = 0.3.
// Without a curve the result is the minimum. max_review_score must not be 0, as it is the divisor.
float Share(const MinMaxFloat& range, const AnimationCurveSO* curve, float review_score,
            float max_review_score) {
  const float at = review_score / max_review_score;
  const float v = curve == nullptr ? 0.0f : curve->EvaluateClamped(at);
  return range.min + v * (range.max - range.min);
}

}  // namespace

float MarketingUserType::GetPercentUsersPurchased(float review_score,
                                                  float max_review_score) const {
  return Share(chance_to_purchase, chance_to_purchase_ac, review_score, max_review_score);
}

float MarketingUserType::GetPercentUsersPurchasedMultiple(float review_score,
                                                          float max_review_score) const {
  return Share(chance_to_purchase_multiple, chance_to_purchase_multiple_ac, review_score,
               max_review_score);
}

// --- CurrentUserBase -------------------------------------------------------------------------

void CurrentUserBase::Setup() {
  for (MarketingUserType* type : _marketing_user_types) {
    if (type == nullptr) continue;
    // Existing entries keep their counts, so calling this again from OnEnable or Load adds only
    // types that have no entry yet.
    const bool present = std::any_of(dictionary.begin(), dictionary.end(),
                                     [wanted = type](const auto& entry) { return entry.first == wanted; });
    if (!present) dictionary.emplace_back(type, 0.0f);
  }
}

float CurrentUserBase::CountOf(const MarketingUserType* type) const {
  for (const auto& [entry_type, count] : dictionary)
    if (entry_type == type) return count;
  return 0;
}

// Setup has to run first so that every listed type has an entry to fill. Counts held in memory are
// overwritten, so amounts added since the last Save are lost.
void CurrentUserBase::Load() {
  Setup();
  const auto* floats =
      _user_data_persistent == nullptr ? nullptr : &_user_data_persistent->data.floats;
  // Setup and Add both skip null types, which is what lets this loop and Save use type->key
  // without a check.
  for (auto& [type, count] : dictionary)
    count = floats == nullptr ? 0.0f : floats->Get(type->key, 0.0f);
  engine::Log(engine::FormatComposite("{0} Load {1}", {name(), GetCount()}));
  // Every player starts with a small audience to sell the first projects to.
  if (GetCount() < 2000) {
    // The seeds replace the counts of the first three types instead of adding to them: saved
    // counts of 100, 300, 0 and 50 become 500, 1000, 500 and 50. They reach the data set only at
    // the next Save.
    const float seeds[3] = {500, 1000, 500};
    std::size_t seeded = 0;
    for (MarketingUserType* type : _marketing_user_types) {
      // A null slot does not use up a seed, and the check against 3 keeps the index inside the
      // array.
      if (type == nullptr || seeded == 3) continue;
      for (auto& [entry_type, count] : dictionary)
        if (entry_type == type) count = seeds[seeded];
      ++seeded;
    }
  }
  engine::Log(engine::FormatComposite("{0} Load {1}", {name(), GetCount()}));
}

void CurrentUserBase::Save() {
  if (_user_data_persistent == nullptr) return;
  for (const auto& [type, count] : dictionary)
    _user_data_persistent->data.floats.Set(type->key, count);
}

float CurrentUserBase::GetCount() const {
  float total = 0;
  for (const auto& entry : dictionary) total += entry.second;
  return total;
}

void CurrentUserBase::Add(const UserCounts& results) {
  for (const auto& [type, amount] : results) {
    if (type == nullptr) continue;
    auto it = std::find_if(dictionary.begin(), dictionary.end(),
                           [wanted = type](const auto& entry) { return entry.first == wanted; });
    if (it == dictionary.end()) {
      // Growing the vector can invalidate its iterators, so the iterator is fetched again
      // afterwards.
      dictionary.emplace_back(type, 0.0f);
      it = std::prev(dictionary.end());
    }
    it->second += amount;
  }
}

// Each type contributes its buyers times one plus the share buying more than once. With 1000
// users, p = 0.2 and m = 0.5 that is 0.2 * 1000 * 1.5 = 300 units. Scores are measured against a
// maximum of 10, and rounding happens per type, before the sum.
float CurrentUserBase::GetUnitsSold(float average_review_score) const {
  float units = 0;
  for (const auto& [type, count] : dictionary) {
    const float p = type->GetPercentUsersPurchased(average_review_score, 10);
    const float m = type->GetPercentUsersPurchasedMultiple(average_review_score, 10);
    units += engine::RoundHalfEven(p * count * (m + 1));
  }
  return units;
}

// --- Campaigns -------------------------------------------------------------------------------

std::int32_t MarketingAcquisitionChance::GetResult(engine::Random& random) const {
  // The roll is the position on the curve, so the curve's shape decides how likely small and large
  // amounts are. A curve value of 0.25 on a range of 100 to 500 gives 200. The draw happens even
  // without a curve, where the result is the minimum.
  const float roll = random.Value();
  const float v = chance_to_acquire == nullptr ? 0.0f : chance_to_acquire->EvaluateClamped(roll);
  const float amount = amount_to_acquire.min + v * (amount_to_acquire.max - amount_to_acquire.min);
  return static_cast<std::int32_t>(engine::RoundHalfEven(amount));
}

// Every chance takes its own draw, including one whose amount is later replaced, so the order of
// the list affects both the random sequence and the outcome.
UserCounts MarketingOption::GetResults(engine::Random& random) const {
  UserCounts results;
  for (const MarketingAcquisitionChance& chance : marketing_acquisition_chances) {
    const auto amount = static_cast<float>(chance.GetResult(random));
    auto it = std::find_if(results.begin(), results.end(), [&chance](const auto& entry) {
      return entry.first == chance.marketing_user_type;
    });
    if (it == results.end()) {
      results.emplace_back(chance.marketing_user_type, amount);
    } else {
      it->second = amount;
    }
  }
  return results;
}

// Adds up the bounds of all chances: 10 to 50 and 20 to 100 together give 30 to 150.
MinMaxFloat MarketingOption::GetAudienceRange() const {
  MinMaxFloat range;
  for (const MarketingAcquisitionChance& chance : marketing_acquisition_chances) {
    range.min += chance.amount_to_acquire.min;
    range.max += chance.amount_to_acquire.max;
  }
  return range;
}

std::string MarketingOption::HypeText() const {
  return engine::FormatComposite("<b>+{0}</b> \n Hype", {power});
}

}  // namespace Marketing
