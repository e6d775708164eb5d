/*
 * Moves two objects: a drag shifts the pivot in x and z, while a zoom changes the camera's height
 * on that pivot and derives its pitch from it. Both read the same four limits, which
 * UpdateClampLimits computes from the bounds, the screen and the camera's orthographic size, or
 * which UpdateBounds sets directly. SetPanBounds changes the bounds alone; the limits follow when
 * UpdateClampLimits next runs, as it does in SetZoomMaximum. A drag is measured from the origin
 * stored by SaveCameraPosition, so that must be called before each new drag.
 */
#include "input/pan_zoom.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/host.hpp"
#include "engine/log.hpp"

namespace {

constexpr float kDegreesToRadians = 0.017453292f;

// value below low becomes low, else above high becomes high: defined even when low > high.
float Clamp(float value, float low, float high) {
  if (value < low) return low;
  if (value > high) return high;
  return value;
}

// The same with the order of a pan: raised to the minimum first, then lowered to the maximum.
float RaiseThenLower(float value, float minimum, float maximum) {
  // Differs from Clamp when the limits are crossed: for 0 with minimum 5 and maximum 3, Clamp
  // gives 5 and this gives 3.
  return std::min(std::max(value, minimum), maximum);
}

glm::quat EulerDegrees(float x, float y, float z) {
  // Roll about z first, then pitch about x, then yaw about y.
  return glm::angleAxis(y * kDegreesToRadians, glm::vec3(0, 1, 0)) *
         glm::angleAxis(x * kDegreesToRadians, glm::vec3(1, 0, 0)) *
         glm::angleAxis(z * kDegreesToRadians, glm::vec3(0, 0, 1));
}

// The floor-plan extent (x and z) of an object's drawn shape, from its unit shape's box.
void ExtendByShape(const engine::SceneObject& object, const engine::Shape& shape, glm::vec2& low,
                   glm::vec2& high) {
  // Half sizes of the unit shape: 0.5 each way, except a flat plane and a capsule two units tall.
  glm::vec3 half{0.5f};
  if (shape.kind == engine::ShapeKind::kPlane) half.y = 0.0f;
  if (shape.kind == engine::ShapeKind::kCapsule) half.y = 1.0f;
  const glm::mat4 world = object.WorldMatrix();
  // The three low bits of corner pick the signs: 5 is +x, -y, +z. All eight corners are needed
  // because a tilted shape's height also widens its floor extent.
  for (int corner = 0; corner < 8; ++corner) {
    const glm::vec3 local{corner & 1 ? half.x : -half.x, corner & 2 ? half.y : -half.y,
                          corner & 4 ? half.z : -half.z};
    const glm::vec3 p = glm::vec3(world * glm::vec4(local, 1.0f));
    low = glm::min(low, glm::vec2(p.x, p.z));
    high = glm::max(high, glm::vec2(p.x, p.z));
  }
}

}  // namespace

void PanZoom::Awake() {
  _camera = object().GetComponent<engine::Camera>();
  if (_camera == nullptr) engine::LogWarningf("{0} has no camera on its object", name());
}

void PanZoom::Start() {
  if (_camera == nullptr || _camera_axis_transform == nullptr) {
    engine::LogWarningf("{0} needs its camera and camera axis: pan and zoom are off", name());
    return;
  }
  SaveCameraPosition();
  // The increment is subtracted from the height, so this lands on the default: at height 6 with
  // default 4 it is 2, and 6 - 2 = 4, subject to the zoom limits.
  Zoom(_camera->object().local_position().y - _default_position.y);
  // Relies on the origin saved above: origin plus (default - origin) is the default position.
  UpdateCameraAxisPosition(_default_position - _camera_axis_transform->position());
}

void PanZoom::SaveCameraPosition() {
  if (_camera_axis_transform != nullptr)
    _camera_position_start = _camera_axis_transform->position();
}

void PanZoom::Zoom(float increment) {
  if (_camera == nullptr) return;
  engine::SceneObject& camera = _camera->object();
  glm::vec3 position = camera.local_position();
  const float height = Clamp(position.y - increment, zoomOutMin, zoomOutMax);
  position = {Clamp(position.x, _camera_min_x, _camera_max_x), height,
              Clamp(position.z, _camera_min_y, _camera_max_y)};
  camera.set_local_position(position);

  const float span = _zoom_out_rotation_max - zoomOutMin;
  // With the default fields, height 8 gives t = 7/19, about 0.37, and a pitch of about 59 degrees.
  // A span of zero or less would break the division, so the tilt then switches in one step at
  // _zoom_out_rotation_max.
  const float t = span > 0.0f ? std::clamp((height - zoomOutMin) / span, 0.0f, 1.0f)
                              : (height >= _zoom_out_rotation_max ? 1.0f : 0.0f);
  const float pitch = _min_x_rotation + (_max_x_rotation - _min_x_rotation) * t;
  camera.set_local_rotation(EulerDegrees(pitch, _default_rotation.y, _default_rotation.z));
  // A camera that draws from its own angles follows as well.
  _camera->pitch = pitch;
  _camera->yaw = _default_rotation.y;
}

