#pragma once

#include <array>
#include <glm/glm.hpp>
#include <string_view>
#include <vector>

namespace engine {

enum class TouchPhase { kBegan, kMoved, kStationary, kEnded, kCanceled };

struct Touch {
  int id = 0;
  glm::vec2 position{0.0f};  // screen pixels, y down from the top-left corner
  glm::vec2 delta_position{0.0f};  // how far it moved since the last frame
  TouchPhase phase = TouchPhase::kBegan;
  bool over_ui = false;  // whether it is over a drawn user-interface element
};

// The player's input as of this frame. The front end writes it before each frame (BeginFrame,
// then the events of the frame); game code reads it. Positions are screen pixels, y down.
class Input {
 public:
  static constexpr int kButtonCount = 3;  // 0 left, 1 right, 2 middle
  // The axis GetAxis answers with the scroll wheel.
  static constexpr std::string_view kScrollWheelAxis = "Mouse ScrollWheel";

  // --- Reading ---
  glm::vec2 pointer_position() const { return pointer_position_; }
  bool GetButton(int button) const { return Valid(button) && held_[button]; }
  bool GetButtonDown(int button) const { return Valid(button) && down_[button]; }
  bool GetButtonUp(int button) const { return Valid(button) && up_[button]; }
  float wheel_delta() const { return wheel_delta_; }  // positive scrolls up / away
  // A named axis of this frame: the scroll wheel for kScrollWheelAxis, 0 for any other name.
  float GetAxis(std::string_view name) const;
  // Touches in the order the fingers went down; ended ones stay for the frame they ended in.
  const std::vector<Touch>& touches() const { return touches_; }
  int touch_count() const { return static_cast<int>(touches_.size()); }
  const Touch* FindTouch(int id) const;
  bool escape_pressed() const { return escape_pressed_; }
  // Whether the pointer is over a drawn user-interface element, so the world must not react.
  bool pointer_over_ui() const { return pointer_over_ui_; }
  // The same for one finger; false for a finger that is not down.
  bool IsPointerOverUi(int finger_id) const;
  // The size of the screen the positions are measured on, in pixels.
  glm::vec2 screen_size() const { return screen_size_; }

  // --- Writing (the front end) ---
  // Starts a frame: forgets this-frame presses and releases, the wheel and Escape, drops ended
  // touches and marks moving ones stationary until they move again.
  void BeginFrame();
  void SetPointerPosition(glm::vec2 position) { pointer_position_ = position; }
  void SetButton(int button, bool down);
  void AddWheel(float delta) { wheel_delta_ += delta; }
  void PressEscape() { escape_pressed_ = true; }
  void SetPointerOverUi(bool over) { pointer_over_ui_ = over; }
  // Begins, moves or ends a touch (kBegan adds it, kEnded/kCanceled mark it for removal). The
  // movement since the last frame adds up over the frame's updates.
  void UpdateTouch(int id, glm::vec2 position, TouchPhase phase);
  void SetTouchOverUi(int id, bool over);
  void SetScreenSize(glm::vec2 size) { screen_size_ = size; }
  // Forgets everything the player did; the screen size stays.
  void Clear() {
    const glm::vec2 size = screen_size_;
    *this = Input();
    screen_size_ = size;
  }

 private:
  static bool Valid(int button) { return button >= 0 && button < kButtonCount; }

  glm::vec2 pointer_position_{0.0f};
  std::array<bool, kButtonCount> held_{};
  std::array<bool, kButtonCount> down_{};
  std::array<bool, kButtonCount> up_{};
  float wheel_delta_ = 0.0f;
  std::vector<Touch> touches_;
  bool escape_pressed_ = false;
  bool pointer_over_ui_ = false;
  glm::vec2 screen_size_{540.0f, 960.0f};
};

}  // namespace engine
