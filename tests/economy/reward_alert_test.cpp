/*
 * Runs the reward alert and coin panels as the game builds them, from the real prefabs and styles.
 * Notices arrive as events and go into the panel's queue; it shows one at a time and moves on as
 * simulated time is stepped, so the timing expectations rest on the notice length and the gap
 * adding up. Other tests let an outside caller advance the queue, follow the coin figure through
 * gains and purchases, and fly overlay coins to their target.
 */
#include "economy/reward_alert.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/object_pooler.hpp"
#include "economy/currency.hpp"
#include "economy/xp_system.hpp"
#include "economy_fixtures.hpp"
#include "engine/prefab.hpp"
#include "engine/ui.hpp"
#include "game/content.hpp"
#include "game/economy_ui.hpp"

namespace {

using economy_testing::EconomyTest;
namespace ui = engine::ui;

class RewardAlertTest : public EconomyTest {
 protected:
  // The order matters: events, currencies and the XP system exist before the prefabs are
  // instantiated, because prefabs refer to assets by name, as the coin panel test confirms.
  RewardAlertTest() {
    auto& canvas = ui::CreateCanvas(host(), "Canvas").object();
    assets.Create<GameEventData>("OnRewardAlert");
    assets.Create<GameEventData>("OnNotificationPanelQueued");
    assets.Create<GameEventData>("OnShowCurrencyAnimationUI");
    coins = &MakeCurrency("Coins", 12);
    MakeCurrency("Gems", 0);  // shown beside the coins
    MakeCurrency("Edits", 0);
    assets.Create<XPSystemPersistent>("PlayerXPSystem");  // the level badge by the coins
    // The game's own panels, from its content.
    assets.RegisterType<engine::Prefab>();
    assets.RegisterType<engine::StyleSheet>();
    assets.LoadFile(engine::DefaultContentDir() / "prefabs" / "economy.json");
    assets.LoadFile(engine::DefaultContentDir() / "ui" / "style.json");
    // Binding comes after both files are loaded and before the first Instantiate, with the game's
    // own component types supplied.
    engine::BindPrefabs(assets, {nullptr, &game::GameComponentTypes(), nullptr});
    assets.Get<engine::Prefab>("Coin Balance").Instantiate(canvas);
    assets.Get<engine::Prefab>("Reward Alert").Instantiate(canvas);
    // The result points at the live panels, whose fields the tests read directly.
    built = game::BuildEconomyUi(host(), assets, canvas);
    panel = built.alert_panel;
    StepFrames(1);
  }

  // Takes the notice by value and moves it into the box, so an info object kept by the test is not
  // changed.
  void Raise(RewardAlertInfo info) {
    assets.Get<GameEventData>("OnRewardAlert").Raise("Test", engine::Box::Of(std::move(info)));
  }
  // Asks the show and hide component rather than the texts, because a hidden panel keeps its last
  // title.
  bool Shown() const { return built.alert_show_hide->shown(); }
  std::string Description() const { return panel->_description_text->text; }

