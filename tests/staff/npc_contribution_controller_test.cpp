// A staff member's work on the project: the productive-day rule, the kinds drawn (by weight for
// studio events), the value of a contribution and of a blocker, the editing stage that removes
// blockers, the on-fire offer that waits three seconds for a tap, and the rising numbers.
#include "staff/npc_contribution_controller.hpp"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "core/game_event.hpp"
#include "economy/idle_attribute.hpp"
#include "support/fixtures.hpp"

namespace {

// The staff member as the contribution component sees it: it records what it is asked to do.
class FakeMember : public NPC::IContributionOwner {
 public:
  // The host is kept for its game time, which stamps each displayed number so that a test can
  // check the spacing.
  explicit FakeMember(engine::Host& host) : host_(host) {}

  struct Shown {
    int amount;
    std::string icon;
    float weight;
    double at;  // game seconds
  };

  const NPC::NPCData& npc_data() const override { return data; }
  std::string_view member_name() const override { return "Ada"; }
  float GetLevelMultiplier() override { return level_multiplier; }
  // Only records the amount and does not call the completion action. Amounts must be absolute: a
  // percentage fails the test.
  void ReduceStamina(float amount, FSM::ActionOnComplete, bool is_percent) override {
    EXPECT_FALSE(is_percent);
    stamina_taken.push_back(amount);
  }
  void ShowResourceChange(int amount, const std::string& icon, float weight) override {
    shown.push_back({amount, icon, weight, host_.time().time});
  }
  // Blockers are shown without a weight, so 0 fills the field.
  void ShowResourceChangeBad(int amount, const std::string& icon) override {
    shown_bad.push_back({amount, icon, 0, host_.time().time});
  }
  void ShowFireIcon(float duration) override { fire_icons.push_back(duration); }
  void SetIdleFalse() override { ++idle_poses_cleared; }
  void Cheer() override { ++cheers; }
  void UpdateWorkSpeed(float value) override { work_speed = value; }

  NPC::NPCData data;
  float level_multiplier = 1;
  std::vector<float> stamina_taken;
  std::vector<Shown> shown;
  std::vector<Shown> shown_bad;
  std::vector<float> fire_icons;
  int idle_poses_cleared = 0;
  int cheers = 0;
  float work_speed = 1;

