#pragma once

#include <string>
#include <string_view>

namespace Utilities {

// The one formatter of large amounts on screen: one decimal and a suffix from thousands upward
// ("1.5k", "2.5M", "1aa"). Amounts switch to the next suffix from 900 on, so that a panel never
// shows more than three digits in front of the suffix ("950" reads "0.9k").
class DisplayNumberConverter {
 public:
  static constexpr int kSuffixCount = 57;  // "", k, M, B, T, aa..az, ba..bz

  static std::string ConvertNumber(double score);
  static std::string_view Suffix(int index);  // index in [0, kSuffixCount)
};

}  // namespace Utilities
