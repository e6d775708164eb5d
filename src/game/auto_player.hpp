#pragma once

#include "engine/host.hpp"
#include "game/office_scene.hpp"

namespace game {

// Plays the game by itself for headless runs: it taps the widgets the way a player would, so it
// goes through the same operations the panels call. For now it taps the work button now and then.
class AutoPlayer {
 public:
  AutoPlayer(engine::Host& host, const OfficeScene& scene, float tap_interval = 6.0f)
      : host_(host), scene_(scene), tap_interval_(tap_interval) {}

  // After each frame (and after the user interface was laid out).
  void Step();
  int taps() const { return taps_; }

 private:
  bool TapWidget(const engine::Component& widget);

  engine::Host& host_;
  const OfficeScene& scene_;
  float tap_interval_;
  double next_tap_ = 0.0;
  int taps_ = 0;
};

}  // namespace game
