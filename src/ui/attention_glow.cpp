/*
 * Every frame the image's alpha is recomputed from the unscaled time since the glow last came on;
 * that start time is reset when glowing() turns from false to true.
 */
#include "ui/attention_glow.hpp"

#include <cmath>
#include <glm/gtc/constants.hpp>

#include "engine/host.hpp"

namespace Utilities {

void AttentionGlow::Awake() {
  if (_image == nullptr) _image = object().GetComponent<engine::ui::Image>();
  started_ = host().time().unscaled_time;
  if (_image != nullptr) _image->color.a = alpha();
}

bool AttentionGlow::glowing() const {
  if (!_glowing) return false;
  if (_follow == nullptr) return true;
  return _follow->object().active_in_hierarchy() && _follow->IsInteractable();
}

float AttentionGlow::alpha() const {
  if (!glowing()) return 0.0f;
  // Written as a negated test so that a NaN period also lands here and holds the glow steady.
  if (!(_period > 0) || !std::isfinite(_period)) return _max_alpha;
  // With a period of 1.2, 0.3 s gives phase 0.25 and wave 0.5, so alpha 0.475 between 0.15 and
  // 0.8.
  const double phase = (host().time().unscaled_time - started_) / _period;
  // Starts at its faintest and swells, so a glow that appears fades in.
  const float wave = 0.5f - 0.5f * static_cast<float>(std::cos(phase * glm::two_pi<double>()));
  return _min_alpha + (_max_alpha - _min_alpha) * wave;
}

void AttentionGlow::Update() {
  if (_image == nullptr) return;
  const bool now = glowing();
  if (now && !was_glowing_) started_ = host().time().unscaled_time;
  was_glowing_ = now;
  _image->color.a = alpha();
}

}  // namespace Utilities
