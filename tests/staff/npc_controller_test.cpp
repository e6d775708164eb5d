// The staff member's own rules on a member of the real office: stamina and its warning, the
// out-of-stamina interrupt, the animation rate from speed, break days, a break cut short, the
// distraction draw, a day tick with an interrupt pending, and a distraction during work that a
// tap ends.
#include "staff/npc_controller.hpp"

#include <gtest/gtest.h>

#include "calendar/time_manager.hpp"
#include "game/game.hpp"
#include "staff/npc_ui.hpp"
#include "support/fixtures.hpp"

namespace {

class NPCControllerTest : public ::testing::Test {
 protected:
  NPCControllerTest() {
    game::GameOptions options;
    options.data_folder = folder.path();
    options.seed = 7;
    options.step = 0.25f;
    game = std::make_unique<game::Game>(options);
    game->Step();
    // The member at the third desk, away from the arcade that pulls at the first.
    member = game->staff().members().back();
    for (int i = 0; i < 4 * 30; ++i) game->Step();  // seated
  }
  NPC::Stat& stamina() { return *member->stats_controller->stamina; }
  void Seconds(float seconds) {
    for (int i = 0; i < static_cast<int>(seconds * 4); ++i) game->Step();
  }
  void StartProject() {
    const auto& assets = game->assets();
    Project::ProjectSettings settings{"Pilot", &assets.Get<Project::ProjectType>("AnimatedShort"),
                                      &assets.Get<Project::ProjectCategory>("CategoryComedy"),
                                      &assets.Get<Project::ProjectCategory>("GenreSlapstick"),
                                      &assets.Get<Project::ProjectQuality>("QualityMasterpiece")};
    game->projects().start_project->Raise("test", engine::Box::Of(settings));
    Seconds(2);
  }

