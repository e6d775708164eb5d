#pragma once

#include <string>

#include "calendar/date_time_data.hpp"

namespace Marketing {

// A running marketing campaign as saved in the world data set's `marketing_purchases` table.
struct MarketingPurchase {
  std::string marketing_option_key;
  DateTimeData day_purchased;
  float power = 0;
  float power_remaining = 0;

  template <class Table>
  static void Describe(Table& t) {
    t.Field("marketing_option_key", &MarketingPurchase::marketing_option_key);
    t.Field("day_purchased", &MarketingPurchase::day_purchased);
    t.Field("power", &MarketingPurchase::power);
    t.Field("power_remaining", &MarketingPurchase::power_remaining);
  }

  friend bool operator==(const MarketingPurchase&, const MarketingPurchase&) = default;
};

}  // namespace Marketing
