/*
 * Polls the host's input in `Update` and turns it into channel raises and tap calls on world
 * objects. `Press` fills the shared press state, `Hold` and `Release` act on it only while
 * `_is_down` is set, and `Release` clears that flag before anything else. Picking and measuring go
 * through the camera with the ray and point helpers, which have fixed fallbacks when no camera is
 * set. `Awake` must run before presses are handled, because it registers the component for the
 * destruction notices that keep `_target` from dangling.
 */
#include "input/player_input_manager.hpp"

#include <chrono>

#include "engine/camera_rays.hpp"
#include "engine/format.hpp"
#include "engine/input.hpp"
#include "engine/log.hpp"
#include "engine/ui.hpp"
#include "input/world_click_collider.hpp"

namespace {

using Utilities::Generic::shared_detail::VectorText;

// Each channel is optional: an unset one is skipped, so callers raise without testing.
void RaiseEvent(GameEvent* channel, const engine::Component& sender) {
  if (channel != nullptr) channel->Raise(sender.name(), true);
}

void RaiseData(GameEventData* channel, const engine::Component& sender, const engine::Box& value) {
  if (channel != nullptr) channel->Raise(sender.name(), value);
}

// An empty box stands for "no target", which lets a long tap on nothing still be announced.
engine::Box TargetBox(engine::SceneObject* target) {
  return target != nullptr ? engine::Box::Ref(*target) : engine::Box{};
}

}  // namespace

// Written by hand so that the press state, `watching_` and the camera warning flag start from
// their defaults. A copy therefore registers with the host only in its own `Awake`. A new designer
// field has to be added to this list too, or copies will silently get its default.
PlayerInputManager::PlayerInputManager(const PlayerInputManager& other)
    : engine::Component(other),
      engine::System(other),
      _main_camera(other._main_camera),
      _layers(other._layers),
      _blocking_layers(other._blocking_layers),
      _permissive_layers(other._permissive_layers),
      _ground_layer(other._ground_layer),
      _input_game_object_selected_data(other._input_game_object_selected_data),
      _input_game_object_deselected_short_data(other._input_game_object_deselected_short_data),
      _input_game_object_deselected_long_data(other._input_game_object_deselected_long_data),
      _input_drag_data(other._input_drag_data),
      _input_zoom_data(other._input_zoom_data),
      _mouse_button_down(other._mouse_button_down),
      _mouse_button_up(other._mouse_button_up),
      _input_hit_blocked_layer(other._input_hit_blocked_layer),
      _input_is_dragging(other._input_is_dragging),
      _input_mouse_down_position(other._input_mouse_down_position),
      _long_click_threshold(other._long_click_threshold),
      _drag_threshold(other._drag_threshold),
      _max_raycast_distance(other._max_raycast_distance) {}

void PlayerInputManager::Awake() {
  // Remembered so that `OnDestroy` unregisters from this same host, and does nothing when `Awake`
  // never ran.
  watching_ = &host();
  watching_->AddSystem(*this);
}

void PlayerInputManager::OnDestroy() {
  if (watching_ != nullptr) watching_->RemoveSystem(*this);
  watching_ = nullptr;
  _target = nullptr;
}

void PlayerInputManager::OnObjectDestroyed(const engine::SceneObject& object) {
  // A target destroyed during a press (a staff member fired, a scene unloaded) is no target.
  if (&object == _target) _target = nullptr;
}

