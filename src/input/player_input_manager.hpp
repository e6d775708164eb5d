#pragma once

#include <glm/glm.hpp>

#include <optional>
#include <vector>

#include "core/game_event.hpp"
#include "core/shared.hpp"
#include "engine/clock.hpp"
#include "engine/host.hpp"
#include "engine/object.hpp"
#include "engine/physics.hpp"
#include "engine/render.hpp"

// The player's hands on the office: the one component that reads the pointer (mouse button 0 or
// the first touch), the scroll wheel, two-finger pinches and the back key, and turns them into
// channel traffic. Whatever reacts to the player touching the 3D office (a staff member's
// details, the camera's pan and zoom, tutorial pointers) listens to its channels. Presses on the
// 2D interface never reach the world.
//
// Every frame, the first of these that applies runs and ends the frame's handling:
//   1. the scroll wheel moved: a zoom step of the wheel's value;
//   2. exactly two touches: a pinch, a zoom step of 0.01 × how much the fingers' distance grew
//      since the last frame;
//   3. button 0 went down: the press;
//   4. otherwise the back key closes the top panel (or, with none open, quits), and an active
//      press is released when the button went up, or held while it stays down.
// Press: `_mouse_button_down`; over the interface nothing more. Otherwise the press is recorded
// (time, screen point, world point at depth 10, the floor point in `_input_mouse_down_position`)
// and the target picked: a hit on `_blocking_layers` (not cancelled by one on
// `_permissive_layers`) blocks it with `_input_hit_blocked_layer`; else the first mask of
// `_layers` that the ray hits gives the target, announced on `_input_game_object_selected_data`.
// Hold: once the pointer is `_drag_threshold` away from the press (at depth 10) the press is a
// drag: `_input_is_dragging` once, then `_input_drag_data` every held frame with the floor point
// under the press minus the one under the pointer. A press held still past
// `_long_click_threshold` seconds releases itself as a long tap.
// Release: `_mouse_button_up`; a drag ends without a tap; a press held at least the threshold is
// a long tap (`_input_game_object_deselected_long_data`, with or without a target), a shorter one
// on a target a short tap (`_input_game_object_deselected_short_data`); the target's
// WorldClickCollider hears the tap.
class PlayerInputManager : public engine::Component, private engine::System {
 public:
  // The camera is an object of the scene and is set by whoever builds it.
  template <class Table>
  static void Describe(Table& t) {
    t.Field("_layers", &PlayerInputManager::_layers);
    t.Field("_blocking_layers", &PlayerInputManager::_blocking_layers);
    t.Field("_permissive_layers", &PlayerInputManager::_permissive_layers);
    t.Field("_ground_layer", &PlayerInputManager::_ground_layer);
    t.Field("_input_game_object_selected_data",
            &PlayerInputManager::_input_game_object_selected_data);
    t.Field("_input_game_object_deselected_short_data",
            &PlayerInputManager::_input_game_object_deselected_short_data);
    t.Field("_input_game_object_deselected_long_data",
            &PlayerInputManager::_input_game_object_deselected_long_data);
    t.Field("_input_drag_data", &PlayerInputManager::_input_drag_data);
    t.Field("_input_zoom_data", &PlayerInputManager::_input_zoom_data);
    t.Field("_mouse_button_down", &PlayerInputManager::_mouse_button_down);
    t.Field("_mouse_button_up", &PlayerInputManager::_mouse_button_up);
    t.Field("_input_hit_blocked_layer", &PlayerInputManager::_input_hit_blocked_layer);
    t.Field("_input_is_dragging", &PlayerInputManager::_input_is_dragging);
    t.Field("_input_mouse_down_position", &PlayerInputManager::_input_mouse_down_position);
    t.Field("_long_click_threshold", &PlayerInputManager::_long_click_threshold);
    t.Field("_drag_threshold", &PlayerInputManager::_drag_threshold);
    t.Field("_max_raycast_distance", &PlayerInputManager::_max_raycast_distance);
    t.Field("_main_camera", &PlayerInputManager::_main_camera);
  }

  PlayerInputManager() = default;
  // A copy keeps the designer values, not the press under way.
  PlayerInputManager(const PlayerInputManager& other);
  PlayerInputManager& operator=(const PlayerInputManager&) = delete;

  engine::Camera* _main_camera = nullptr;
  std::vector<engine::LayerMask> _layers;             // tap targets, tried in order
  std::vector<engine::LayerMask> _blocking_layers;    // a hit on any blocks the press
  std::vector<engine::LayerMask> _permissive_layers;  // a hit on any cancels a block
  engine::LayerMask _ground_layer = 0;                // the floor
  GameEventData* _input_game_object_selected_data = nullptr;
  GameEventData* _input_game_object_deselected_short_data = nullptr;
  GameEventData* _input_game_object_deselected_long_data = nullptr;
  GameEventData* _input_drag_data = nullptr;  // a glm::vec3
  GameEventData* _input_zoom_data = nullptr;  // a float
  GameEvent* _mouse_button_down = nullptr;
  GameEvent* _mouse_button_up = nullptr;
  GameEvent* _input_hit_blocked_layer = nullptr;
  GameEvent* _input_is_dragging = nullptr;
  Utilities::Generic::SharedVector3* _input_mouse_down_position = nullptr;
  float _long_click_threshold = 1.0f;  // seconds
  float _drag_threshold = 0.25f;       // world units, at depth 10
  float _max_raycast_distance = 50.0f;

  // The press state.
  engine::SceneObject* _target = nullptr;
  bool _is_down = false;
  bool _is_dragging = false;
  engine::DateTime _down_time{};
  glm::vec3 _down_position{0.0f};        // world point of the press at depth 10
  glm::vec3 _mouse_down_position{0.0f};  // screen point of the press

  // The floor point under a screen point, or (0, 0, -1) when the floor is not there.
  glm::vec3 FloorPoint(glm::vec2 screen_point) const;

  void Awake() override;
  void Update() override;
  void OnDestroy() override;

 private:
  static constexpr float kDownDepth = 10.0f;          // depth of the press's world point
  static constexpr float kTargetDistance = 99.0f;     // how far tap targets are looked for
  static constexpr float kPinchZoomFactor = 0.01f;    // zoom per pixel the fingers spread

  void Press();
  void Hold();
  void Release();
  void PickTarget(glm::vec2 screen_point);
  bool PointerOverUi() const;
  bool HitsAny(const engine::Ray& ray, const std::vector<engine::LayerMask>& masks) const;
  std::optional<engine::Ray> RayThrough(glm::vec2 screen_point) const;
  glm::vec3 WorldPoint(glm::vec2 screen_point, float depth) const;
  glm::vec2 PointerScreenPosition() const;  // the first touch, else the pointer
  double SecondsSinceDown() const;

  void Advance(const engine::Time&) override {}
  void OnObjectDestroyed(const engine::SceneObject& object) override;

  engine::Host* watching_ = nullptr;  // the host this component hears destructions from
  mutable bool warned_no_camera_ = false;
};
