/*
 * Drives an Animator through simulated frames and checks which pose its rule list selects. The
 * fixture builds one animator with a fixed rule table; each pose test sets parameters, steps the
 * host, then reads the pose. Rules are tried in list order, a trigger is consumed by the rule that
 * uses it, and a rule with a hold time keeps its pose that long, scaled by playback speed.
 * Parameters persist between steps, so tests that reuse the animator must set or reset whatever
 * would affect the next check.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/animator.hpp"
#include "support/fixtures.hpp"

namespace {

using engine::Animator;
using engine::AnimatorTest;
using engine::Pose;
using testing_support::HostTest;

class AnimatorTestBase : public HostTest {
 protected:
  // The animator keeps a pointer to rules_, not a copy, so a test may edit rules_ later and the
  // next frame uses the edit.
  AnimatorTestBase() : animator_(host().CreateObject("Staff").AddComponent<Animator>()) {
    rules_.default_pose = Pose::kStanding;
    // Order is priority: kTyping needs both working and sitting and must stand before kSitting,
    // which would otherwise hold first. The last number is the hold in seconds, 1 for the cheer.
    rules_.rules = {
        {Pose::kCheering, {{"cheer", AnimatorTest::kTrigger, 0}}, 1.0f},
        {Pose::kWalking, {{"speed", AnimatorTest::kGreater, 0.1f}}, 0},
        {Pose::kTyping, {{"is_working", AnimatorTest::kIf, 0}, {"is_sitting", AnimatorTest::kIf, 0}}, 0},
        {Pose::kSitting, {{"is_sitting", AnimatorTest::kIf, 0}}, 0},
        {Pose::kSleeping, {{"stamina", AnimatorTest::kLess, 0.05f}, {"awake", AnimatorTest::kIfNot, 0}}, 0},
    };
    animator_._rules = &rules_;
    // An unset float reads as 0, below the 0.05 limit, and an unset "awake" reads as false, so
    // without this line kSleeping would hold where tests expect kStanding.
    animator_.SetFloat("stamina", 1.0f);
  }

  engine::AnimatorPoseRules rules_;
  Animator& animator_;
};

TEST_F(AnimatorTestBase, ThePoseIsTheFirstRuleThatHolds) {
  struct Case {
    float speed;
    bool working, sitting, awake;
    float stamina;
    Pose pose;
  };
  const Case cases[] = {
      {0.0f, false, false, true, 1.0f, Pose::kStanding},  // no rule holds
      {0.5f, true, true, true, 1.0f, Pose::kWalking},     // walking wins by order
      {0.05f, true, true, true, 1.0f, Pose::kTyping},
      {0.0f, false, true, true, 1.0f, Pose::kSitting},
      {0.0f, true, false, true, 1.0f, Pose::kStanding},   // working away from a desk
      {0.0f, false, false, false, 0.0f, Pose::kSleeping},
      {0.0f, false, false, true, 0.0f, Pose::kStanding},  // tired but kept awake
  };
  // All five parameters are set in every round because values from the previous case remain on the
  // shared animator.
  for (const Case& c : cases) {
    animator_.SetFloat("speed", c.speed);
    animator_.SetBool("is_working", c.working);
    animator_.SetBool("is_sitting", c.sitting);
    animator_.SetBool("awake", c.awake);
    animator_.SetFloat("stamina", c.stamina);
    StepFrames(1);
    EXPECT_EQ(animator_.pose(), c.pose) << "speed " << c.speed << " working " << c.working
                                        << " sitting " << c.sitting << " stamina " << c.stamina;
  }
}

TEST_F(AnimatorTestBase, ATriggerIsUsedOnceAndItsPoseHeldForItsTime) {
  animator_.SetBool("is_sitting", true);
  StepFrames(1);
  animator_.SetTrigger("cheer");
  StepFrames(1);
  EXPECT_EQ(animator_.pose(), Pose::kCheering);
  EXPECT_FALSE(animator_.GetTrigger("cheer"));
  // The cheer holds for 1 second: 0.9 falls inside it, and the further 0.2 carries the time to
  // about 1.1, past its end.
  StepSeconds(0.9);
  EXPECT_EQ(animator_.pose(), Pose::kCheering);
  StepSeconds(0.2);
  EXPECT_EQ(animator_.pose(), Pose::kSitting);  // the trigger is not used a second time
  StepSeconds(2.0);
  EXPECT_EQ(animator_.pose(), Pose::kSitting);
}

TEST_F(AnimatorTestBase, ATriggerNoRuleUsedWaitsUntilOneDoesOrItIsReset) {
  // The cheer now also needs sitting, so a set trigger alone satisfies no rule and stays pending.
  rules_.rules.front().conditions.push_back({"is_sitting", AnimatorTest::kIf, 0});
  animator_.SetTrigger("cheer");
  StepFrames(3);
  EXPECT_EQ(animator_.pose(), Pose::kStanding);
  EXPECT_TRUE(animator_.GetTrigger("cheer"));
  // The reset must come before sitting becomes true; otherwise the pending trigger would start the
  // cheer.
  animator_.ResetTrigger("cheer");
  animator_.SetBool("is_sitting", true);
  StepFrames(1);
  EXPECT_EQ(animator_.pose(), Pose::kSitting);
}

TEST_F(AnimatorTestBase, PlaybackSpeedScalesPoseTimeAndHolds) {
  struct Case {
    float speed;
    double seconds_until_done;  // of game time until the cheer is over
  };
  // The 1 second hold is divided by the speed: 1 / 2 = 0.5 and 1 / 0.5 = 2 seconds of game time.
  for (const Case& c : {Case{2.0f, 0.5}, Case{0.5f, 2.0}}) {
    animator_.speed = c.speed;
    animator_.SetTrigger("cheer");
    StepFrames(1);
    ASSERT_EQ(animator_.pose(), Pose::kCheering);
    StepSeconds(c.seconds_until_done - 0.1);
    EXPECT_EQ(animator_.pose(), Pose::kCheering) << "speed " << c.speed;
    // Pose time runs at playback speed: 0.4 * 2 = 0.8 and 1.9 * 0.5 = 0.95. The tolerance leaves
    // room for the extra frame stepped above.
    EXPECT_NEAR(animator_.pose_time(), (c.seconds_until_done - 0.1) * c.speed, 0.05);
    StepSeconds(0.2);
    EXPECT_EQ(animator_.pose(), Pose::kStanding) << "speed " << c.speed;
  }
  // At speed 0 a pose can still be entered, but its hold makes no progress, so 5 seconds do not
  // end it.
  animator_.speed = 0;
  animator_.SetTrigger("cheer");
  StepFrames(1);
  StepSeconds(5.0);
  EXPECT_EQ(animator_.pose(), Pose::kCheering);  // frozen
}

TEST_F(AnimatorTestBase, UnsetParametersReadAsFalseAndZero) {
  EXPECT_FALSE(animator_.GetBool("nothing"));
  EXPECT_EQ(animator_.GetFloat("nothing"), 0.0f);
  EXPECT_FALSE(animator_.GetTrigger("nothing"));
}

}  // namespace
