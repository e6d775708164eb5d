#pragma once

// How a character is drawn: the front end builds a small figure (head, torso, arms, legs) at the
// object's feet, facing along the object's +z, coloured from these fields and posed by the
// Animator on the same object (standing without one).

#include "engine/object.hpp"
#include "engine/render.hpp"

namespace engine {

class CharacterLook : public Component {
 public:
  static constexpr const char* kTypeName = "CharacterLook";

  Rgba tint{1.0f, 1.0f, 1.0f, 1.0f};  // shirt and sleeves: tells the characters apart
  Rgba skin{1.0f, 0.8f, 0.65f, 1.0f};  // head and hands
  Rgba legs{0.2f, 0.22f, 0.3f, 1.0f};  // trousers and shoes
  float height = 1.7f;                 // from the feet to the top of the head, metres

  template <class Table>
  static void Describe(Table& t) {
    t.Field("tint", &CharacterLook::tint);
    t.Field("skin", &CharacterLook::skin);
    t.Field("legs", &CharacterLook::legs);
    t.Field("height", &CharacterLook::height);
  }
};

}  // namespace engine