void PlayerInputManager::Update() {
  const engine::Input& input = host().input();
  if (const float wheel = input.GetAxis(engine::Input::kScrollWheelAxis); wheel != 0.0f) {
    RaiseData(_input_zoom_data, *this, engine::Box::Of(wheel));
    return;
  }
  if (input.touch_count() == 2) {
    const engine::Touch& first = input.touches()[0];
    const engine::Touch& second = input.touches()[1];
    const float now = glm::distance(first.position, second.position);
    // Taking each finger's movement off its position gives last frame's positions. Fingers 150
    // pixels apart before and 200 now give (200 - 150) × 0.01 = 0.5; fingers closing in give a
    // negative step.
    const float before = glm::distance(first.position - first.delta_position,
                                       second.position - second.delta_position);
    RaiseData(_input_zoom_data, *this, engine::Box::Of((now - before) * kPinchZoomFactor));
    return;
  }
  if (input.GetButtonDown(0)) {
    Press();
    return;
  }
  if (input.escape_pressed() && !engine::ui::CloseTopPanel(host())) host().RequestQuit();
  // A press that began over the interface never set `_is_down`, so its hold and its release end
  // here.
  if (!_is_down) return;
  if (input.GetButtonUp(0)) {
    Release();
  } else if (input.GetButton(0)) {
    Hold();
  }
}

void PlayerInputManager::Press() {
  RaiseEvent(_mouse_button_down, *this);
  // The down event has already gone out at this point; returning now leaves the press unrecorded
  // and the world untouched.
  if (PointerOverUi()) return;
  const glm::vec2 pointer = host().input().pointer_position();
  _is_down = true;
  _is_dragging = false;
  _down_time = host().clock().UtcNow();
  _mouse_down_position = glm::vec3(pointer, 0.0f);
  // Kept at a fixed depth so that `Hold` can measure movement in world units against a point taken
  // the same way.
  _down_position = WorldPoint(pointer, kDownDepth);
  const glm::vec3 floor = FloorPoint(pointer);
  engine::Logf("{0} {1} vs {2}", name(), VectorText(_mouse_down_position), VectorText(floor));
  if (_input_mouse_down_position != nullptr) _input_mouse_down_position->SetValue(floor);
  // Resets `_target` first, so the test below sees this press's target and not one left from an
  // earlier press.
  PickTarget(pointer);
  if (_target != nullptr) RaiseData(_input_game_object_selected_data, *this, TargetBox(_target));
}

void PlayerInputManager::Hold() {
  const glm::vec2 pointer = PointerScreenPosition();
  const float moved = glm::distance(WorldPoint(pointer, kDownDepth), _down_position);
  // Dragging is sticky: with a threshold of 0.25, moving 0.3 away starts the drag, and coming back
  // to 0.1 does not end it or turn it back into a tap.
  if (_is_dragging || moved >= _drag_threshold) {
    if (!_is_dragging) {
      _is_dragging = true;
      RaiseEvent(_input_is_dragging, *this);
    }
    // The offset is the whole way since the press, not the step since the last frame. Both points
    // are cast anew through the current camera, so a camera moved by a listener is taken into
    // account. Pressing over floor (2, 0, 3) and pointing at (5, 0, 3) gives (-3, 0, 0).
    const glm::vec3 delta = FloorPoint(glm::vec2(_mouse_down_position)) - FloorPoint(pointer);
    RaiseData(_input_drag_data, *this, engine::Box::Of(delta));
    return;
  }
  // `Release` clears `_is_down`, so when the finger finally lifts `Update` ignores it and the
  // press yields one tap, not two.
  if (SecondsSinceDown() > _long_click_threshold) Release();
}

void PlayerInputManager::Release() {
  if (!_is_down) return;
  _is_down = false;
  RaiseEvent(_mouse_button_up, *this);
  if (_is_dragging) {
    _is_dragging = false;
    return;
  }
  // The target and its collider are fetched before the tap channels are raised. A listener may
  // destroy the object, in which case `OnObjectDestroyed` nulls `_target`, it no longer equals
  // this copy, and the stale collider pointer is left alone.
  engine::SceneObject* target = _target;
  WorldClickCollider* collider =
      target != nullptr ? target->GetComponent<WorldClickCollider>() : nullptr;
  // Exactly the threshold counts as long: with 1.0 second, 1.0 is a long tap and 0.4 a short one.
  if (SecondsSinceDown() >= _long_click_threshold) {
    RaiseData(_input_game_object_deselected_long_data, *this, TargetBox(target));
    if (collider != nullptr && _target == target) collider->OnLongClick();
    return;
  }
  if (target == nullptr) return;
  RaiseData(_input_game_object_deselected_short_data, *this, TargetBox(target));
  // A listener of the channel may have destroyed the target; then nobody hears the tap.
  if (collider != nullptr && _target == target) collider->OnShortClick();
}