 private:
  engine::Host& host_;
};

// With a constant curve the skill has no influence between 0 and 100, so a test sets the range of
// a contribution directly.
AnimationCurveSO Flat(float value) {
  AnimationCurveSO curve;
  curve.curve = engine::AnimationCurve::Constant(0, 100, value);
  return curve;
}

// The assets a staff member's contribution component points at; they outlive the host.
struct ContributionAssets {
  NPC::NPCDataGeneric generic;
  Project::ProjectContribution animation, story, creativity, sound;
  Project::ProjectBlocker editing;
  GameEvent on_fire, on_fire_chance;
  GameEventData contribute;
  // With these bounds a weight draw of w gives 10 + 10w before multipliers, so 0.5 gives 15.
  AnimationCurveSO lower = Flat(10), upper = Flat(20);
  AnimationCurveSO blocker_lower = Flat(1), blocker_upper = Flat(3);
  Project::SharedProject current;
};

// Listing the assets first among the bases is what makes them outlive the host. The controller
// holds plain pointers to them, so tests change a rule by assigning to the asset in place.
class ContributionTest : protected ContributionAssets, public testing_support::HostTest {
 protected:
  ContributionTest() : member(host()) {
    // No surprises unless a test asks for them: no second contribution, no offers, no crits.
    generic.chance_to_multiple = 0;
    generic.on_fire.chance_for_trigger = 0;
    generic.chance_to_crit = 0;
    animation.icon = "icon_animation";
    story.icon = "icon_story";
    creativity.icon = "icon_creativity";
    sound.icon = "icon_sound";
    editing.icon = "icon_editing";
    member.data.name = "Ada Lovell";
    // Four different skills with an average of 25, a value none of them has, so a result based on
    // the average can be told from one based on a single skill.
    member.data.animation = 10;
    member.data.writing = 20;
    member.data.voice_acting = 30;
    member.data.sound = 40;

    engine::SceneObject& ada = host().CreateObject("Ada");
    controller = &ada.AddComponent<NPC::NPCContributionController>();
    controller->_npc_data_generic = &generic;
    controller->_contribution_animation = &animation;
    controller->_contribution_creativity = &creativity;
    controller->_contribution_sound = &sound;
    controller->_contribution_story = &story;
    controller->_blocker_editing = &editing;
    controller->_npc_triggered_on_fire = &on_fire;
    controller->_npc_triggered_on_fire_chance = &on_fire_chance;
    controller->_contribute_to_project = &contribute;
    controller->_skill_to_contribution_lower_bound = &lower;
    controller->_skill_to_contribution_upper_bound = &upper;
    controller->_skill_to_blocker_lower_bound = &blocker_lower;
    controller->_skill_to_blocker_upper_bound = &blocker_upper;
    controller->_current_project = &current;
    // Setup comes after all the asset pointers are assigned, so the controller starts with its
    // curves, kinds and channels in place.
    controller->Setup(member);
    GameEventData::CreateComponent(ada, &contribute, [this](const engine::Box& payload) {
      if (const auto* adjustment = payload.As<Project::ProjectAdjustment>())
        raised.push_back(*adjustment);
    }).OnEnable();  // registers with the channel it was given
    // One listener per channel, each noting its own word, so the tests can check which events were
    // raised and in which order.
    for (GameEvent* channel : {&on_fire, &on_fire_chance}) {
      auto& listener = ada.AddComponent<GameEventListener>();
      listener._IgnoreLogicalEvents = true;
      listener.Events.push_back(channel);
      // The channel is captured by value because the loop variable is gone by the time the event
      // is heard.
      listener.Response.Add({&ada, "Heard"}, [this, channel](bool) {
        heard.push_back(channel == &on_fire ? "on_fire" : "offer");
      });
      listener.OnEnable();
    }
    // The fixture keeps its own shared pointer to the project, so a test can switch the editing
    // stage while the controller reads the same object.
    current.SetValue(project);
  }

  engine::Random& random() { return host().random(); }
  // A working day and the time for its contributions to arrive.
  void WorkADay() {
    controller->Contribute();
    StepSeconds(0.8);
  }
  // Kinds are matched by address. The untyped pointer lets one function search both lists,
  // although contributions and blockers are different types. A kind that is absent gives 0, just
  // like one listed with 0.
  static int Count(const Project::ProjectAdjustment& adjustment, const void* kind) {
    for (const auto& [k, n] : adjustment.contributions)
      if (k == kind) return n;
    for (const auto& [k, n] : adjustment.blockers)
      if (k == kind) return n;
    return 0;
  }

