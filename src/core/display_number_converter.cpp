/*
 * Shortens a number for display by dividing it down in steps of a thousand and adding the suffix
 * of the last step reached.
 */
#include "core/display_number_converter.hpp"

#include <array>
#include <cmath>

#include "engine/format.hpp"

namespace Utilities {
namespace {

std::array<std::string, DisplayNumberConverter::kSuffixCount> MakeSuffixes() {
  std::array<std::string, DisplayNumberConverter::kSuffixCount> suffixes{"", "k", "M", "B", "T"};
  for (int i = 5; i < DisplayNumberConverter::kSuffixCount; ++i) {
    // Index 5 gives aa, 30 gives az and 31 gives ba.
    const int letters = i - 5;  // "aa" onwards: two letters counting up from 'a'
    suffixes[static_cast<std::size_t>(i)] = {static_cast<char>('a' + letters / 26),
                                             static_cast<char>('a' + letters % 26)};
  }
  return suffixes;
}

}  // namespace

std::string_view DisplayNumberConverter::Suffix(int index) {
  static const auto suffixes = MakeSuffixes();
  // The at call throws std::out_of_range for an index outside the table, negative ones included.
  return suffixes.at(static_cast<std::size_t>(index));
}

std::string DisplayNumberConverter::ConvertNumber(double score) {
  double m = std::fabs(score);
  int i = 0;
  // The step up comes at 900, not 1000: 950 becomes 0.9k, 1234 becomes 1.2k, and 999999 passes
  // through 999.9 to end as 0.9M.
  while (m >= 900 && i < kSuffixCount - 1) {
    ++i;
    m = std::floor(m / 100) / 10;  // one decimal of the next unit, truncated
  }
  if (score < 0) m = -m;

  std::string text;
  if (m == std::floor(m)) {
    text = engine::FormatGeneral(m);
  } else {
    text = engine::FormatFixed(m, i == 0 ? 0 : 1);
  }
  text += Suffix(i);
  return text;
}

}  // namespace Utilities