void PanZoom::Zoom(const engine::Box& my_object) {
  const float* step = my_object.As<float>();
  if (step != nullptr && *step != 0.0f) Zoom(*step);
}

void PanZoom::UpdateCameraAxisPosition(const glm::vec3& direction) {
  if (_camera_axis_transform == nullptr) return;
  // The direction is the whole drag since the origin was saved, not a step: from origin 2, calls
  // with 3 and then 4 give 5 and then 6, not 9.
  _camera_axis_transform->set_position(
      {RaiseThenLower(_camera_position_start.x + direction.x, _camera_min_x, _camera_max_x),
       _camera_position_start.y,
       RaiseThenLower(_camera_position_start.z + direction.z, _camera_min_y, _camera_max_y)});
}

void PanZoom::UpdateCameraAxisPosition(const engine::Box& my_object) {
  if (const auto* direction = my_object.As<glm::vec3>()) UpdateCameraAxisPosition(*direction);
}

// Here the vector is a step added to the current position, so repeated calls add up.
void PanZoom::UpdateCameraPosition(const engine::Box& my_object) {
  const auto* step = my_object.As<glm::vec2>();
  if (step == nullptr || _camera == nullptr) return;
  engine::SceneObject& camera = _camera->object();
  const glm::vec3 position = camera.local_position();
  camera.set_local_position({Clamp(position.x + step->x, _camera_min_x, _camera_max_x), 0.0f,
                             Clamp(position.z + step->y, _camera_min_y, _camera_max_y)});
}

void PanZoom::SetPanBounds(const engine::Box& my_object) {
  const auto* targets = my_object.As<std::vector<engine::SceneObject*>>();
  if (targets == nullptr) return;
  // Starts as an inside-out box, so the first point sets both corners; if no target counts, low
  // stays above high, which the test after the loop detects.
  glm::vec2 low{std::numeric_limits<float>::max()};
  glm::vec2 high{std::numeric_limits<float>::lowest()};
  for (const engine::SceneObject* target : *targets) {
    if (target == nullptr) continue;
    if (const auto* shape = target->GetComponent<engine::Shape>()) {
      ExtendByShape(*target, *shape, low, high);
    } else {
      const glm::vec3 p = target->position();
      low = glm::min(low, glm::vec2(p.x, p.z));
      high = glm::max(high, glm::vec2(p.x, p.z));
    }
  }
  if (low.x > high.x) {
    engine::LogWarningf("{0} SetPanBounds: no targets, the bounds stay", name());
    return;
  }
  // The rectangle starts at the highest z and its height is negative: z from -4 to 6 with padding
  // 1 gives y 7 and height -12, whose centre is still 1.
  _bounds = {low.x - _padding, high.y + _padding, (high.x + _padding) - (low.x - _padding),
             (low.y - _padding) - (high.y + _padding)};
}

void PanZoom::SetZoomMinimum(const engine::Box& my_object) {
  if (const float* minimum = my_object.As<float>()) zoomOutMin = *minimum;
}

void PanZoom::SetZoomMaximum(const engine::Box& my_object) {
  const float* maximum = my_object.As<float>();
  if (maximum == nullptr) return;
  zoomOutMax = *maximum;
  // The limits do not depend on zoomOutMax; this call brings them up to date with the bounds and
  // the screen. The camera's height meets the new maximum at the next Zoom.
  UpdateClampLimits();
}

// Overwrites the limits but not _bounds, so the next UpdateClampLimits replaces these values.
void PanZoom::UpdateBounds(const std::pair<std::vector<float>, std::vector<float>>& limits) {
  const auto& [x, z] = limits;
  if (x.size() < 2 || z.size() < 2) {
    engine::LogWarningf("{0} UpdateBounds needs two values on each axis", name());
    return;
  }
  _camera_min_x = x[0];
  _camera_max_x = x[1];
  _camera_min_y = z[0];
  _camera_max_y = z[1];
}

void PanZoom::UpdateClampLimits() {
  // Without a camera the view counts as a point, and the limits become the edges of the bounds.
  const float size = _camera != nullptr ? _camera->orthographic_size : 0.0f;
  const glm::vec2 screen = host().input().screen_size();
  const float aspect = screen.y > 0.0f ? screen.x / screen.y : 1.0f;
  const glm::vec2 center = _bounds.center();
  const float half_width = _bounds.width * 0.5f;
  // abs because SetPanBounds stores a negative height.
  const float half_height = std::abs(_bounds.height * 0.5f);
  // With size 5 and aspect 2 the view reaches 10 each side: bounds 30 wide around 0 give -5 to 5,
  // while bounds 12 wide give 4 and -4, which the swap below puts in order.
  _camera_min_x = size * aspect - half_width + center.x;
  _camera_max_x = half_width - size * aspect + center.x;
  _camera_min_y = center.y + (size - half_height);
  _camera_max_y = center.y + (half_height - size);
  if (_camera_min_x > _camera_max_x) std::swap(_camera_min_x, _camera_max_x);
  if (_camera_min_y > _camera_max_y) std::swap(_camera_min_y, _camera_max_y);
}
