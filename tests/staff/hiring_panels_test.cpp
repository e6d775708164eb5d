// The hiring shop's panels with the real content, without a roster: a drive counts down on real
// seconds and ends on the channel, a hire type gives as many candidates as its range says, the
// candidates' price follows the hiring price, and the offer runs out on the UTC clock.
#include <gtest/gtest.h>

#include <chrono>
#include <set>
#include <string>

#include "core/component_listener.hpp"
#include "economy/currency.hpp"
#include "economy/idle_attribute.hpp"
#include "economy/reward_alert.hpp"
#include "engine/format.hpp"
#include "engine/ui.hpp"
#include "game/content.hpp"
#include "staff/hiring_panels.hpp"
#include "support/fixtures.hpp"

namespace {

using engine::SceneObject;

// The registry sits in a base class so that it can be listed ahead of the host fixture. C++ builds
// bases in the order they are listed and destroys them in reverse, so the content is loaded before
// the host exists and outlives the objects instantiated from it.
struct WithContent {
  WithContent() { game::LoadContent(assets); }
  engine::AssetRegistry assets;
};

// The fixture instantiates the real "Staff Hub" prefab and reads its labels and lists directly.
// Purchases are made by calling the managers, time passes through the host's steps, and ended
// drives are collected from the game's own event channel.
class HiringPanelsTest : protected WithContent, public testing_support::HostTest {
 protected:
  HiringPanelsTest() {
    coins().Load(1'000'000, 1'000'000);
    SceneObject& canvas = host().CreateObject("Canvas");
    canvas.AddComponent<engine::ui::Canvas>();
    SceneObject& hub_object = assets.Get<engine::Prefab>("Staff Hub").Instantiate(canvas);
    hub = hub_object.GetComponent<NPC::NPCManagementPanel>();
    drives = hub->_npc_hire_panel_manager;
    candidates = hub->_npc_purchase_panel_manager;
    auto& ears = host().CreateObject("Ears").AddComponent<ComponentListener>();
    // Only payloads that hold a hire type are recorded, and as pointers, so a test can check that
    // the very object it bought comes back.
    ears.Add(assets.Get<GameEventData>("OnShowNPCHireTypeData"), [this](const engine::Box& box) {
      if (const auto* type = box.As<NPC::NPCHireType>()) finished.push_back(type);
    });
    // The frame runs with the hub and the listener already in place, so every test body starts
    // after the hub's first frame.
    StepFrames(1);
  }

  Currency& coins() { return assets.Get<Currency>("Coins"); }
  IdleAttribute& price() { return assets.Get<IdleAttribute>("WorkerPurchase"); }
  NPC::NPCHireType& agency() { return assets.Get<NPC::NPCHireType>("HireAgency"); }
  std::string InProgress() const { return drives->_hire_in_progress_text->text; }
  std::size_t Rows() const { return candidates->_curr_active_npc_purchase_panels.size(); }
  std::string Countdown() const { return hub->_button_3_subtext->text; }