  std::shared_ptr<Project::Project> project =
      std::make_shared<Project::Project>(Project::ProjectSettings{}, DateTimeData{}, nullptr, nullptr);
  FakeMember member;
  NPC::NPCContributionController* controller = nullptr;
  std::vector<Project::ProjectAdjustment> raised;
  std::vector<std::string> heard;
};

TEST_F(ContributionTest, OrdinaryMembersProduceEveryOtherWorkingDayAndOnFireEveryDay) {
  generic.on_fire.reduction_per_iteration = 0;  // a streak that never ends
  // Both runs use the same controller. The ordinary run comes first because the streak, once
  // started, does not end in this test.
  for (bool streak : {false, true}) {
    SCOPED_TRACE(streak ? "on fire" : "ordinary");
    if (streak) controller->TriggerOnFire();
    std::vector<int> produced;
    for (int day = 1; day <= 6; ++day) {
      // Counting from the size before the day gives the results of that day alone.
      const std::size_t before = raised.size();
      WorkADay();
      produced.push_back(static_cast<int>(raised.size() - before));
    }
    // Ordinary members produce nothing on their first working day and then on every second one; a
    // streak lifts that rule.
    EXPECT_EQ(produced, streak ? std::vector<int>({1, 1, 1, 1, 1, 1})
                               : std::vector<int>({0, 1, 0, 1, 0, 1}));
  }
  // Every result lists the four kinds in order and the blocker, even when all are 0.
  for (const Project::ProjectAdjustment& adjustment : raised) {
    ASSERT_EQ(adjustment.contributions.size(), 4u);
    EXPECT_EQ(adjustment.contributions[0].first, &animation);
    EXPECT_EQ(adjustment.contributions[1].first, &story);
    EXPECT_EQ(adjustment.contributions[2].first, &creativity);
    EXPECT_EQ(adjustment.contributions[3].first, &sound);
    ASSERT_EQ(adjustment.blockers.size(), 1u);
    EXPECT_EQ(adjustment.blockers[0].first, &editing);
  }
  // A productive day costs the day's stamina and each contribution its own.
  EXPECT_EQ(member.stamina_taken.size(), 2u * (3 + 6));
  // Three productive days from the ordinary run and six from the streak; days without output leave
  // the idle pose alone.
  EXPECT_EQ(member.idle_poses_cleared, 3 + 6);
}

TEST_F(ContributionTest, OnFireNeverProducesBlockersAndAlwaysProducesSomething) {
  generic.on_fire.reduction_per_iteration = 0;
  controller->TriggerOnFire();
  // The draws are not scripted here. Ordinary work fails about one attempt in five and gives a
  // blocker for two of its six kinds, so sixty days are ample to show a streak that still followed
  // those rules.
  for (int day = 0; day < 60; ++day) WorkADay();
  ASSERT_EQ(raised.size(), 60u);
  for (const Project::ProjectAdjustment& adjustment : raised) {
    EXPECT_EQ(Count(adjustment, &editing), 0);
    int work = 0;
    for (const auto& entry : adjustment.contributions) work += entry.second;
    EXPECT_GE(work, 1);
  }
}

TEST_F(ContributionTest, ASecondContributionOfTheDayArrivesATenthOfASecondLater) {
  // At a chance of 1 the second contribution is certain.
  generic.chance_to_multiple = 1;
  random().ScriptFloats({0.5f, 0.2f});  // the day's stamina weight, the first delay
  // The first call is the unproductive day and uses none of the scripted draws; the second call is
  // the day under test.
  controller->Contribute();
  controller->Contribute();
  // By 0.25 seconds only the first contribution has arrived. The second must follow before 0.35,
  // which fits a gap of a tenth of a second.
  StepSeconds(0.25);
  EXPECT_EQ(raised.size(), 1u);
  StepSeconds(0.1);
  EXPECT_EQ(raised.size(), 2u);
  EXPECT_FLOAT_EQ(member.stamina_taken.front(), 0.5f * generic.stamina_work);
}

TEST_F(ContributionTest, TheValueOfAContributionFollowsItsRangeMultipliersAndRounding) {
  struct Case {
    const char* name;
    // The two bounds are the curve values, and w is the draw that picks a point between them.
    float lower, upper, w, level_multiplier;
    bool crit, event;
    int amount;
    // The expected weight is the final amount divided by the top of the range under the same
    // multipliers: 30 / 40 = 0.75. Rounding can push it above 1, as in 4 / 3.5.
    float weight;
  };
  const Case cases[] = {
      {"the middle of the range, doubled", 10, 20, 0.5f, 1, false, false, 30, 0.75f},
      {"2.5 rounds to 2", 1.25f, 1.25f, 0, 1, false, false, 2, 2 / 2.5f},
      {"3.5 rounds to 4", 1.75f, 1.75f, 0, 1, false, false, 4, 4 / 3.5f},
      {"0.4 becomes 1", 0.2f, 0.2f, 0, 1, false, false, 1, 1 / 0.4f},
      {"a negative curve still gives 1", -5, -5, 0, 1, false, false, 1, 1.0f},
      {"an event leaves out the production multiplier", 10, 20, 0.5f, 1, false, true, 15, 0.75f},
      {"the level multiplies", 10, 20, 0.5f, 3, false, false, 90, 0.75f},
      {"a critical contribution is half as much again", 10, 20, 0.5f, 1, true, false, 45, 0.75f},
  };
  // The first case runs 10 + 10 × 0.5 = 15, then × 2 for production = 30. A level multiplier of 3
  // makes that 90, and a critical 45. Halves round to the even number, so 2.5 gives 2 and 3.5
  // gives 4, and no result falls below 1.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Assigned in place because the controller points at these two objects.
    lower = Flat(c.lower);
    upper = Flat(c.upper);
    member.level_multiplier = c.level_multiplier;
    generic.chance_to_crit = c.crit ? 1.0f : 0.0f;
    // The member is shared by all cases, so only the difference in cheers counts.
    const int cheers = member.cheers;
    random().ScriptFloats({c.w, 0.5f});  // the weight, the critical draw
    const auto [amount, weight] = controller->GetContributionValue(50, true, c.event);
    EXPECT_EQ(amount, c.amount);
    EXPECT_FLOAT_EQ(weight, c.weight);
    EXPECT_EQ(member.cheers - cheers, c.crit ? 1 : 0);
  }
}

