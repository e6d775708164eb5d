/*
 * Converts MarketingPurchase records to and from JSON; both functions must use the same four key
 * strings, because a value written under one name is looked up by that name on reading.
 */
#include "marketing/marketing_purchase.hpp"

#include "persistence/json_forms.hpp"

namespace Marketing {

void to_json(nlohmann::ordered_json& j, const MarketingPurchase& r) {
  // ordered_json keeps its keys in the order listed here, so rearranging the entries changes the
  // written text.
  j = nlohmann::ordered_json{{"marketing_option_key", r.marketing_option_key},
                             {"day_purchased", User::ToJsonValue(r.day_purchased)},
                             {"power", User::ToJsonValue(r.power)},
                             {"power_remaining", User::ToJsonValue(r.power_remaining)}};
}

void from_json(const nlohmann::json& j, MarketingPurchase& r) {
  User::ReadMember(j, "marketing_option_key", r.marketing_option_key);
  User::ReadMember(j, "day_purchased", r.day_purchased);
  User::ReadMember(j, "power", r.power);
  User::ReadMember(j, "power_remaining", r.power_remaining);
}

}  // namespace Marketing