  NPC::NPCManagementPanel* hub = nullptr;
  NPC::NPCHirePanelManager* drives = nullptr;
  NPC::NPCPurchasePanelManager* candidates = nullptr;
  std::vector<const NPC::NPCHireType*> finished;
};

TEST_F(HiringPanelsTest, TheHubStartsHiddenWithItsTabsAndOneRowPerHireType) {
  EXPECT_FALSE(hub->shown());
  EXPECT_EQ(hub->_button_1_text->text, "Hire");
  EXPECT_EQ(hub->_button_2_text->text, "Manage");
  EXPECT_EQ(hub->_button_3_text->text, "Results");
  ASSERT_EQ(drives->_curr_hire_panels.size(), 2u);
  // Rows follow a fixed order here: index 0 is the type that costs 500 and index 1 the agency at
  // 2,500, which the button shortens to "2.5k".
  const NPC::NPCHirePanel& agency_row = *drives->_curr_hire_panels[1];
  EXPECT_EQ(agency_row._name->text, "Recruitment agency");
  EXPECT_EQ(agency_row._button_text->text, "2.5k");
  EXPECT_EQ(agency_row._ltp_stat->_text->text, "2 - 5");
  EXPECT_EQ(agency_row._ltp_stat2->_text->text, "0:03:00");
  EXPECT_FALSE(drives->_hire_in_progress->active_self());

  // The tab is picked while the hub is still hidden, so Show has a last tab to return to.
  hub->ShowPanel1();
  hub->Show();  // on its last tab
  EXPECT_TRUE(drives->shown());
  EXPECT_FALSE(candidates->shown());
  EXPECT_EQ(hub->_button_1->object().GetComponent<engine::ui::Image>()->sprite,
            hub->_active_button);
  EXPECT_EQ(hub->_button_3->object().GetComponent<engine::ui::Image>()->sprite,
            hub->_inactive_button);
  hub->ShowPanel3();
  EXPECT_FALSE(drives->shown());
  EXPECT_TRUE(candidates->shown());
  // A list's own Close button closes the hub.
  candidates->_close_button->Click();
  EXPECT_FALSE(hub->shown());
  EXPECT_FALSE(candidates->shown());
}

TEST_F(HiringPanelsTest, ADriveOfThreePointSevenSecondsCountsFourThreeTwoOneAndEndsAfterFour) {
  // A copy, so that the shorter duration does not leak into the shared asset. The copy must live
  // until the drive ends, because its address is what the channel reports.
  NPC::NPCHireType quick = agency();
  quick.duration_in_seconds = 3.7f;
  hub->Show();
  hub->ShowPanel1();
  drives->PurchaseHireType(&quick);
  EXPECT_EQ(coins().Value(), 1'000'000 - quick.cost);
  EXPECT_TRUE(drives->_hire_in_progress->active_self());
  // The first label is read before any time passes: 3.7 seconds are rounded up to 4.
  std::vector<std::string> shown{InProgress()};
  for (int second = 1; second <= 3; ++second) {
    StepSeconds(1.0);
    shown.push_back(InProgress());
  }
  EXPECT_EQ(shown, (std::vector<std::string>{"Hire in progress... 4", "Hire in progress... 3",
                                              "Hire in progress... 2", "Hire in progress... 1"}));
  // A second drive cannot start while one runs, and costs nothing.
  drives->PurchaseHireType(&quick);
  EXPECT_EQ(coins().Value(), 1'000'000 - quick.cost);
  // 3.9 seconds have passed, more than the 3.7 asked for, yet the drive still runs. It ends on the
  // whole second, at 4.0, which the next 0.1 seconds reach.
  StepSeconds(0.9);
  EXPECT_TRUE(finished.empty());
  StepSeconds(0.1);
  ASSERT_EQ(finished.size(), 1u);
  EXPECT_EQ(finished[0], &quick);
  EXPECT_FALSE(drives->_hire_in_progress->active_self());
  EXPECT_FALSE(drives->_is_waiting_for_hire);
}

TEST_F(HiringPanelsTest, AShortPurseBuysNoDriveAndDisablesItsButton) {
  // 1,000 lies between the two costs, so one row stays affordable and the other does not.
  coins().Load(1'000, 1'000);
  hub->Show();
  hub->ShowPanel1();
  // Leaves the rows time to bring their buttons in line with the new balance.
  StepSeconds(0.25);
  EXPECT_TRUE(drives->_curr_hire_panels[0]->_button->interactable);   // 500
  EXPECT_FALSE(drives->_curr_hire_panels[1]->_button->interactable);  // 2,500
  // Calling the manager directly goes round the disabled button, so the purchase itself has to
  // refuse.
  drives->PurchaseHireType(&agency());
  EXPECT_FALSE(drives->_is_waiting_for_hire);
  EXPECT_EQ(coins().Value(), 1'000);
}

TEST_F(HiringPanelsTest, AHireTypeOfTwoToFiveGivesTwoThreeOrFourCandidatesNeverFive) {
  std::set<std::size_t> counts;
  // The upper end of the range is exclusive. If the three counts are equally likely, 60 rolls miss
  // one of them about once in ten billion runs. The exact set also shows that a new offer replaces
  // the old rows, as added-up rows would soon exceed four.
  for (int roll = 0; roll < 60; ++roll) {
    candidates->ShowCandidates(agency());
    counts.insert(Rows());
  }
  EXPECT_EQ(counts, (std::set<std::size_t>{2, 3, 4}));
}

TEST_F(HiringPanelsTest, ACandidateRowShowsItsSkillsAndThePriceFollowsTheHiringPrice) {
  candidates->ShowCandidates(agency());
  hub->ShowPanel3();
  ASSERT_GE(Rows(), 2u);
  const NPC::NPCPurchasePanel& row = *candidates->_curr_active_npc_purchase_panels[0];
  EXPECT_EQ(row._stat_1->text, "Animation: " + engine::FormatN0(row.npc_data.animation));
  EXPECT_EQ(row._stat_4->text, "Voice Acting: " + engine::FormatN0(row.npc_data.voice_acting));
  EXPECT_EQ(row._icon_background->color.r, row.npc_data.rarity_color.r);
  EXPECT_EQ(row._ltp_stats.size(), 6u);
  EXPECT_EQ(row._button_text->text, engine::FormatN0(price().next_cost()));
  // A copy of the text, since the label itself changes below. Without the comparison with it, the
  // last check would also pass if levelling up left the price as it was.
  const std::string before = row._button_text->text;
  price().LevelUp();
  StepSeconds(0.1);
  EXPECT_NE(row._button_text->text, before);
  EXPECT_EQ(row._button_text->text, engine::FormatN0(price().next_cost()));
}

TEST_F(HiringPanelsTest, TheOfferCountsDownInMinutesAndSecondsAndItsRowsGoWhenItEnds) {
  candidates->ShowCandidates(agency());
  ASSERT_GT(Rows(), 0u);
  hub->ShowPanel3();
  EXPECT_EQ(Countdown(), "3:00");
  // The offer runs on the UTC clock, which the test moves by hand; the stepped frames only let the
  // label refresh. Of 180 seconds 179.5 are left, and the fraction is dropped: 2:59.
  clock().Advance(std::chrono::milliseconds(500));
  StepSeconds(0.5);
  EXPECT_EQ(Countdown(), "2:59");
  // 114.5 seconds are gone and 65.5 left, shown as 1:05. If stepping frames also moved this clock,
  // 64.5 would be left and the label would read 1:04.
  clock().Advance(std::chrono::seconds(114));
  StepSeconds(0.5);
  EXPECT_EQ(Countdown(), "1:05");
  EXPECT_GT(Rows(), 0u);
  // Brings the total to 180.5 seconds, just past the end of the offer.
  clock().Advance(std::chrono::seconds(66));
  StepSeconds(0.5);
  EXPECT_EQ(Countdown(), "");
  EXPECT_EQ(Rows(), 0u);
  // An ended countdown leaves an empty handle behind, not that of a finished routine.
  EXPECT_EQ(hub->_results_countdown_routine, engine::RoutineHandle{});
  // The next offer, while the hub is still open, counts down again.
  candidates->ShowCandidates(agency());
  hub->ShowPanel3();
  EXPECT_EQ(Countdown(), "3:00");
}

TEST_F(HiringPanelsTest, WithoutAFreeDeskACandidateIsRefusedWithANotice) {
  std::vector<std::string> notices;
  auto& ears = host().CreateObject("Notices").AddComponent<ComponentListener>();
  ears.Add(assets.Get<GameEventData>("OnRewardAlert"), [&notices](const engine::Box& box) {
    if (const auto* info = box.As<RewardAlertInfo>()) notices.push_back(info->description);
  });
  candidates->ShowCandidates(agency());
  hub->ShowPanel3();
  ASSERT_GT(Rows(), 0u);
  NPC::NPCPurchasePanel* row = candidates->_curr_active_npc_purchase_panels[0];
  EXPECT_FALSE(row->_button->interactable);
  const double before = coins().Value();
  // Again past the disabled button: the refusal must return false, take no coins and keep the
  // rows.
  EXPECT_FALSE(candidates->PurchaseNPC(row->npc_data, row));
  EXPECT_EQ(coins().Value(), before);
  EXPECT_GT(Rows(), 0u);
  // Comparing the whole list also proves that the notice was raised exactly once.
  EXPECT_EQ(notices, std::vector<std::string>{NPC::NPCPurchasePanelManager::kNoFreeDesk});
}

}  // namespace