TEST_F(ContributionTest, ABlockerFollowsItsOwnRangeWithoutLevelOrCritical) {
  // A certain critical and a level multiplier of 5 would both change the expected 8 if blockers
  // took any notice of them.
  generic.chance_to_crit = 1;
  member.level_multiplier = 5;
  Project::BlockerCounts blockers = controller->GetEmptyBlockersDictionary();
  // A blocker takes a single draw, its weight.
  random().ScriptFloats({0.5f});
  controller->HandleBlocker(blockers, member.data.writing);
  ASSERT_EQ(blockers.size(), 1u);
  EXPECT_EQ(blockers[0].second, 8);  // (1 + 2 × 0.5) × 2 × 2
  ASSERT_EQ(member.shown_bad.size(), 1u);
  EXPECT_EQ(member.shown_bad[0].amount, 8);
  EXPECT_EQ(member.shown_bad[0].icon, "icon_editing");
  EXPECT_EQ(member.cheers, 0);
}

TEST_F(ContributionTest, KindsAreDrawnUniformlyOrByWeight) {
  // Ordinary work: indices 0 to 3 are the four kinds by their skills, 4 and 5 a blocker.
  struct Case {
    int index;
    const void* kind;
  };
  // The draw index does not follow the order of the result list: index 1 is creativity, while the
  // second entry of a result is story. Two of the six indices lead to the blocker, so it is twice
  // as likely as any single kind.
  const Case uniform[] = {{0, &animation}, {1, &creativity}, {2, &sound}, {3, &story},
                          {4, &editing},   {5, &editing}};
  for (const Case& c : uniform) {
    SCOPED_TRACE(c.index);
    Project::ContributionCounts contributions = controller->GetEmptyContributionsDictionary();
    Project::BlockerCounts blockers = controller->GetEmptyBlockersDictionary();
    random().ScriptFloats({0.8f, 0.5f});  // success (at the chance), weight
    // Scripted only for work. A blocker makes no critical draw, so the value would be left over
    // and shift the draws of the next case.
    if (c.kind != &editing) random().ScriptFloats({0.5f});  // the critical draw of work
    random().ScriptInts({c.index});
    controller->GenerateContributionWeighted(contributions, blockers, true, false);
    // Bundled only so that Count can search both lists at once.
    const Project::ProjectAdjustment result{contributions, blockers};
    EXPECT_GT(Count(result, c.kind), 0);
  }
  // A failed attempt adds nothing.
  Project::ContributionCounts contributions = controller->GetEmptyContributionsDictionary();
  Project::BlockerCounts blockers = controller->GetEmptyBlockersDictionary();
  // Just above the 0.8 that succeeded before: the chance itself still counts as a success.
  random().ScriptFloats({0.81f});
  controller->GenerateContributionWeighted(contributions, blockers, true, false);
  for (const auto& entry : contributions) EXPECT_EQ(entry.second, 0);
  EXPECT_EQ(blockers[0].second, 0);

  // Weights: the first index whose running sum exceeds the draw; none when it is the total.
  const std::vector<float> weights = {0, 0.25f, 0.5f, 0.25f};
  // The running sums are 0, 0.25, 0.75 and 1. A draw of 0 skips the first kind, whose weight is 0;
  // 0.25 does not exceed the second sum and so moves on to index 2; a draw of 1 exceeds none and
  // gives -1.
  const std::pair<float, int> draws[] = {{0, 1}, {0.25f, 2}, {0.74f, 2}, {0.75f, 3}, {1, -1}};
  for (const auto& [r, index] : draws) {
    random().ScriptFloats({r});
    EXPECT_EQ(controller->GetContributionTypeWithWeight(weights), index) << r;
  }
}

