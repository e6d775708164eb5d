/*
 * Stores named parameters and turns them into one pose per frame. Setters add a name on first use,
 * and getters answer false or 0 for a name never set. LateUpdate passes the frame time to
 * Evaluate, which advances the pose clock, waits out a hold, tries the rules in order and hands
 * the result to Show.
 */
#include "engine/animator.hpp"

#include "engine/host.hpp"

namespace engine {

template <class T>
T* Animator::Find(Parameters<T>& list, std::string_view name) {
  for (auto& [key, value] : list)
    if (key == name) return &value;
  return nullptr;
}

template <class T>
const T* Animator::Find(const Parameters<T>& list, std::string_view name) {
  for (const auto& [key, value] : list)
    if (key == name) return &value;
  return nullptr;
}

void Animator::SetTrigger(std::string_view name) {
  if (bool* set = Find(triggers_, name)) {
    *set = true;
  } else {
    triggers_.emplace_back(std::string(name), true);
  }
}

void Animator::ResetTrigger(std::string_view name) {
  // Clearing a trigger that was never set does nothing and adds no entry.
  if (bool* set = Find(triggers_, name)) *set = false;
}

void Animator::SetBool(std::string_view name, bool value) {
  if (bool* held = Find(bools_, name)) {
    *held = value;
  } else {
    bools_.emplace_back(std::string(name), value);
  }
}

void Animator::SetFloat(std::string_view name, float value) {
  if (float* held = Find(floats_, name)) {
    *held = value;
  } else {
    floats_.emplace_back(std::string(name), value);
  }
}

bool Animator::GetTrigger(std::string_view name) const {
  const bool* set = Find(triggers_, name);
  return set != nullptr && *set;
}

bool Animator::GetBool(std::string_view name) const {
  const bool* held = Find(bools_, name);
  return held != nullptr && *held;
}

float Animator::GetFloat(std::string_view name) const {
  const float* held = Find(floats_, name);
  return held != nullptr ? *held : 0.0f;
}

bool Animator::Holds(const AnimatorCondition& condition) const {
  switch (condition.test) {
    case AnimatorTest::kIf:
      return GetBool(condition.parameter);
    case AnimatorTest::kIfNot:
      return !GetBool(condition.parameter);
    case AnimatorTest::kGreater:
      return GetFloat(condition.parameter) > condition.threshold;
    case AnimatorTest::kLess:
      return GetFloat(condition.parameter) < condition.threshold;
    case AnimatorTest::kTrigger:
      return GetTrigger(condition.parameter);
  }
  return false;
}

void Animator::Show(Pose pose) {
  // The clock restarts on a change of pose, on the first evaluation, and when Evaluate has cleared
  // evaluated_ for a triggered pose.
  if (pose != pose_ || !evaluated_) pose_time_ = 0;
  pose_ = pose;
  evaluated_ = true;
}

void Animator::Evaluate(float dt) {
  // A negative speed counts as 0, so neither the clock nor a hold can run backwards.
  const float played = dt * (speed > 0 ? speed : 0.0f);
  pose_time_ += played;
  if (hold_left_ > 0) {
    // With a hold of 1, a dt of 0.5 and a speed of 2, played is 1 and the hold ends. The rules are
    // then asked in this same call.
    hold_left_ -= played;
    if (hold_left_ > 0) return;
    hold_left_ = 0;
  }
  // Without rules the pose stays as it is, though its clock has already advanced.
  if (_rules == nullptr) return;
  for (const AnimatorPoseRule& rule : _rules->rules) {
    bool holds = true;
    bool triggered = false;
    for (const AnimatorCondition& condition : rule.conditions) {
      if (!Holds(condition)) {
        holds = false;
        break;
      }
      triggered = triggered || condition.test == AnimatorTest::kTrigger;
    }
    if (!holds) continue;
    // Triggers are consumed only once the whole rule holds. A rule that fails on another condition
    // leaves its trigger set for later rules or frames.
    for (const AnimatorCondition& condition : rule.conditions)
      if (condition.test == AnimatorTest::kTrigger) ResetTrigger(condition.parameter);
    // A triggered pose begins afresh even when it is the pose already shown.
    if (triggered) evaluated_ = false;
    Show(rule.pose);
    // A rule without a trigger condition ignores its hold value.
    if (triggered) hold_left_ = rule.hold;
    return;
  }
  Show(_rules->default_pose);
}

void Animator::LateUpdate() {
  Evaluate(host().time().delta_time);
}

}  // namespace engine
