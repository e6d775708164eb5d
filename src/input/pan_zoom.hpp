#pragma once

#include <glm/glm.hpp>

#include <utility>
#include <vector>

#include "engine/box.hpp"
#include "engine/object.hpp"
#include "engine/render.hpp"

// The office camera's pan and zoom. The camera hangs from a pivot (the camera axis) that a drag
// moves across the office; a zoom raises or lowers the camera on the pivot and tilts it with its
// height, from `_min_x_rotation` at the lowest height to `_max_x_rotation` at
// `_zoom_out_rotation_max` and above. Pan and zoom stay inside the clamp limits.
//
// The operations that take a boxed object are the responses of data channels: the zoom step (a
// float), the drag (a glm::vec3), the bounds' targets (a std::vector<engine::SceneObject*>).
//
// Start, in order: the pivot's position becomes the pan origin; the camera zooms to the default
// height (`_default_position.y`); the pivot pans to the default position's x and z.
//
// The floor plan is x-z: the bounds' second axis ("y") and the `_camera_min_y`/`_camera_max_y`
// limits are world z.
class PanZoom : public engine::Component {
 public:
  // A rectangle of the floor plan: x across, y along world z; its height may be negative.
  struct Bounds {
    float x = 0, y = 0, width = 0, height = 0;
    glm::vec2 center() const { return {x + width * 0.5f, y + height * 0.5f}; }
    template <class Table>
    static void Describe(Table& t) {
      t.Field("x", &Bounds::x);
      t.Field("y", &Bounds::y);
      t.Field("width", &Bounds::width);
      t.Field("height", &Bounds::height);
    }
  };

  template <class Table>
  static void Describe(Table& t) {
    t.Field("zoomOutMin", &PanZoom::zoomOutMin);
    t.Field("zoomOutMax", &PanZoom::zoomOutMax);
    t.Field("_zoom_out_rotation_max", &PanZoom::_zoom_out_rotation_max);
    t.Field("_min_x_rotation", &PanZoom::_min_x_rotation);
    t.Field("_max_x_rotation", &PanZoom::_max_x_rotation);
    t.Field("_default_rotation", &PanZoom::_default_rotation);
    t.Field("_default_position", &PanZoom::_default_position);
    t.Field("_padding", &PanZoom::_padding);
    t.Field("_bounds", &PanZoom::_bounds);
    t.Field("_camera_min_x", &PanZoom::_camera_min_x);
    t.Field("_camera_max_x", &PanZoom::_camera_max_x);
    t.Field("_camera_min_y", &PanZoom::_camera_min_y);
    t.Field("_camera_max_y", &PanZoom::_camera_max_y);
    t.Field("_camera_axis_transform", &PanZoom::_camera_axis_transform);
  }

  engine::Camera* _camera = nullptr;  // on the same object, found when created
  engine::SceneObject* _camera_axis_transform = nullptr;
  glm::vec3 _camera_position_start{0.0f};
  float zoomOutMin = 1.0f;  // lowest camera height
  float zoomOutMax = 8.0f;  // highest camera height
  float _zoom_out_rotation_max = 20.0f;
  float _min_x_rotation = 43.0f;  // degrees
  float _max_x_rotation = 87.0f;
  glm::vec3 _default_rotation{0.0f};  // degrees; y and z are kept while tilting
  glm::vec3 _default_position{0.0f};
  float _padding = 0.0f;
  Bounds _bounds;
  float _camera_min_x = 0.0f;
  float _camera_max_x = 0.0f;
  float _camera_min_y = 0.0f;
  float _camera_max_y = 0.0f;

  // The pivot's position becomes the pan origin (the scene calls it when a press begins).
  void SaveCameraPosition();
  // Raises the camera by -increment (a positive step comes closer), within the heights, and
  // tilts it for its new height.
  void Zoom(float increment);
  void Zoom(const engine::Box& my_object);  // a float; 0 does nothing
  // Puts the pivot at the pan origin plus direction's x and z, within the limits.
  void UpdateCameraAxisPosition(const glm::vec3& direction);
  void UpdateCameraAxisPosition(const engine::Box& my_object);
  // Moves the camera itself on its pivot by a glm::vec2 (x, z), within the limits, to height 0.
  void UpdateCameraPosition(const engine::Box& my_object);
  // Makes the bounds the rectangle around the targets (each shape's extent, or the position of
  // a target without one) plus the padding.
  void SetPanBounds(const engine::Box& my_object);
  void SetZoomMinimum(const engine::Box& my_object);  // a float
  void SetZoomMaximum(const engine::Box& my_object);  // a float; the limits follow the bounds
  // Sets the limits: x from the first list's elements 0 and 1, z from the second's.
  void UpdateBounds(const std::pair<std::vector<float>, std::vector<float>>& limits);
  // The limits that keep the view (the camera's orthographic size across the screen's aspect)
  // inside the bounds; where the bounds are narrower than the view, the two limits swap.
  void UpdateClampLimits();

  void Awake() override;
  void Start() override;
};