TEST_F(ContributionTest, AnEventDrawsOnItsStatAndReportsWhatItProduced) {
  generic.stamina_focus_contribute = 4;
  // Sound: creativity 0.2, sound 0.7, story 0.1, never animation.
  random().ScriptFloats({0.5f, 0.5f, 0.5f, 0.5f, 0.25f});  // success, kind, weight, crit, stamina
  // The kind draw of 0.5 passes the running sum of 0.2 for creativity but not the 0.9 reached with
  // sound, so sound is chosen. The weight draw then gives 10 + 10 × 0.5 = 15.
  const auto [kind, amount] = controller->ContributeToProjectForEvent(Events::Stat::Sound);
  EXPECT_EQ(kind, &sound);
  EXPECT_EQ(amount, 15);  // no production multiplier
  ASSERT_EQ(raised.size(), 1u);
  EXPECT_EQ(Count(raised[0], &sound), 15);
  // The last draw scales the event's stamina cost: 0.25 × 4 = 1.
  EXPECT_EQ(member.stamina_taken, std::vector<float>{1.0f});

  // Above the success chance of 0.8, and the only draw scripted, since a failed attempt ends
  // there.
  random().ScriptFloats({0.9f});  // the attempt fails: nothing raised, no stamina
  EXPECT_EQ(controller->ContributeToProjectForEvent(Events::Stat::Sound),
            (std::pair<Project::ProjectContribution*, int>{nullptr, 0}));
  EXPECT_EQ(raised.size(), 1u);
  EXPECT_EQ(member.stamina_taken.size(), 1u);

  // Over many events the kinds come in their proportions.
  std::map<const void*, int> kinds;
  for (int i = 0; i < 2000; ++i) {
    // Only the success draw is fixed; the kind stays random. A failed attempt would be counted
    // under a null kind and lower all the proportions.
    random().ScriptFloats({0.0f});  // always succeeds
    ++kinds[controller->ContributeToProjectForEvent(Events::Stat::Sound).first];
  }
  EXPECT_EQ(kinds[&animation], 0);
  // With 2,000 events the tolerance of 0.05 is nearly five standard deviations for the share of
  // 0.7 and more for the smaller ones, so chance alone hardly ever fails the test.
  EXPECT_NEAR(kinds[&sound] / 2000.0, 0.7, 0.05);
  EXPECT_NEAR(kinds[&creativity] / 2000.0, 0.2, 0.05);
  EXPECT_NEAR(kinds[&story] / 2000.0, 0.1, 0.05);
}