  testing_support::TempDir folder;
  std::unique_ptr<game::Game> game;
  NPC::NPCController* member = nullptr;
};

TEST_F(NPCControllerTest, StaminaWarnsOnceWhenLowAndSendsTheMemberAwayAtZero) {
  ASSERT_EQ(stamina().default_value(), 100);
  member->ReduceStamina(0.25f, {}, true);  // a quarter of the maximum, not of the current value
  EXPECT_FLOAT_EQ(stamina().current_value(), 75);
  member->ReduceStamina(0.5f, {}, true);
  member->ReduceStamina(10.1f, {}, false);  // 14.9 left: low
  const std::string& low =
      game->assets().Get<NPC::NPCDataGeneric>("NPCDataGeneric").stamina_low_sprite;
  EXPECT_EQ(member->_interaction_chat_bubble->_image->sprite, low);
  member->_interaction_chat_bubble->_image->sprite.clear();
  member->ReduceStamina(1, {}, false);
  EXPECT_TRUE(member->_interaction_chat_bubble->_image->sprite.empty());  // shown once
  member->RecoupStamina(0.02f, {}, true);  // recouping clears the mark
  member->ReduceStamina(1, {}, false);
  EXPECT_EQ(member->_interaction_chat_bubble->_image->sprite, low);
  EXPECT_FALSE(member->interrupt_soft);
  member->ReduceStamina(50, {}, false);
  EXPECT_EQ(stamina().current_value(), 0);  // never below zero
  EXPECT_TRUE(member->interrupt_soft);
  EXPECT_EQ(member->interruption_state, member->_out_of_stamina_state);
}

TEST_F(NPCControllerTest, TheWalkingAnimationRateFollowsSpeedUpToItsCap) {
  struct Case {
    float speed, animator_speed, multiplier;
  };
  for (const Case& c : {Case{20, 2, 1}, Case{50, 5, 2}}) {
    member->stats_controller->speed->Setup(c.speed);
    member->UpdateSpeed();
    const engine::Animator& animator = *member->npc_animator->animator();
    EXPECT_FLOAT_EQ(animator.GetFloat("speed"), c.animator_speed);
    EXPECT_FLOAT_EQ(animator.GetFloat("speed_multiplier"), c.multiplier);
  }
}

TEST_F(NPCControllerTest, ABreakDayAtFullStaminaEndsTheBreakAndCompletesASecondLater) {
  int completed = 0;
  member->set_is_on_break(true);
  member->TakeABreak(FSM::ActionOnComplete([&] { ++completed; }));
  member->TakeABreak();  // stamina is full: no draw
  EXPECT_FALSE(member->is_on_break());
  Seconds(0.75f);
  EXPECT_EQ(completed, 0);
  Seconds(0.5f);
  EXPECT_EQ(completed, 1);
}

TEST_F(NPCControllerTest, CuttingABreakShortCostsStaminaAndRunsItsCallbackBackAtWork) {
  member->ForceStopTakeBreak(true, [] { FAIL() << "not on a break: nothing happens"; });
  EXPECT_EQ(stamina().current_value(), 100);
  member->set_is_on_break(true);
  int back = 0;
  member->ForceStopTakeBreak(true, [&] { ++back; });
  EXPECT_FLOAT_EQ(stamina().current_value(), 90);
  EXPECT_EQ(back, 0);
  member->StartWorking({});
  EXPECT_EQ(back, 1);
  member->StopWorking();
}

TEST_F(NPCControllerTest, DistractionDrawsAgainstFocusAndBuildsUp) {
  member->stats_controller->focus->Setup(20);
  EXPECT_FALSE(member->CheckIfDistracted(10));  // the draw is at most 15
  EXPECT_FLOAT_EQ(member->distraction_level(), 2.5f);
  member->in_queue = true;
  EXPECT_FALSE(member->CheckIfDistracted(1000));
  member->in_queue = false;
  EXPECT_TRUE(member->CheckIfDistracted(1000));
  EXPECT_EQ(member->distraction_level(), 0);
}

TEST_F(NPCControllerTest, ADayTickWithAnInterruptPendingStopsWorkWithoutContributing) {
  StartProject();
  ASSERT_TRUE(member->is_working());
  const int days = member->contribution_controller->days_worked();
  member->interrupt_soft = true;
  member->Work(TimeManager::GetDateTimeData());
  EXPECT_FALSE(member->is_working());
  EXPECT_EQ(member->contribution_controller->days_worked(), days);
}

TEST_F(NPCControllerTest, ADistractionDuringWorkSlacksUntilATapSendsTheMemberBack) {
  StartProject();
  ASSERT_TRUE(member->is_working());
  const auto& distraction =
      game->assets().Get<PointOfInterest::Distraction>("StaffDistractedAtDesk");
  member->stats_controller->focus->Setup(0);
  member->Distract(distraction);
  EXPECT_TRUE(member->is_slacking_off());
  EXPECT_FALSE(member->is_working());  // the stopped work does not start again behind it
  EXPECT_EQ(member->current_state, distraction.state_to_transition_to);
  const engine::SceneObject* zzz = member->object().FindChild("SlackingOffEffect");
  ASSERT_NE(zzz, nullptr);  // the effect shows over the slacking member
  EXPECT_TRUE(zzz->active_in_hierarchy());
  Seconds(3);
  EXPECT_TRUE(member->is_slacking_off());  // only a tap ends it
  member->Distract(distraction);           // already slacking: nothing
  member->_interaction_chat_bubble->_button->Click();
  EXPECT_FALSE(member->is_slacking_off());
  Seconds(2);
  EXPECT_TRUE(member->is_working());
}

}  // namespace

namespace {

TEST_F(NPCControllerTest, AnOnFireOfferShowsInTheBubbleAndATapOnItStartsTheStreak) {
  StartProject();
  NPC::NPCContributionController& work = *member->contribution_controller;
  game->host().random().ScriptFloats({0.0f});  // the offer's draw
  work.HandleOnFire();
  ASSERT_TRUE(work.can_go_on_fire);
  const auto& generic = game->assets().Get<NPC::NPCDataGeneric>("NPCDataGeneric");
  EXPECT_EQ(member->_interaction_chat_bubble->_image->sprite, generic.on_fire_sprite);
  member->_interaction_chat_bubble->_button->Click();
  EXPECT_TRUE(work.is_on_fire());
  EXPECT_FALSE(work.can_go_on_fire);
  const engine::SceneObject* flames = member->object().FindChild("On Fire Effect");
  ASSERT_NE(flames, nullptr);
  EXPECT_TRUE(flames->active_self());
}

}  // namespace
