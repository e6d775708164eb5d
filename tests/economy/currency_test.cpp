/*
 * Checks how a currency changes its balance and lifetime total, and whom it tells. A Recorder
 * turns each notification into a line of text, so a test can compare both which notifications came
 * and in what order. Later tests attach the parts that depend on a currency: the UI panel, the
 * tier tracker, the reward listener, cost pairings and the world load and save. One rule runs
 * through them: Load drops the change and added subscribers, so whatever needs those must
 * subscribe after the load.
 */
#include "economy/currency.hpp"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/game_event.hpp"
#include "economy/idle_attribute.hpp"
#include "economy_fixtures.hpp"
#include "engine/ui.hpp"
#include "persistence/user_data_containers.hpp"

namespace {

using economy_testing::EconomyTest;

// Records every notification of a currency, in the order they come.
struct Recorder {
  std::vector<std::string> events;

  // The callbacks capture this, so the recorder must stay at its address for as long as the
  // currency may call them. The holder is switched off and on after the channel listener is made,
  // so that the listener is enabled with its channel already set.
  void Attach(Currency& currency, GameEvent& channel, engine::SceneObject& holder) {
    currency.Currency_changed = &channel;
    GameEventListener::CreateComponent(holder, &channel,
                                       [this](bool) { events.push_back("raise"); });
    holder.SetActive(false);
    holder.SetActive(true);
    currency.on_currency_changed.Add({this, "changed"}, [this](double v) {
      events.push_back("changed " + engine::FormatGeneral(v));
    });
    currency.AddAddListener({this, "added"}, [this](double v) {
      events.push_back("added " + engine::FormatGeneral(v));
    });
    currency.AddPurchaseListener({this, "purchased"}, [this](double v) {
      events.push_back("purchased " + engine::FormatGeneral(v));
    });
    currency.AddRefundListener({this, "refunded"}, [this](double v) {
      events.push_back("refunded " + engine::FormatGeneral(v));
    });
  }
  // Hands over the events and leaves the list empty, so each check sees only what happened since
  // the one before.
  std::vector<std::string> Take() { return std::exchange(events, {}); }
};

class CurrencyTest : public EconomyTest {
 protected:
  // MakeCurrency loads the balance of 20 before Attach runs; the other way round, that load would
  // drop the changed and added callbacks. The recorder is a member, so it is already constructed
  // when this body uses it.
  CurrencyTest() : coins(MakeCurrency("Coins", 20)), channel(assets.Create<GameEvent>("OnCoins")) {
    recorder.Attach(coins, channel, host().CreateObject("Listener"));
  }
  using Events = std::vector<std::string>;

