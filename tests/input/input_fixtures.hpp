#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "core/game_event.hpp"
#include "core/shared.hpp"
#include "engine/camera_rays.hpp"
#include "engine/physics.hpp"
#include "engine/render.hpp"
#include "input/player_input_manager.hpp"
#include "input/world_click_collider.hpp"
#include "support/fixtures.hpp"

namespace input_test {

inline constexpr int kGroundLayer = 8;
inline constexpr int kStaffLayer = 9;
inline constexpr int kWallLayer = 10;
inline constexpr glm::vec2 kScreen{200.0f, 200.0f};

// A tiny office seen from straight above: a floor, a staff member standing at the centre with a
// WorldClickCollider, and a camera 10 units up. The player input manager sits on the camera and
// every channel it raises writes a line into `heard` ("down", "selected Staff", "long none", ...).
class InputTest : public testing_support::HostTest {
 protected:
  InputTest() {
    host().input().SetScreenSize(kScreen);
    engine::SceneObject& floor = host().CreateObject("Floor");
    floor.set_layer(kGroundLayer);
    floor.set_position({0, -0.5f, 0});
    floor.AddComponent<engine::BoxCollider>().size = {40, 1, 40};

    staff_ = &host().CreateObject("Staff");
    staff_->set_layer(kStaffLayer);
    staff_->set_position({0, 1, 0});
    staff_->AddComponent<engine::BoxCollider>().size = {1, 2, 1};
    clicks_ = &staff_->AddComponent<WorldClickCollider>();
    clicks_->_on_short_click.Add({nullptr, "short"}, [this] { heard_.push_back("collider short"); });
    clicks_->_on_long_click.Add({nullptr, "long"}, [this] { heard_.push_back("collider long"); });

    camera_object_ = &host().CreateObject("Main Camera");
    camera_object_->set_position({0, 10, 0});
    camera_ = &camera_object_->AddComponent<engine::Camera>();
    camera_->pitch = 90.0f;  // straight down, the screen's top towards +z
    manager_ = &camera_object_->AddComponent<PlayerInputManager>();
    manager_->_main_camera = camera_;
    manager_->_layers = {engine::LayerBit(kStaffLayer)};
    manager_->_ground_layer = engine::LayerBit(kGroundLayer);
    manager_->_input_game_object_selected_data = &selected_;
    manager_->_input_game_object_deselected_short_data = &short_;
    manager_->_input_game_object_deselected_long_data = &long_;
    manager_->_input_drag_data = &drag_;
    manager_->_input_zoom_data = &zoom_;
    manager_->_mouse_button_down = &down_;
    manager_->_mouse_button_up = &up_;
    manager_->_input_hit_blocked_layer = &blocked_;
    manager_->_input_is_dragging = &dragging_;
    manager_->_input_mouse_down_position = &down_position_;

    engine::SceneObject& ears = host().CreateObject("Ears");
    ears_ = &ears;
    Hear(ears, down_, "down");
    Hear(ears, up_, "up");
    Hear(ears, blocked_, "blocked");
    Hear(ears, dragging_, "dragging");
    HearTarget(ears, selected_, "selected");
    HearTarget(ears, short_, "short");
    HearTarget(ears, long_, "long");
    GameEventDataListener::CreateComponent(ears, &drag_, [this](const engine::Box& box) {
      if (const auto* delta = box.As<glm::vec3>()) drags_.push_back(*delta);
      if (heard_.empty() || heard_.back() != "drag") heard_.push_back("drag");
    });
    GameEventDataListener::CreateComponent(ears, &zoom_, [this](const engine::Box& box) {
      const float* step = box.As<float>();
      heard_.push_back(step != nullptr ? "zoom " + std::to_string(*step) : "zoom ?");
    });
    ears.SetActive(false);  // the listeners register with their channels once they are set
    ears.SetActive(true);
    StepFrames(1);
  }

  // The listeners and the manager go before the channels they hold do.
  ~InputTest() override {
    host().Destroy(*ears_);
    host().Destroy(*camera_object_);
  }

  // The screen point where a world point is seen.
  glm::vec2 ScreenOf(glm::vec3 world) const {
    return glm::vec2(engine::WorldToScreenPoint(*camera_, world, kScreen));
  }
  glm::vec2 StaffPoint() const { return ScreenOf(staff_->position()); }
  glm::vec2 FloorPointAt(float x, float z) const { return ScreenOf({x, 0, z}); }

  // One frame of the front end: the input of the frame, then the frame, `seconds` long on every
  // clock (the UTC clock too, which times the press).
  template <class Write>
  void Frame(Write&& write, double seconds = kStep) {
    engine::Input& input = host().input();
    input.BeginFrame();
    write(input);
    clock().Advance(std::chrono::duration_cast<engine::TimeSpan>(
        std::chrono::duration<double>(seconds)));
    host().Step(static_cast<float>(seconds));
  }
  void Press(glm::vec2 at, bool over_ui = false) {
    Frame([&](engine::Input& in) {
      in.SetPointerPosition(at);
      in.SetPointerOverUi(over_ui);
      in.SetButton(0, true);
    });
  }
  // Keeps the button down at `at` for `seconds`, in frames of `step` seconds.
  void Hold(glm::vec2 at, double seconds, double step = 0.1) {
    for (double held = 0; held < seconds - 1e-9; held += step)
      Frame([&](engine::Input& in) { in.SetPointerPosition(at); }, std::min(step, seconds - held));
  }
  void Release(glm::vec2 at) {
    Frame([&](engine::Input& in) {
      in.SetPointerPosition(at);
      in.SetButton(0, false);
    });
  }

  std::vector<std::string>& heard() { return heard_; }

  engine::SceneObject* staff_ = nullptr;
  WorldClickCollider* clicks_ = nullptr;
  engine::SceneObject* camera_object_ = nullptr;
  engine::Camera* camera_ = nullptr;
  PlayerInputManager* manager_ = nullptr;
  GameEventData selected_, short_, long_, drag_, zoom_;
  GameEvent down_, up_, blocked_, dragging_;
  Utilities::Generic::SharedVector3 down_position_;
  std::vector<glm::vec3> drags_;

 private:
  void Hear(engine::SceneObject& ears, GameEvent& channel, std::string line) {
    GameEventListener::CreateComponent(ears, &channel,
                                       [this, line](bool) { heard_.push_back(line); });
  }
  void HearTarget(engine::SceneObject& ears, GameEventData& channel, std::string line) {
    GameEventDataListener::CreateComponent(ears, &channel, [this, line](const engine::Box& box) {
      const auto* target = box.As<engine::SceneObject>();
      heard_.push_back(line + " " + (target != nullptr ? target->name() : "none"));
    });
  }

  engine::SceneObject* ears_ = nullptr;
  std::vector<std::string> heard_;
};

}  // namespace input_test
