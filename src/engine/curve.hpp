#pragma once

#include <vector>

namespace engine {

// One key of a curve: the value at a time, with the slopes of the curve arriving at the key
// (in) and leaving it (out), in value units per time unit.
struct Keyframe {
  float time = 0;
  float value = 0;
  float in_tangent = 0;
  float out_tangent = 0;

  template <class Table>
  static void Describe(Table& t) {
    t.Field("time", &Keyframe::time);
    t.Field("value", &Keyframe::value);
    t.Field("in_tangent", &Keyframe::in_tangent);
    t.Field("out_tangent", &Keyframe::out_tangent);
  }
};

// A keyframed curve, as designers author them (score by contributions, chances by level, ...).
//
// Between two neighbouring keys the curve is the cubic Hermite spline through both values whose
// slopes are the left key's out_tangent and the right key's in_tangent. A segment with an
// infinite one of those two tangents is stepped: it holds the left key's value until the right
// key's time. Before the first key the curve holds the first key's value, after the last key the
// last key's value. An empty curve is 0 everywhere, one key gives its value everywhere.
//
// Keys are expected in time order (AddKey keeps them so). Out-of-order keys loaded from content
// never crash evaluation: a segment that runs backwards in time takes its right key's value.
class AnimationCurve {
 public:
  std::vector<Keyframe> keys;

  AnimationCurve() = default;
  explicit AnimationCurve(std::vector<Keyframe> k) : keys(std::move(k)) {}

  float Evaluate(float t) const;
  void AddKey(const Keyframe& key);  // in time order, after keys at the same time

  // A straight line from (t0, v0) to (t1, v1).
  static AnimationCurve Linear(float t0, float v0, float t1, float v1);
  // The value v from t0 to t1.
  static AnimationCurve Constant(float t0, float t1, float v);
  // From (t0, v0) to (t1, v1), flat at both ends (smoothstep).
  static AnimationCurve EaseInOut(float t0, float v0, float t1, float v1);

  template <class Table>
  static void Describe(Table& t) {
    t.Field("keys", &AnimationCurve::keys);
  }
};

}  // namespace engine
