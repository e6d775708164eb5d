/*
 * Evaluates animation curves at chosen times and compares the results with values worked out by
 * hand. Keys hold time, value, in tangent and out tangent, and segments between them follow a
 * cubic through both values and slopes. Outside the keys the nearest end value holds, and an empty
 * curve gives 0.
 */
#include "engine/curve.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using engine::AnimationCurve;
using engine::Keyframe;

struct CurveCase {
  const char* name;
  AnimationCurve curve;
  float t;
  float expected;
};

TEST(AnimationCurveTest, Evaluates) {
  // An infinite tangent on either side of a segment turns it into a step that holds the left value
  // until the right key's time.
  constexpr float kStep = std::numeric_limits<float>::infinity();
  const AnimationCurve stepped({{0, 1, 0, kStep}, {1, 5, 0, 0}, {2, 3, 0, 0}});
  const AnimationCurve stepped_in({{0, 1, 0, 0}, {1, 5, kStep, 0}});
  // Leaving with slope 2 and arriving flat, the midpoint is 0.5 from the values plus 2 * 0.125
  // from the slope, so 0.75.
  const AnimationCurve sloped({{0, 0, 0, 2}, {1, 1, 0, 0}});
  // The smoothstep case is 3t² - 2t³ at 0.25: 0.1875 - 0.03125 = 0.15625.
  const CurveCase cases[] = {
      {"linear before the first key", AnimationCurve::Linear(0, 0, 2, 4), -1, 0},
      {"linear at the first key", AnimationCurve::Linear(0, 0, 2, 4), 0, 0},
      {"linear inside", AnimationCurve::Linear(0, 0, 2, 4), 1, 2},
      {"linear after the last key", AnimationCurve::Linear(0, 0, 2, 4), 3, 4},
      {"ease in-out midpoint", AnimationCurve::EaseInOut(0, 0, 1, 1), 0.5f, 0.5f},
      {"ease in-out is a smoothstep", AnimationCurve::EaseInOut(0, 0, 1, 1), 0.25f, 0.15625f},
      {"constant", AnimationCurve::Constant(0, 1, 3), 0.5f, 3},
      {"out tangent bends the segment", sloped, 0.5f, 0.75f},
      {"stepped holds the left key", stepped, 0.99f, 1},
      {"stepped reaches the right key at its time", stepped, 1, 5},
      {"smooth after a stepped segment", stepped, 1.5f, 4},
      {"infinite in tangent steps too", stepped_in, 0.5f, 1},
      {"single key, before", AnimationCurve({{2, 7, 1, 1}}), -5, 7},
      {"single key, after", AnimationCurve({{2, 7, 1, 1}}), 10, 7},
      {"empty", AnimationCurve(), 1, 0},
      {"duplicate times take the later key", AnimationCurve({{0, 1, 0, 0}, {0, 2, 0, 0}}), 0.5f, 2},
  };
  for (const CurveCase& c : cases) EXPECT_NEAR(c.curve.Evaluate(c.t), c.expected, 1e-5f) << c.name;
}

TEST(AnimationCurveTest, KeysAddedInAnyOrderAreKeptSorted) {
  AnimationCurve curve;
  curve.AddKey({2, 4, 2, 2});
  curve.AddKey({0, 0, 2, 2});
  curve.AddKey({1, 2, 2, 2});
  EXPECT_FLOAT_EQ(curve.keys[1].time, 1);
  // The slopes of 2 match the line through the keys, so 1.5 gives 3; that works only if AddKey put
  // the keys in time order.
  EXPECT_FLOAT_EQ(curve.Evaluate(1.5f), 3);

  // Keys out of order (bad content) give some finite value, never a crash.
  const AnimationCurve shuffled({{2, 4, 0, 0}, {0, 0, 0, 0}, {1, 2, 0, 0}});
  for (float t : {-1.0f, 0.5f, 1.5f, 3.0f}) EXPECT_TRUE(std::isfinite(shuffled.Evaluate(t)));
}

}  // namespace