  game::EconomyUi built;
  RewardAlertPanel* panel = nullptr;
  Currency* coins = nullptr;
};

TEST_F(RewardAlertTest, QueuedNoticesShowOneAfterAnotherWithAGap) {
  Raise({"World Unlocked", "A new city awaits", "", {}});
  Raise({"Money Shortage", "Staff need paying", "", {}});
  Raise({"Gems", "+5 gems", "", {}});
  EXPECT_TRUE(Shown());
  EXPECT_EQ(panel->_title_text->text, "World Unlocked");
  // The notice on show has already left the queue, so two of the three remain.
  EXPECT_EQ(panel->_notifications.size(), 2u);

  // first: 0 to 1 s, gap to 1.25, second: 1.25 to 2.25, gap, third: 2.5 to 3.5.
  StepSeconds(1.1);
  EXPECT_FALSE(Shown());
  // Hiding does not clear the title; it changes only when the next notice appears.
  EXPECT_EQ(panel->_title_text->text, "World Unlocked");
  StepSeconds(0.2);
  EXPECT_TRUE(Shown());
  EXPECT_EQ(panel->_title_text->text, "Money Shortage");
  Raise({"Late", "raised during a notice", "", {}});  // waits its turn
  StepSeconds(1.05);                                  // 2.35: in the gap
  EXPECT_FALSE(Shown());
  Raise({"Later", "raised during the gap", "", {}});  // must not jump in beside the next one
  // Now at 2.55 s, just after the third notice started at 2.5. The two late ones wait behind it in
  // the order they were raised.
  StepSeconds(0.2);
  EXPECT_EQ(panel->_title_text->text, "Gems");
  // One notice plus one gap is 1.25 s, so each such step lands just inside the next notice: 3.8 s
  // here, then 5.05.
  StepSeconds(1.25);
  EXPECT_EQ(panel->_title_text->text, "Late");
  StepSeconds(1.25);
  EXPECT_EQ(panel->_title_text->text, "Later");
  // 6.15 s, past the end of the fifth notice at 6.0.
  StepSeconds(1.1);
  EXPECT_FALSE(Shown());
  EXPECT_FALSE(panel->_notification_currently_showing);
}

TEST_F(RewardAlertTest, SectionsFollowWhatTheNoticeCarries) {
  int clicks = 0;
  // With this constructor the first argument becomes the description and the title stays empty,
  // which is why the header is hidden.
  RewardAlertInfo info("Only text", "", [&] { ++clicks; });
  info.use_glow = false;
  Raise(info);
  EXPECT_EQ(panel->_current_style, NotificationStyle::Short);
  EXPECT_FALSE(panel->_header_section->active_self());  // no title
  EXPECT_FALSE(panel->_icon_section->active_self());    // neither icon nor model
  EXPECT_FALSE(panel->_icon_background->enabled());
  EXPECT_FALSE(panel->_button_visual_section->active_self());
  EXPECT_EQ(Description(), "Only text");
  // Without an icon the left padding is 100; the notice with a model further down brings it to 10.
  EXPECT_FLOAT_EQ(panel->_horizontal_layout_group->padding_left, 100);
  panel->_confirm_button->Click();  // hides, then runs the notice's action
  EXPECT_EQ(clicks, 1);
  // Longer than one notice and its gap, so the panel is idle and the next notice shows at once.
  StepSeconds(1.5);

  auto& model = host().CreateObject("Trophy");
  RewardAlertInfo full("Prestige", "+40 gems", &model, {});
  full.btn_text = "Collect";
  Raise(full);
  EXPECT_TRUE(panel->_header_section->active_self());
  EXPECT_FLOAT_EQ(panel->_header_section_vertical_layout_group->padding_right, 10);
  EXPECT_TRUE(panel->_icon_section->active_self());
  EXPECT_TRUE(panel->_button_visual_section->active_self());
  // An assertion rather than an expectation, since the next lines dereference the pointer.
  ASSERT_NE(panel->_icon_go, nullptr);
  EXPECT_EQ(panel->_icon_go->local_scale(), glm::vec3(150));
  EXPECT_EQ(panel->_icon_go->parent(), panel->_icon_panel);
  EXPECT_FLOAT_EQ(panel->_horizontal_layout_group->padding_left, 10);
}

TEST_F(RewardAlertTest, AChannelControlledPanelOnlyQueuesAndOtherPayloadsAreIgnored) {
  panel->ControlledByNotificationChannel();
  // A whole number is no notice, so it must not reach the queue.
  assets.Get<GameEventData>("OnRewardAlert").Raise("Test", engine::Box::Of(42));
  EXPECT_TRUE(panel->_notifications.empty());
  Raise({"Queued", "", "", {}});
  EXPECT_FALSE(Shown());
  EXPECT_EQ(panel->_notifications.size(), 1u);
  int completed = 0;
  panel->DisplayNextNotification([&] { ++completed; });
  EXPECT_TRUE(Shown());
  StepSeconds(1.5);
  EXPECT_EQ(completed, 1);  // finished; the queue does not advance by itself
  // No callback is passed, yet the count rises: the panel still holds the one from the call before
  // and runs it at once when nothing is queued.
  panel->DisplayNextNotification();
  EXPECT_EQ(completed, 2);  // empty queue
}

TEST_F(RewardAlertTest, CoinPanelShowsTheCoinBalance) {
  EXPECT_EQ(built.coin_panel->_currency, coins);  // the prefab names the coins
  built.coin_panel->SetCurrency(coins);
  EXPECT_EQ(built.coin_text->text, "12");
  EXPECT_EQ(built.coin_icon->sprite, "icon_Coins");
  // A gain keeps the old figure while its coins fly, then counts up to the new balance.
  coins->Add(1500, true);
  EXPECT_EQ(built.coin_text->text, "12");
  // Stops halfway through the count from 12 to 1512, when the text must be neither the old figure
  // nor the final one.
  StepSeconds(built.coin_panel->_count_up_delay + built.coin_panel->_count_up_duration * 0.5f);
  const std::string halfway = built.coin_text->text;
  EXPECT_NE(halfway, "12");
  EXPECT_NE(halfway, "1.5k");
  StepSeconds(built.coin_panel->_count_up_duration);
  EXPECT_EQ(built.coin_text->text, "1.5k");
  // A purchase, also in the middle of a count, shows the balance at once.
  coins->Add(1000, true);
  StepSeconds(built.coin_panel->_count_up_delay + 0.1f);
  // 12 + 1500 + 1000 - 2000 = 512, a figure below a thousand, so it has no suffix.
  ASSERT_TRUE(coins->Purchase(2000));
  EXPECT_EQ(built.coin_text->text, "512");
  // A count left running after the purchase would overwrite the text during this second.
  StepSeconds(1.0f);
  EXPECT_EQ(built.coin_text->text, "512");
}

TEST_F(RewardAlertTest, OverlayCoinsKeepAScreenStartThatIsAlreadySet) {
  auto& canvas = *host().FindObject("Canvas");
  auto& manager = canvas.AddComponent<CurrencyAnimationUIManager>();
  auto& layer = ui::CreateWidget(canvas, "Coins Layer", ui::Placement::Stretch());
  auto& coin = ui::CreateImage(canvas, "Coin", "icon_coin", ui::Placement{}).object();
  coin.SetActive(false);
  auto& pool = canvas.AddComponent<Utilities::Pooler::ObjectPoolerUI>();
  pool.Setup(&coin, &layer);
  manager.object_pooler = &pool;
  manager.canvas = canvas.GetComponent<ui::Canvas>();
  manager.final_transform = &layer;

  CurrencyPair pair(10, {0, 0, 0});
  // The pair also carries a world position; the manager must not replace a screen start that is
  // not zero.
  pair.from_position_screen = {40, 50, 0};
  // Passed by reference, so any change the manager made to the pair would be visible in the check
  // below.
  manager.Spawn(engine::Box::Ref(pair));
  EXPECT_EQ(pair.from_position_screen, glm::vec3(40, 50, 0));
  EXPECT_EQ(pool.GetActive().size(), 3u);
  StepSeconds(1.1);
  EXPECT_EQ(pool.GetActive().size(), 0u);  // every coin went back on arrival
}

}  // namespace
