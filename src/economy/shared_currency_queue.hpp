#pragma once

#include <string_view>

#include "core/shared.hpp"
#include "economy/currency_pairing.hpp"

namespace Utilities::Generic {

// Currency amounts waiting to be shown where they happened (lost lives, for one).
class SharedCurrencyQueue : public SharedQueue<CurrencyPairing> {
 public:
  static constexpr std::string_view kTypeName = "SharedCurrencyQueue";
};

}  // namespace Utilities::Generic