TEST_F(ContributionTest, TheEditingStageRemovesBlockersAtTheAverageSkill) {
  // Sloped curves replace the flat ones here, because the result has to reveal which skill was
  // used.
  lower.curve = engine::AnimationCurve::Linear(0, 0, 100, 40);  // 10 at skill 25
  upper.curve = engine::AnimationCurve::Linear(0, 0, 100, 80);  // 20 at skill 25
  generic.on_fire.chance_for_trigger = 1;  // would offer at once if an on-fire check ran
  project->in_editing_stage = true;
  random().ScriptFloats({0.5f, 0.5f});  // weight, critical
  // Called with a delay, Contribute schedules one contribution directly: the first call already
  // produces, without the wait for every other day.
  controller->Contribute(0.1f);
  StepSeconds(0.2);
  ASSERT_EQ(raised.size(), 1u);
  EXPECT_TRUE(raised[0].contributions.empty());
  ASSERT_EQ(raised[0].blockers.size(), 1u);
  EXPECT_EQ(raised[0].blockers[0].first, &editing);
  EXPECT_EQ(raised[0].blockers[0].second, -15);  // the average of 10, 20, 30, 40; no production mult
  // The removal is shown as one negative number with the blocker's icon, and through the ordinary
  // display, not the one for bad changes.
  ASSERT_EQ(member.shown.size(), 1u);
  EXPECT_EQ(member.shown[0].amount, -15);
  EXPECT_EQ(member.shown[0].icon, "icon_editing");
  EXPECT_FLOAT_EQ(member.shown[0].weight, 0.75f);
  EXPECT_FALSE(controller->can_go_on_fire);
  EXPECT_TRUE(member.stamina_taken.empty());

  // The kind of a scheduled contribution is fixed when it is scheduled.
  controller->Contribute(0.1f);
  // The stage changes after scheduling but before arrival, and the result still holds only a
  // blocker removal.
  project->in_editing_stage = false;
  StepSeconds(0.2);
  ASSERT_EQ(raised.size(), 2u);
  EXPECT_TRUE(raised[1].contributions.empty());
  // The next contribution is ordinary work, so the chance returns to 0 to keep an on-fire offer
  // out of it.
  generic.on_fire.chance_for_trigger = 0;
  controller->Contribute(0.1f);
  project->in_editing_stage = true;
  StepSeconds(0.2);
  ASSERT_EQ(raised.size(), 3u);
  // All four kinds are listed, so this one stayed ordinary work although the editing stage had
  // begun when it arrived.
  EXPECT_EQ(raised[2].contributions.size(), 4u);
}

TEST_F(ContributionTest, AnOnFireOfferWaitsThreeSecondsForATap) {
  generic.on_fire.chance_for_trigger = 0.05f;
  // The two taps fall just before and just after the three seconds of the offer.
  for (const auto& [tap_after, starts] : {std::pair{2.9, true}, std::pair{3.1, false}}) {
    SCOPED_TRACE(tap_after);
    heard.clear();
    random().ScriptFloats({0.05f});  // at the trigger chance
    controller->HandleOnFire();
    EXPECT_TRUE(controller->can_go_on_fire);
    EXPECT_EQ(member.fire_icons.back(), 3.0f);
    StepSeconds(tap_after);
    // The flag is tested as the offer's only sign of being open: at 2.9 seconds it is still set,
    // at 3.1 it has been cleared and the tap does nothing.
    if (controller->can_go_on_fire) controller->TriggerOnFire();  // the member's tap
    EXPECT_EQ(controller->is_on_fire(), starts);
    // A streak triples the work speed; an offer that ran out leaves it at 1.
    EXPECT_EQ(member.work_speed, starts ? 3.0f : 1.0f);
    const std::vector<std::string> expected =
        starts ? std::vector<std::string>{"offer", "on_fire"} : std::vector<std::string>{"offer"};
    EXPECT_EQ(heard, expected);
    EXPECT_FALSE(controller->can_go_on_fire);
    // Resets the controller for the next case. In the second case no streak is running, and the
    // call must leave the speed at 1.
    controller->StopOnFire();
    EXPECT_EQ(member.work_speed, 1.0f);
  }
  random().ScriptFloats({0.06f});  // above the trigger chance: no offer
  controller->HandleOnFire();
  EXPECT_FALSE(controller->can_go_on_fire);
}

