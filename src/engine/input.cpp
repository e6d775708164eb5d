/*
 * Turns the front end's event calls into input state that lasts one frame: BeginFrame clears the
 * previous frame's changes, then SetButton and UpdateTouch record new ones for readers.
 */
#include "engine/input.hpp"

#include <algorithm>

namespace engine {

const Touch* Input::FindTouch(int id) const {
  auto it =
      std::find_if(touches_.begin(), touches_.end(), [&](const Touch& t) { return t.id == id; });
  // Points into touches_, so adding or erasing touches can invalidate it.
  return it == touches_.end() ? nullptr : &*it;
}

float Input::GetAxis(std::string_view name) const {
  return name == kScrollWheelAxis ? wheel_delta_ : 0.0f;
}

bool Input::IsPointerOverUi(int finger_id) const {
  const Touch* touch = FindTouch(finger_id);
  return touch != nullptr && touch->over_ui;
}

// BeginFrame keeps this flag, so it holds until set again for that id.
void Input::SetTouchOverUi(int id, bool over) {
  for (Touch& touch : touches_)
    if (touch.id == id) touch.over_ui = over;
}

void Input::BeginFrame() {
  // held_ is left alone: a button kept down still reads as held.
  down_ = {};
  up_ = {};
  wheel_delta_ = 0.0f;
  escape_pressed_ = false;
  std::erase_if(touches_, [](const Touch& t) {
    return t.phase == TouchPhase::kEnded || t.phase == TouchPhase::kCanceled;
  });
  for (Touch& touch : touches_) {
    touch.phase = TouchPhase::kStationary;
    touch.delta_position = glm::vec2(0.0f);
  }
}

void Input::SetButton(int button, bool down) {
  // A repeated state records no new press; press and release within one frame set both down_ and
  // up_.
  if (!Valid(button) || held_[button] == down) return;
  held_[button] = down;
  (down ? down_ : up_)[button] = true;
}

void Input::UpdateTouch(int id, glm::vec2 position, TouchPhase phase) {
  auto it =
      std::find_if(touches_.begin(), touches_.end(), [&](const Touch& t) { return t.id == id; });
  if (it == touches_.end()) {
    touches_.push_back({id, position, glm::vec2(0.0f), phase, false});
    return;
  }
  // Needs the old position, so it comes before the assignment: x going 10, 14, 13 adds 4 then -1,
  // giving 3.
  it->delta_position += position - it->position;
  it->position = position;
  // A touch that began this frame stays "began" while it moves, so the press is not lost.
  if (!(it->phase == TouchPhase::kBegan && phase == TouchPhase::kMoved)) it->phase = phase;
}

}  // namespace engine
