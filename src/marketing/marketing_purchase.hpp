#pragma once

#include <nlohmann/json.hpp>
#include <string>

#include "calendar/date_time_data.hpp"

namespace Marketing {

// A running marketing campaign as saved in the world data set's `marketing_purchases` table.
struct MarketingPurchase {
  std::string marketing_option_key;
  DateTimeData day_purchased;
  float power = 0;
  float power_remaining = 0;

  friend bool operator==(const MarketingPurchase&, const MarketingPurchase&) = default;
};

void to_json(nlohmann::ordered_json& j, const MarketingPurchase& r);
void from_json(const nlohmann::json& j, MarketingPurchase& r);

}  // namespace Marketing
