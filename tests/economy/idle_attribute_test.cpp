/*
 * Checks the level and price arithmetic of idle attributes. An attribute is a list of tiers, each
 * with its own levels; a position is either a tier and a level or one cascade level counted across
 * the tiers, and several tests convert between the two. Moving up notifies listeners, upgrading
 * also pays from a currency, and an accumulated amount can be turned into levels plus a remainder.
 * Expected prices come from base × growth^level with the fixture's curves, so they can be worked
 * out by hand.
 */
#include "economy/idle_attribute.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "core/data_trigger.hpp"
#include "core/game_event.hpp"
#include "economy/currency.hpp"
#include "economy_fixtures.hpp"

namespace {

using economy_testing::EconomyTest;
using economy_testing::TierShape;

using CurveTest = EconomyTest;

TEST_F(CurveTest, CostsRoundTheirFloatValueHalfToEven) {
  struct Case {
    float base;
    int level;
    double rounded;
  };
  // base × 1.5^level: 100, 150, 225, 337.5, 506.25 and 10, 15, 22.5, 33.75, 50.625, 6.67.
  const Case cases[] = {{100, 0, 100}, {100, 1, 150}, {100, 2, 225}, {100, 3, 338},
                        {100, 4, 506}, {10, 0, 10},   {10, 1, 15},   {10, 2, 22},
                        {10, 3, 34},   {10, 4, 51},   {10, -1, 7},   {100, -1, 67}};
  // 22.5 goes to 22 and 337.5 to 338, the even neighbour in both cases; level -1 divides by the
  // growth, so 10 / 1.5 = 6.67 gives 7.
  for (const Case& c : cases) {
    TierAttribute tier;
    tier.cost = Attribute{};
    tier.cost.base_value = c.base;
    tier.cost.secondary_value = 1.5f;
    tier.cost.curve = &Exponential();
    EXPECT_EQ(tier.GetCostRoundedAt(c.level), c.rounded) << c.base << " at " << c.level;
  }
}

TEST_F(CurveTest, CurvesComputeInFloatAndWidenAtTheEnd) {
  // The comparison is exact, so the expected side must use the same float operations and widen
  // only the result; a double constant in the expression could change the last digits.
  EXPECT_EQ(Exponential().GetValueAt(10, 1.1f, 3, 0.5f),
            static_cast<double>(std::pow(1.1f, 3.0f) * 10.0f + 0.5f));
  EXPECT_EQ(Linear().GetValueAt(2, 0.1f, 3, 1), static_cast<double>(3.0f * 0.1f + 2.0f + 1.0f));
  EXPECT_NE(Linear().GetValueAt(2, 0.1f, 3, 1), 3 * 0.1 + 3.0);  // not double arithmetic
  Attribute none;
  EXPECT_EQ(none.GetCurrValueAt(4), 0);  // without a curve
}

using IdleAttributeTest = EconomyTest;

TEST_F(IdleAttributeTest, LevelsRunThroughTiersAndBack) {
  auto& attribute = MakeAttribute("office", {{3, 100}, {4, 1000}});
  // Level 2 is the top of a three-level tier, so no levels remain in it, yet the tier after it
  // still allows a step.
  attribute.Load(0, 2);
  EXPECT_FALSE(attribute.LevelsRemaining());
  EXPECT_TRUE(attribute.CanLevelUp());
  attribute.LevelUp();
  EXPECT_EQ(attribute.index, 1);
  EXPECT_EQ(attribute.curr_tier_curr_level(), 0);
  EXPECT_EQ(attribute.curr_cost(), 225);  // the first tier's price at level 2
  EXPECT_EQ(attribute.GetCascadeLevel(), 3);
  attribute.LevelDown();
  EXPECT_EQ(attribute.index, 0);
  EXPECT_EQ(attribute.curr_tier_curr_level(), 2);
  attribute.Load(0, 0);
  attribute.LevelDown();  // the very bottom stays
  EXPECT_EQ(attribute.GetCascadeLevel(), 0);
  // The current cost is the price of the step that led here, taken one level lower; at the bottom
  // that is 100 / 1.5, rounded to 67.
  EXPECT_EQ(attribute.curr_cost(), 67);  // level -1 of the first tier
}

TEST_F(IdleAttributeTest, CascadeLevelsPositionAcrossTiers) {
  auto& attribute = MakeAttribute("office", {{3, 100}, {4, 1000}});
  struct Case {
    int cascade, tier, level;
    bool can_level_up;
  };
  // A cascade level is used up tier by tier: 5 passes the three levels of the first tier and
  // leaves 2. The last tier takes what remains without a limit, so 9 lands on level 6 of a tier
  // whose top is 3 and still reads back as 9.
  const Case cases[] = {{0, 0, 0, true}, {2, 0, 2, true},  {3, 1, 0, true},
                        {5, 1, 2, true}, {6, 1, 3, false}, {9, 1, 6, false}};
  for (const Case& c : cases) {
    attribute.LoadCascade(c.cascade);
    EXPECT_EQ(attribute.index, c.tier) << c.cascade;
    EXPECT_EQ(attribute.curr_tier_curr_level(), c.level) << c.cascade;
    EXPECT_EQ(attribute.GetCascadeLevel(), c.cascade);
    EXPECT_EQ(attribute.CanLevelUp(), c.can_level_up) << c.cascade;
    if (c.tier == 1) {
      EXPECT_EQ(attribute.tier_attributes[0].curr_level, 2);  // passed: held at its top
    }
  }
  attribute.LoadCascade(5);
  EXPECT_EQ(attribute.CurrTotalLevel(), 5);
  EXPECT_EQ(attribute.CurrTotalMaxLevel(), 7);
}

TEST_F(IdleAttributeTest, LevelUpNotifiesInOrderEvenAtTheTop) {
  auto& attribute = MakeAttribute("desks", {{2, 10}});
  auto& plain = assets.Create<GameEvent>("OnLevel");
  auto& text = assets.Create<GameEventString>("OnLevelKey");
  auto& data = assets.Create<GameEventData>("OnLevelData");
  attribute._attributed_leveled_up = &plain;
  attribute._attributed_leveled_up_string = &text;
  attribute._attributed_leveled_up_data = &data;
  std::vector<std::string> seen;
  auto& holder = host().CreateObject("Listeners");
  // Kept inactive while the three listeners are added, so that they are enabled together with
  // their channels already set.
  holder.SetActive(false);
  GameEventListener::CreateComponent(holder, &plain, [&](bool) { seen.push_back("plain"); });
  GameEventStringListener::CreateComponent(holder, &text,
                                           [&](const std::string& key) { seen.push_back(key); });
  GameEventDataListener::CreateComponent(holder, &data, [&](const engine::Box& box) {
    const auto* pair = box.As<IntIntPair>();
    seen.push_back(pair ? fmt::format("{} {}", pair->item_1, pair->item_2) : "none");
  });
  holder.SetActive(true);
  attribute.on_level_up.Add({nullptr, "callback"}, [&] { seen.push_back("callback"); });

  attribute.LevelUp();
  attribute.LevelUp();  // at the top: no move, still notifies
  EXPECT_EQ(attribute.curr_tier_curr_level(), 1);
  EXPECT_EQ(seen, (std::vector<std::string>{"plain", "desks", "1 0", "callback", "plain", "desks",
                                            "1 0", "callback"}));
}

TEST_F(IdleAttributeTest, ValuesBuffsAndPrices) {
  auto& coins = MakeCurrency("Coins", 1000);
  auto& attribute = MakeAttribute("speed", {{3, 100, 1.5f, 5, 2}, {2, 1000, 1.5f, 50, 10}}, &coins);
  EXPECT_EQ(attribute.curr_value(), 5);
  EXPECT_EQ(attribute.next_value(), 7);
  EXPECT_EQ(attribute.diff_value(), 2);
  EXPECT_EQ(attribute.buff_value(), 1);
  // The buff's value of 25 counts as percent, 1 + 25 / 100; without a buff attribute the factor is
  // 1.
  auto& buff = MakeAttribute("bonus", {{1, 1, 1, 25, 0}});
  attribute.buff_attribute = &buff;
  EXPECT_EQ(attribute.buff_value(), 1.25);

  attribute.Load(0, 2);
  EXPECT_EQ(attribute.next_value(), 50);  // the next tier at level 0
  // From level 2 the next step costs 100 × 1.5^2 = 225, while the current cost is the 150 of the
  // step from level 1.
  EXPECT_EQ(attribute.next_cost(), 225);
  EXPECT_EQ(attribute.LevelUpCostRounded(), 225);
  EXPECT_EQ(attribute.CurrCostRounded(), 150);
  attribute.Load(0, 0);
  EXPECT_EQ(attribute.MaxCost(), 100 + 150);  // without the step into the next tier
  attribute.Load(1, 1);
  EXPECT_FALSE(attribute.next_value().has_value());
  EXPECT_FALSE(attribute.diff_value().has_value());
  EXPECT_FALSE(attribute.Upgrade());
  EXPECT_EQ(coins.Value(), 1000);
  // Sell values: tier 1 at level 1 (1000) plus tier 0 held at its top (100 + 150).
  attribute.LoadCascade(4);
  EXPECT_EQ(attribute.GetSellValue(), 1000 + 100 + 150);
  EXPECT_EQ(attribute.GetSellValueMax(), 1000 + 100 + 150);
}

TEST_F(IdleAttributeTest, UpgradePaysThePriceReadBeforeTheStep) {
  auto& coins = MakeCurrency("Coins", 260);
  auto& attribute = MakeAttribute("desks", {{5, 100}}, &coins);
  EXPECT_TRUE(attribute.Enough());
  EXPECT_TRUE(attribute.Upgrade());
  EXPECT_EQ(coins.Value(), 160);
  EXPECT_TRUE(attribute.Upgrade());
  EXPECT_EQ(coins.Value(), 10);
  EXPECT_FALSE(attribute.Upgrade());  // 225 needed
  EXPECT_EQ(attribute.curr_tier_curr_level(), 2);
  // MoreThan compares the balance and accepts equality: 10 against 10 passes.
  EXPECT_TRUE(attribute.MoreThan(10));
  EXPECT_FALSE(attribute.MoreThan(10.5));

  auto& single = MakeAttribute("single", {{5, 100}}, &coins);
  single.Load(0, 4);
  EXPECT_FALSE(single.LevelsRemaining());
  EXPECT_FALSE(single.CanLevelUp());
  EXPECT_FALSE(single.next_value().has_value());
  coins.Set(1e9);
  EXPECT_FALSE(single.Upgrade());
}

TEST_F(IdleAttributeTest, AccumulatedAmountsBecomeLevelsAndARemainder) {
  auto& attribute = MakeAttribute("xp", {{5, 100}});
  // Counting from level 0, 250 - 67 - 100 leaves 83, less than the 150 for level 3. Each call
  // begins again from the bottom, so 66 falls short of the first price and comes back whole.
  EXPECT_EQ(attribute.LoadCascadeCost(250), 83);  // 67 for level 1, 100 for level 2
  EXPECT_EQ(attribute.curr_tier_curr_level(), 2);
  EXPECT_EQ(attribute.LoadCascadeCost(66), 66);
  EXPECT_EQ(attribute.curr_tier_curr_level(), 0);

  // At the top the price stops changing, so the rest is paid down by it.
  auto& small = MakeAttribute("small", {{2, 100}});
  // 372 pays 67 for level 1, the top, and then 100 three times, which leaves 5.
  EXPECT_EQ(small.LoadCascadeCost(67 + 3 * 100 + 5), 5);
  EXPECT_EQ(small.curr_tier_curr_level(), 1);

  // A free level would be paid for forever: the conversion stops and says so.
  auto& free = MakeAttribute("free", {{5, 0}});
  EXPECT_EQ(free.LoadCascadeCost(40), 40);
  EXPECT_EQ(free.curr_tier_curr_level(), 0);
  EXPECT_TRUE(log().Contains("free LoadCascadeCost stopped at tier 0 level 0"));
}

TEST_F(IdleAttributeTest, LoaderPositionsByKeyAndSavesEveryKnownKey) {
  auto& a = MakeAttribute("a", {{3, 10}, {4, 10}});
  auto& b = MakeAttribute("b", {{5, 10}});
  auto& loader = assets.Create<IdleAttributeLoader>("Loader");
  loader.list = {&a, &b};
  // Cascade 5 puts a on level 2 of its second tier. b has no entry and starts at 0, and the
  // unknown key "gone" is ignored; Get reports only the listed attributes, so "gone" is absent
  // from its result.
  loader.Load({{"a", 5}, {"gone", 9}});
  EXPECT_EQ(a.index, 1);
  EXPECT_EQ(a.curr_tier_curr_level(), 2);
  EXPECT_EQ(b.GetCascadeLevel(), 0);
  b.LevelUp();
  EXPECT_EQ(loader.Get(), (std::map<std::string, int>{{"a", 5}, {"b", 1}}));

  // A damaged save naming a tier the attribute lacks loads its last tier instead.
  a.Load(7, 1);
  EXPECT_EQ(a.index, 1);
  EXPECT_TRUE(log().Contains("a IdleAttribute has no tier 7"));
}

TEST_F(IdleAttributeTest, RandomPicksAndKeyframedCurves) {
  auto& list = assets.Create<AnimationCurveSOList>("Curves");
  std::vector<AnimationCurveSO*> curves;
  for (const char* name : {"First", "Second", "Third"})
    curves.push_back(&assets.Create<AnimationCurveSO>(name));
  list.list = curves;
  // With three entries the draw covers only the first two; a list of one still returns its entry.
  for (int i = 0; i < 200; ++i) EXPECT_NE(list.GetRandom(host().random()), curves[2]);
  list.list = {curves[1]};
  EXPECT_EQ(list.GetRandom(host().random()), curves[1]);

  // Runs from -1 at time 0 to 3 at time 1, so 0.9 gives 2.6 and 0.1 gives -0.6; the clamped form
  // limits these to 1 and 0.
  curves[0]->curve = engine::AnimationCurve::Linear(0, -1, 1, 3);
  EXPECT_FLOAT_EQ(curves[0]->Evaluate(0.5f), 1.0f);
  EXPECT_FLOAT_EQ(curves[0]->EvaluateClamped(0.9f), 1.0f);
  EXPECT_FLOAT_EQ(curves[0]->EvaluateClamped(0.1f), 0.0f);

  const MinMaxFloat range{2.9f, 5.9f};
  for (int i = 0; i < 100; ++i) {
    const float x = range.GetInRange(host().random());
    EXPECT_TRUE(x >= 2.9f && x <= 5.9f);
    const int n = range.GetInRangeInt(host().random());
    // Both ends are cut to whole numbers and the upper one is excluded, so 2.9 to 5.9 yields 2, 3
    // or 4. For 3.5 to 3.9 both ends become 3, and 3 is the result.
    EXPECT_TRUE(n == 2 || n == 3 || n == 4);
  }
  EXPECT_EQ((MinMaxFloat{3.5f, 3.9f}).GetInRangeInt(host().random()), 3);
}

}  // namespace