  Currency& coins;
  GameEvent& channel;
  Recorder recorder;
};

TEST_F(CurrencyTest, EveryOperationNotifiesInItsOrder) {
  coins.Add(5, false);  // raises, but calls neither list
  EXPECT_EQ(recorder.Take(), (Events{"raise"}));
  coins.Add(5, true);
  EXPECT_EQ(recorder.Take(), (Events{"raise", "added 5", "changed 30"}));
  EXPECT_TRUE(coins.Purchase(10));
  EXPECT_EQ(recorder.Take(), (Events{"raise", "changed 20", "purchased 10"}));
  coins.Refund(7);  // no raise, no change callback
  EXPECT_EQ(recorder.Take(), (Events{"refunded 7"}));
  coins.Set(3);
  EXPECT_EQ(recorder.Take(), (Events{"raise", "changed 3"}));
  EXPECT_TRUE(coins.Reduce(1, false));  // no purchase callback
  EXPECT_EQ(recorder.Take(), (Events{"raise", "changed 2"}));
  EXPECT_EQ(coins.Value_lifetime(), 20 + 5 + 5 + 7);  // spending and setting never lower it
}

TEST_F(CurrencyTest, SpendingNeedsTheBalanceUnlessForced) {
  EXPECT_FALSE(coins.Purchase(20.000001));
  EXPECT_FALSE(coins.Reduce(50, false));
  EXPECT_EQ(recorder.Take(), Events{});
  EXPECT_EQ(coins.Value(), 20);
  EXPECT_TRUE(coins.Enough(20));
  EXPECT_TRUE(coins.Purchase(20));  // exactly the price is enough
  EXPECT_EQ(coins.Value(), 0);
  coins.Set(20);
  EXPECT_TRUE(coins.Reduce(50, true));  // forced: empties to exactly 0
  EXPECT_EQ(coins.Value(), 0);
  // The balance goes from 0 to -10 and the lifetime total from 20 to 10, since the purchase, the
  // Set and the forced Reduce above left that total at 20.
  coins.Add(-10, true);  // a negative add lowers both totals
  EXPECT_EQ(coins.Value(), -10);
  EXPECT_EQ(coins.Value_lifetime(), 10);
}

TEST_F(CurrencyTest, LoadDropsChangeAndAddedSubscribersOnly) {
  EXPECT_TRUE(log().Contains("Coins AddRefundListener refunded"));
  coins.Load(100, 400);
  EXPECT_EQ(coins.Value(), 100);
  EXPECT_EQ(coins.Value_lifetime(), 400);
  EXPECT_EQ(recorder.Take(), Events{});  // no raise, no callbacks
  coins.Add(1, true);
  coins.Purchase(1);
  coins.Refund(1);
  // The two raises belong to the add and the purchase: the channel listener and the purchased and
  // refunded callbacks outlive a load, and a refund does not raise.
  EXPECT_EQ(recorder.Take(), (Events{"raise", "raise", "purchased 1", "refunded 1"}));
  coins.RemoveRefundListener({&recorder, "refunded"});
  coins.RemoveRefundListener({&recorder, "refunded"});  // absent: nothing happens
  coins.Refund(1);
  EXPECT_EQ(recorder.Take(), Events{});
}

TEST_F(CurrencyTest, PanelFollowsTheBalanceUntilALoadDropsIt) {
  auto& canvas = engine::ui::CreateCanvas(host(), "Canvas").object();
  auto& early = canvas.AddComponent<CurrencyUIPanel>();
  early._text = &engine::ui::CreateText(canvas, "Early", "", engine::ui::Placement{});
  early._image = &engine::ui::CreateImage(canvas, "Icon", "", engine::ui::Placement{});
  early._currency = &coins;
  StepFrames(1);  // Start subscribes
  EXPECT_EQ(early._text->text, "20");
  EXPECT_EQ(early._image->sprite, "icon_Coins");
  coins.Add(1480, true);
  EXPECT_EQ(early._text->text, "1.5k");

  coins.Load(5, 5);
  auto& late = canvas.AddComponent<CurrencyUIPanel>();
  late._text = &engine::ui::CreateText(canvas, "Late", "", engine::ui::Placement{});
  late.SetCurrency(&coins);
  // 5 + 2,495,000 is about 2.495 million, and the display cuts instead of rounding, hence 2.4M. No
  // frame runs after SetCurrency, so that call must have subscribed the panel at once.
  coins.Add(2'495'000, true);
  EXPECT_EQ(early._text->text, "1.5k");  // subscribed before the load: no longer updated
  EXPECT_EQ(late._text->text, "2.4M");

  host().Destroy(late);  // a destroyed panel unsubscribes
  // Zero because the load dropped the early panel and the recorder, and the destroy dropped the
  // late panel.
  EXPECT_EQ(coins.on_currency_changed.size(), 0u);
  coins.Add(1, true);
}

TEST_F(CurrencyTest, AnalyticsRaisesEveryTierCrossedOnceInOrder) {
  auto& reached = assets.Create<GameEventString>("OnTier");
  std::vector<std::string> tiers;
  auto& holder = host().CreateObject("Tiers");
  holder.SetActive(false);
  GameEventStringListener::CreateComponent(holder, &reached,
                                           [&](const std::string& tier) { tiers.push_back(tier); });
  holder.SetActive(true);
  auto& tracker = assets.Create<CurrencyAnalytics>("CoinsAnalytics");
  tracker.Currency = &coins;
  tracker.Currency_tiers = {100, 1000, 10000};
  tracker.Currency_tier_reached = &reached;

  // The tracker loads second, because loading the currency afterwards would drop its change
  // subscription.
  coins.Load(50, 50);
  tracker.Load(0);
  coins.Add(4950, true);  // lifetime 50 → 5,000
  // Both 100 and 1000 lie between 50 and 5000, so one add raises two events; each carries the
  // tier's index as text, and Curr_tier then names the next open tier.
  EXPECT_EQ(tiers, (std::vector<std::string>{"0", "1"}));
  EXPECT_EQ(tracker.Curr_tier, 2);
  EXPECT_TRUE(
      log().Contains("CoinsAnalytics Currency reached new tier currency: 5000, tier: 1000"));
  coins.Purchase(4000);  // spending does not lower the lifetime total: nothing new
  EXPECT_EQ(tiers.size(), 2u);

  EXPECT_EQ(tracker.Save(), 2);
  coins.Add(10000, true);  // detached until the next load
  EXPECT_EQ(tiers.size(), 2u);
  tracker.Load(2);
  // While detached, the tracker missed the rise of the lifetime total to 15,000. Set leaves that
  // total alone but triggers the check, which now finds 10,000 passed.
  coins.Set(0);  // any change callback checks the lifetime total
  EXPECT_EQ(tiers, (std::vector<std::string>{"0", "1", "2"}));
}

TEST_F(CurrencyTest, ListenerAddsBoxedAmountsAndIgnoresOtherPayloads) {
  auto& object = host().CreateObject("Reward");
  object.set_position({1, 2, 3});
  auto& listener = object.AddComponent<CurrencyListener>();
  listener._currency = &coins;
  listener.Add(engine::Box::Of(5.0));
  listener.Add(engine::Box::Of(std::string("five")));
  EXPECT_EQ(coins.Value(), 25);
  EXPECT_TRUE(log().Contains("Reward CurrencyListener.Add needs an amount"));

  auto& animation = assets.Create<GameEventData>("OnShowCoins");
  listener._show_currency_animation_ui = &animation;
  listener._tutorial_amount = 100;
  CurrencyPair seen;
  GameEventDataListener::CreateComponent(object, &animation, [&](const engine::Box& box) {
    if (const auto* pair = box.As<CurrencyPair>()) seen = *pair;
    seen.to_position.x = static_cast<float>(coins.Value());  // the balance when the event ran
  });
  object.SetActive(false);
  object.SetActive(true);
  listener.TutorialAdd();
  EXPECT_EQ(seen.amount, 100);
  EXPECT_EQ(seen.from_position, glm::vec3(1, 2, 3));
  EXPECT_EQ(seen.to_position.x, 25);  // raised before the money was added
  EXPECT_EQ(coins.Value(), 125);
}

TEST_F(CurrencyTest, CostPairingsPayThePriceOfTheirAttribute) {
  CurrencyCostPairing fixed{&coins, 20};
  EXPECT_TRUE(fixed.Enough());
  fixed.Purchase();
  EXPECT_EQ(coins.Value(), 0);
  EXPECT_FALSE(fixed.Enough());

  auto& attribute = MakeAttribute("desk_count", {{5, 10}});
  User::Data::UserDataWorldContainer world;
  world.data.ints_prestige.Set("desk_count", 2);
  CurrencyCostPairingIdleAttribute paired{&coins, &attribute};
  paired.Load(world);
  EXPECT_EQ(attribute.curr_tier_curr_level(), 2);
  // Exactly the price: 10 × 1.5^2 = 22.5 rounds to the even 22. Purchase takes the money but
  // leaves the level; LevelUp moves it to 3, and the refund then pays 10 × 1.5^3 = 33.75, rounded
  // to 34.
  coins.Set(22);
  EXPECT_TRUE(paired.Enough());  // level 2 costs 22 (from 22.5)
  EXPECT_TRUE(paired.Purchase());
  paired.LevelUp();
  paired.Refund();  // the price of level 3: 34
  EXPECT_EQ(coins.Value(), 34);
  paired.Save(world);
  EXPECT_EQ(world.data.ints_prestige.Get("desk_count", 0), 3);
}

TEST_F(CurrencyTest, WorldCurrenciesLoadWithDefaultsAndTrackersSubscribeAfterwards) {
  auto& gems = MakeCurrency("Gems");
  auto& edits = MakeCurrency("Edits");
  auto& tracker = assets.Create<CurrencyAnalytics>("GemsTracker");
  tracker.Currency = &gems;
  tracker.Currency_tiers = {10};
  User::Data::UserDataWorld world;
  world.doubles.Set("gems", 12);
  world.doubles.Set("gems_lifetime", 30);
  // The tracker's saved tier: 0 means the threshold of 10 still counts as open, although the
  // lifetime total of 30 is past it, so the next add moves the tier to 1.
  world.ints.Set("gems_multiple", 0);
  const WorldCurrencies currencies{&coins, &gems, &edits, nullptr, &tracker};
  LoadWorldCurrencies(world, currencies, 100, 3);
  EXPECT_EQ(coins.Value(), 100);  // no saved coins and no designer default: the starting gold
  EXPECT_EQ(coins.Value_lifetime(), 100);
  EXPECT_EQ(gems.Value(), 12);
  EXPECT_EQ(edits.Value(), 3);
  EXPECT_EQ(gems.on_currency_changed.size(), 1u);  // the tracker survived the loads
  gems.Add(1, true);
  EXPECT_EQ(tracker.Curr_tier, 1);

  SaveWorldCurrencies(world, currencies);
  EXPECT_EQ(world.doubles.Get("gems_lifetime", 0), 31);
  EXPECT_EQ(world.ints.Get("gems_multiple", 0), 1);
  // Saving also detaches the tracker, so changes made after a save are tracked again only once it
  // has been loaded.
  EXPECT_EQ(gems.on_currency_changed.size(), 0u);
}

// Without saved coins the designer's "coins_default" wins over the value the table holds under
// that key, and the starting gold serves only when the designer names none.
TEST_F(CurrencyTest, MissingCoinsFallBackToTheDesignerDefaultBeforeTheStartingGold) {
  // An empty optional leaves that entry out, so each case decides which of the three sources
  // exist.
  struct Case {
    const char* label;
    std::optional<double> designer_default;
    std::optional<double> table_value;
    std::optional<double> saved_coins;
    double expected;
  };
  const Case cases[] = {
      {"designer default over the table's value", 700, 500, std::nullopt, 700},
      {"designer default alone", 700, std::nullopt, std::nullopt, 700},
      {"starting gold when the designer names none", std::nullopt, 500, std::nullopt, 100},
      {"saved coins win over every default", 700, 500, 42, 42},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    User::Data::UserDataWorld world;
    std::map<std::string, double> defaults;
    if (c.designer_default) defaults["coins_default"] = *c.designer_default;
    // Designer defaults go in through the constructor and the table's own value through Set, which
    // keeps the two sources apart although they share the key "coins_default".
    world.doubles = User::Data::DoubleTable("doubles", defaults);
    if (c.table_value) world.doubles.Set("coins_default", *c.table_value);
    if (c.saved_coins) {
      world.doubles.Set("coins", *c.saved_coins);
      world.doubles.Set("coins_lifetime", *c.saved_coins);
    }
    // The load accepts null for the other currencies and the trackers. The same coins can serve
    // each case because a load overwrites both totals.
    LoadWorldCurrencies(world, WorldCurrencies{&coins, nullptr, nullptr, nullptr, nullptr}, 100, 3);
    EXPECT_EQ(coins.Value(), c.expected);
    EXPECT_EQ(coins.Value_lifetime(), c.expected);
  }
}

}  // namespace
