#pragma once

#include "engine/object.hpp"
#include "engine/ui.hpp"

namespace Utilities {

// A soft glow behind a button that wants the player's attention ("Release" once the reviews are
// in, a finished training, a prestige that can be had, a new project for an idle studio). Its
// image breathes between two alphas on real time, so a paused game still shows it. With a
// `_follow` button it glows only while that button can be used; without one, while it is on.
class AttentionGlow : public engine::Component {
 public:
  engine::ui::Image* _image = nullptr;        // its own object's image when left out
  engine::ui::Selectable* _follow = nullptr;  // optional
  float _min_alpha = 0.15f;
  float _max_alpha = 0.8f;
  float _period = 1.2f;  // seconds of one breath
  bool _glowing = true;  // on at start; code switches it with SetGlowing

  template <class Table>
  static void Describe(Table& t) {
    t.Field("_image", &AttentionGlow::_image);
    t.Field("_follow", &AttentionGlow::_follow);
    t.Field("_min_alpha", &AttentionGlow::_min_alpha);
    t.Field("_max_alpha", &AttentionGlow::_max_alpha);
    t.Field("_period", &AttentionGlow::_period);
    t.Field("_glowing", &AttentionGlow::_glowing);
  }

  // Switches the glow on or off from code (a condition no button shows).
  void SetGlowing(bool glowing) { _glowing = glowing; }
  bool glowing() const;
  // The alpha the image shows now: 0 when not glowing.
  float alpha() const;

  void Awake() override;
  void Update() override;
  void OnCloned(const engine::CloneMap& map) override {
    _image = map.Map(_image);
    _follow = map.Map(_follow);
  }

 private:
  bool was_glowing_ = false;
  double started_ = 0;
};

}  // namespace Utilities