void PlayerInputManager::PickTarget(glm::vec2 screen_point) {
  // Cleared first so that each early return below leaves the press without a target.
  _target = nullptr;
  const std::optional<engine::Ray> ray = RayThrough(screen_point);
  if (!ray) return;
  // Only whether something is hit matters, not what lies in front: a blocker behind a target
  // blocks too. An empty blocking list never blocks, and the permissive masks are cast only after
  // a blocking hit. These casts reach `_max_raycast_distance`, while targets are sought up to
  // `kTargetDistance`.
  const bool blocked = !_blocking_layers.empty() && HitsAny(*ray, _blocking_layers) &&
                       !(!_permissive_layers.empty() && HitsAny(*ray, _permissive_layers));
  if (blocked) {
    RaiseEvent(_input_hit_blocked_layer, *this);
    engine::Logf("{0} Input hit a blocked layer", name());
    return;
  }
  // List order is priority: a hit on an earlier mask wins even when an object on a later mask is
  // nearer to the camera.
  for (const engine::LayerMask mask : _layers) {
    if (auto hit = host().physics().Raycast(*ray, kTargetDistance, mask)) {
      _target = hit->object;
      return;
    }
  }
}

bool PlayerInputManager::PointerOverUi() const {
  const engine::Input& input = host().input();
  if (input.pointer_over_ui()) return true;
  if (input.touch_count() == 0) return false;
  const engine::Touch& first = input.touches()[0];
  // A finger is asked for by its own id, and only in its began phase, the moment at which a press
  // starts.
  return first.phase == engine::TouchPhase::kBegan && input.IsPointerOverUi(first.id);
}

bool PlayerInputManager::HitsAny(const engine::Ray& ray,
                                 const std::vector<engine::LayerMask>& masks) const {
  for (const engine::LayerMask mask : masks)
    if (host().physics().Raycast(ray, _max_raycast_distance, mask)) return true;
  return false;
}

std::optional<engine::Ray> PlayerInputManager::RayThrough(glm::vec2 screen_point) const {
  if (_main_camera == nullptr) {
    // Logged once per component; `FloorPoint` comes through here on every dragged frame and would
    // otherwise flood the log.
    if (!warned_no_camera_) engine::LogWarningf("{0} has no camera: taps reach no object", name());
    warned_no_camera_ = true;
    return std::nullopt;
  }
  return engine::ScreenPointToRay(*_main_camera, screen_point, host().input().screen_size());
}

glm::vec3 PlayerInputManager::WorldPoint(glm::vec2 screen_point, float depth) const {
  // Without a camera the screen point itself is used, so the drag threshold is then compared with
  // pixels instead of world units.
  if (_main_camera == nullptr) return glm::vec3(screen_point, depth);
  return engine::ScreenToWorldPoint(*_main_camera, screen_point, depth,
                                    host().input().screen_size());
}

glm::vec3 PlayerInputManager::FloorPoint(glm::vec2 screen_point) const {
  const std::optional<engine::Ray> ray = RayThrough(screen_point);
  if (ray) {
    if (auto hit = host().physics().Raycast(*ray, _max_raycast_distance, _ground_layer))
      return hit->point;
  }
  // Also the answer when there is no camera. If both ends of a drag miss the floor, the two
  // fallbacks cancel out and the drag offset is zero.
  return {0.0f, 0.0f, -1.0f};
}

glm::vec2 PlayerInputManager::PointerScreenPosition() const {
  const engine::Input& input = host().input();
  // A mouse has no touches: then the pointer is the finger.
  return input.touch_count() > 0 ? input.touches()[0].position : input.pointer_position();
}

double PlayerInputManager::SecondsSinceDown() const {
  // A floating-point duration keeps the fraction, so 0.4 seconds is not cut down to 0 before the
  // threshold comparison.
  return std::chrono::duration<double>(host().clock().UtcNow() - _down_time).count();
}
