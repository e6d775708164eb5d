#include "game/auto_player.hpp"

namespace game {

void AutoPlayer::Step() {
  const double now = host_.time().time;
  if (now < next_tap_ || scene_.work_button == nullptr) return;
  next_tap_ = now + tap_interval_;
  if (TapWidget(*scene_.work_button)) ++taps_;
}

bool AutoPlayer::TapWidget(const engine::Component& widget) {
  const auto* rect = widget.object().GetComponent<engine::ui::RectTransform>();
  if (rect == nullptr || scene_.canvas == nullptr) return false;
  // Rectangles are in canvas units; taps are in screen pixels.
  return engine::ui::Tap(host_, rect->rect.center() * scene_.canvas->scale_factor);
}

}  // namespace game