TEST_F(ContributionTest, AStreakSurvivesItsFirstTwoChecksAndAnOldOfferNeverCutsANewOneShort) {
  engine::LogCapture log;
  controller->TriggerOnFire();
  random().ScriptFloats({1.0f, 1.0f, 0.95f});  // the highest draws possible, then one above 0.9
  // While a streak runs, this call decides whether it goes on; otherwise it may make an offer. Two
  // draws of 1 pass, so the chance to go on is still full for both checks. At the third it is 0.9,
  // and 0.95 ends the streak.
  controller->HandleOnFire();
  controller->HandleOnFire();
  EXPECT_TRUE(controller->is_on_fire());
  controller->HandleOnFire();
  EXPECT_FALSE(controller->is_on_fire());
  EXPECT_TRUE(log.Contains("Ada Ada HandleOnFire STOP, failed 0.9"));
  EXPECT_EQ(member.work_speed, 1.0f);

  generic.on_fire.chance_for_trigger = 1;
  // This offer is made at 0 seconds and would run out at 3.
  controller->HandleOnFire();  // an offer, taken after a second
  StepSeconds(1);
  controller->TriggerOnFire();
  controller->StopOnFire();
  StepSeconds(1);
  controller->HandleOnFire();  // a new offer at 2 s outlives the first one's 3 s
  // Now at 3.5 seconds: the first offer's time is over, but the second, made at 2, is open until
  // 5.
  StepSeconds(1.5);
  EXPECT_TRUE(controller->can_go_on_fire);
  // 5.1 seconds, just after the second offer's own end.
  StepSeconds(1.6);
  EXPECT_FALSE(controller->can_go_on_fire);
}

TEST_F(ContributionTest, AnAmountRisesInAtMostSixPiecesAQuarterSecondApart) {
  // Equal bounds make the weight draw irrelevant: the amount is 3.5 × 2 = 7 in every run.
  lower = Flat(3.5f);
  upper = Flat(3.5f);
  // How the amount is split is left to chance, so the limits are checked over twenty runs.
  for (int run = 0; run < 20; ++run) {
    member.shown.clear();
    Project::ContributionCounts contributions = controller->GetEmptyContributionsDictionary();
    random().ScriptFloats({0.0f, 0.5f});  // weight, critical
    const double start = host().time().time;
    controller->HandleContribution(contributions, 50, &animation, true, false);
    // The full amount is booked at once; only its display is spread over time.
    EXPECT_EQ(contributions[0].second, 7);
    // Six pieces a quarter second apart end at 1.25 seconds, so two seconds cover the longest
    // split and nothing spills into the next run.
    StepSeconds(2);
    ASSERT_FALSE(member.shown.empty());
    EXPECT_LE(member.shown.size(), 6u);
    int total = 0;
    float weight = 0;
    for (std::size_t i = 0; i < member.shown.size(); ++i) {
      EXPECT_GE(member.shown[i].amount, 1);
      EXPECT_EQ(member.shown[i].icon, "icon_animation");
      // Piece number i is due at i × 0.25 seconds. Pieces can only appear on a frame, hence the
      // tolerance of one and a half steps.
      EXPECT_NEAR(member.shown[i].at - start, 0.25 * static_cast<double>(i), 1.5 * kStep);
      total += member.shown[i].amount;
      weight += member.shown[i].weight;
    }
    EXPECT_EQ(total, 7);
    // The pieces share the weight of the whole contribution, here 7 / 7 = 1, so splitting neither
    // adds nor loses any.
    EXPECT_NEAR(weight, 1.0f, 1e-5f);
  }
}

}  // namespace
