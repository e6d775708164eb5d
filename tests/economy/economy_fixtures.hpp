/*
 * Shared base for the economy tests: it builds currencies and idle attributes in an asset
 * registry, so a test describes them with a few numbers instead of content files. MakeAttribute
 * links a cost curve and a value curve into each tier and stores the currency that pays for
 * upgrades, which may be null.
 */
#pragma once

#include <string>
#include <vector>

#include "economy/currency.hpp"
#include "economy/idle_attribute.hpp"
#include "engine/asset.hpp"
#include "support/fixtures.hpp"

namespace economy_testing {

// As a base listed before HostTest it is constructed first and destroyed last, so the registry
// still holds the assets while the host is torn down.
struct WithAssets {
  engine::AssetRegistry assets;
};

// {5, 10} means five levels, 0 to 4, costing 10 × 1.5^level, with values equal to the level.
struct TierShape {
  int max_level;
  float cost_base;
  float cost_growth = 1.5f;
  float value_base = 0;
  float value_step = 1;
};

// A host with assets that outlive it, and helpers to make currencies and attributes.
class EconomyTest : public WithAssets, public testing_support::HostTest {
 protected:
  // Created on first use and found by name afterwards, so the tiers of one test share a single
  // curve asset.
  ExponentialIncreasing& Exponential() {
    if (auto* found = assets.Find<ExponentialIncreasing>("Exp")) return *found;
    return assets.Create<ExponentialIncreasing>("Exp");
  }
  LinearIncreasing& Linear() {
    if (auto* found = assets.Find<LinearIncreasing>("Lin")) return *found;
    return assets.Create<LinearIncreasing>("Lin");
  }

  Currency& MakeCurrency(const std::string& name, double balance = 0) {
    auto& type = assets.Create<CurrencyType>(name + "Type");
    type.icon = "icon_" + name;
    auto& currency = assets.Create<Currency>(name);
    currency.type = &type;
    currency.Load(balance, balance);
    return currency;
  }

  // Tiers with exponential costs and linear values (value = base + step × level).
  IdleAttribute& MakeAttribute(const std::string& name, const std::vector<TierShape>& tiers,
                               Currency* currency = nullptr) {
    auto& attribute = assets.Create<IdleAttribute>(name);
    attribute.key = name;
    attribute._currency = currency;
    for (const TierShape& shape : tiers) {
      TierAttribute tier;
      tier.max_level = shape.max_level;
      tier.cost.base_value = shape.cost_base;
      tier.cost.secondary_value = shape.cost_growth;
      tier.cost.curve = &Exponential();
      tier.value.base_value = shape.value_base;
      tier.value.secondary_value = shape.value_step;
      tier.value.curve = &Linear();
      attribute.tier_attributes.push_back(tier);
    }
    return attribute;
  }
};

}  // namespace economy_testing
