#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/asset.hpp"
#include "engine/object.hpp"

// The character animator: named parameters that game code sets, and the pose the front end
// shows, chosen from the parameters by the designer's rules.
namespace engine {

// What a character is shown doing.
enum class Pose { kStanding, kWalking, kSitting, kTyping, kCheering, kThinking, kSlacking, kSleeping };

template <>
struct EnumNames<Pose> {
  static constexpr std::pair<Pose, std::string_view> kNames[] = {
      {Pose::kStanding, "Standing"}, {Pose::kWalking, "Walking"},   {Pose::kSitting, "Sitting"},
      {Pose::kTyping, "Typing"},     {Pose::kCheering, "Cheering"}, {Pose::kThinking, "Thinking"},
      {Pose::kSlacking, "Slacking"}, {Pose::kSleeping, "Sleeping"}};
};

// How a condition tests its parameter.
enum class AnimatorTest {
  kIf,       // the bool is true
  kIfNot,    // the bool is false (or was never set)
  kGreater,  // the float is above the threshold
  kLess,     // the float is below the threshold
  kTrigger,  // the trigger is set; choosing the rule consumes it
};

template <>
struct EnumNames<AnimatorTest> {
  static constexpr std::pair<AnimatorTest, std::string_view> kNames[] = {
      {AnimatorTest::kIf, "If"},
      {AnimatorTest::kIfNot, "IfNot"},
      {AnimatorTest::kGreater, "Greater"},
      {AnimatorTest::kLess, "Less"},
      {AnimatorTest::kTrigger, "Trigger"}};
};

struct AnimatorCondition {
  std::string parameter;
  AnimatorTest test = AnimatorTest::kIf;
  float threshold = 0;

  template <class Table>
  static void Describe(Table& t) {
    t.Field("parameter", &AnimatorCondition::parameter);
    t.Field("test", &AnimatorCondition::test);
    t.Field("threshold", &AnimatorCondition::threshold);
  }
};

// A pose and when to show it: every condition holds. A pose chosen through a trigger is held for
// `hold` seconds of animation time before the rules are asked again.
struct AnimatorPoseRule {
  Pose pose = Pose::kStanding;
  std::vector<AnimatorCondition> conditions;
  float hold = 0;

  template <class Table>
  static void Describe(Table& t) {
    t.Field("pose", &AnimatorPoseRule::pose);
    t.Field("conditions", &AnimatorPoseRule::conditions);
    t.Field("hold", &AnimatorPoseRule::hold);
  }
};

// The designer's pose rules of a kind of character, tried in order: the first rule whose
// conditions all hold gives the pose; with none, the default pose.
class AnimatorPoseRules : public Asset {
 public:
  static constexpr std::string_view kTypeName = "AnimatorPoseRules";
  template <class Table>
  static void Describe(Table& t) {
    t.Field("default_pose", &AnimatorPoseRules::default_pose);
    t.Field("rules", &AnimatorPoseRules::rules);
  }

  Pose default_pose = Pose::kStanding;
  std::vector<AnimatorPoseRule> rules;
};

// A character's animator. Game code sets triggers, bools and floats by name; after every
// frame's updates and routines (LateUpdate) the animator picks the pose:
//   1. while a triggered pose is held, it stays, its hold running down by the frame's game
//      time × speed;
//   2. otherwise the first rule that holds gives the pose, and the triggers its conditions
//      tested are consumed (a trigger is used once);
//   3. with no rule holding, the rules' default pose.
// Triggers no rule used stay set until a rule uses them or ResetTrigger clears them.
// `speed` is the playback speed: it scales how fast the pose plays (pose_time) and holds end;
// 0 freezes the character.
class Animator : public Component {
 public:
  template <class Table>
  static void Describe(Table& t) {
    t.Field("_rules", &Animator::_rules);
    t.Field("speed", &Animator::speed);
  }

  const AnimatorPoseRules* _rules = nullptr;
  float speed = 1.0f;

  void SetTrigger(std::string_view name);
  void ResetTrigger(std::string_view name);
  void SetBool(std::string_view name, bool value);
  void SetFloat(std::string_view name, float value);
  bool GetTrigger(std::string_view name) const;
  bool GetBool(std::string_view name) const;   // false when never set
  float GetFloat(std::string_view name) const;  // 0 when never set

  Pose pose() const { return pose_; }
  // Animation seconds since the pose began, scaled by speed.
  float pose_time() const { return pose_time_; }

  // Picks the pose for a frame of `dt` game seconds, as LateUpdate does.
  void Evaluate(float dt);
  void LateUpdate() override;

 private:
  template <class T>
  using Parameters = std::vector<std::pair<std::string, T>>;
  template <class T>
  static T* Find(Parameters<T>& list, std::string_view name);
  template <class T>
  static const T* Find(const Parameters<T>& list, std::string_view name);
  bool Holds(const AnimatorCondition& condition) const;
  void Show(Pose pose);

  Parameters<bool> triggers_;
  Parameters<bool> bools_;
  Parameters<float> floats_;
  Pose pose_ = Pose::kStanding;
  float pose_time_ = 0;
  float hold_left_ = 0;
  bool evaluated_ = false;
};

}  // namespace engine
