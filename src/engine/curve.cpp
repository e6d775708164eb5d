/*
 * Evaluates keyframed curves and builds a few common shapes. Evaluate first settles the empty
 * curve and times at or beyond the end keys, then finds the segment around t by binary search and
 * blends its two keys. AddKey keeps the time order that this search relies on.
 */
#include "engine/curve.hpp"

#include <algorithm>
#include <cmath>

namespace engine {

float AnimationCurve::Evaluate(float t) const {
  if (keys.empty()) return 0.0f;
  // Written so that a NaN time lands on the first key.
  if (!(t > keys.front().time)) return keys.front().value;
  if (t >= keys.back().time) return keys.back().value;

  // Finds the first key later than t, so among keys sharing a time the last one starts the
  // segment.
  const auto right = std::upper_bound(keys.begin(), keys.end(), t,
                                      [](float time, const Keyframe& k) { return time < k.time; });
  if (right == keys.begin() || right == keys.end()) return keys.back().value;  // keys unsorted
  const Keyframe& k0 = *(right - 1);
  const Keyframe& k1 = *right;

  const float dt = k1.time - k0.time;
  if (!(dt > 0)) return k1.value;
  if (!std::isfinite(k0.out_tangent) || !std::isfinite(k1.in_tangent)) return k0.value;

  const float s = (t - k0.time) / dt;
  const float s2 = s * s;
  const float s3 = s2 * s;
  // Hermite weights: at s = 0.5 they are 0.5, 0.125, 0.5 and -0.125. Tangents are per time unit,
  // so dt scales them to the segment.
  const float h00 = 2 * s3 - 3 * s2 + 1;
  const float h10 = s3 - 2 * s2 + s;
  const float h01 = -2 * s3 + 3 * s2;
  const float h11 = s3 - s2;
  return h00 * k0.value + h10 * dt * k0.out_tangent + h01 * k1.value + h11 * dt * k1.in_tangent;
}

void AnimationCurve::AddKey(const Keyframe& key) {
  const auto where = std::upper_bound(keys.begin(), keys.end(), key.time,
                                      [](float time, const Keyframe& k) { return time < k.time; });
  keys.insert(where, key);
}

AnimationCurve AnimationCurve::Linear(float t0, float v0, float t1, float v1) {
  const float slope = t1 != t0 ? (v1 - v0) / (t1 - t0) : 0.0f;
  return AnimationCurve({{t0, v0, slope, slope}, {t1, v1, slope, slope}});
}

AnimationCurve AnimationCurve::Constant(float t0, float t1, float v) {
  return AnimationCurve({{t0, v, 0, 0}, {t1, v, 0, 0}});
}

AnimationCurve AnimationCurve::EaseInOut(float t0, float v0, float t1, float v1) {
  return AnimationCurve({{t0, v0, 0, 0}, {t1, v1, 0, 0}});
}

}  // namespace engine
