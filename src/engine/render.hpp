#pragma once

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/fields.hpp"
#include "engine/object.hpp"

// Data-only components that describe what the front end draws of the 3D scene. The game writes
// them; the front end reads them every frame. Nothing here touches a graphics API.
//
// World axes: y is up, the floor is the x-z plane, and a camera with no rotation looks along +z
// with +x to its right (a left-handed frame, the one level designers work in).
namespace engine {

using Rgba = glm::vec4;  // linear RGBA, 0..1

enum class ShapeKind { kPlane, kBox, kSphere, kCapsule };

}  // namespace engine

template <>
struct engine::EnumNames<engine::ShapeKind> {
  static constexpr std::pair<engine::ShapeKind, std::string_view> kNames[] = {
      {engine::ShapeKind::kPlane, "Plane"},
      {engine::ShapeKind::kBox, "Box"},
      {engine::ShapeKind::kSphere, "Sphere"},
      {engine::ShapeKind::kCapsule, "Capsule"}};
};

namespace engine {

// A primitive drawn at its object's transform. Unscaled sizes: a plane is 1×1 on the x-z plane
// facing up; a box is a 1×1×1 cube; a sphere is 1 across; a capsule is 1 across and 2 tall
// along y. All are centred on the object's position.
class Shape : public Component {
 public:
  ShapeKind kind = ShapeKind::kBox;
  Rgba color{1.0f, 1.0f, 1.0f, 1.0f};

  template <class Table>
  static void Describe(Table& t) {
    t.Field("kind", &Shape::kind);
    t.Field("color", &Shape::color);
  }
};

// A perspective camera at its object's world position.
//
// Orientation: by default from the pitch and yaw fields (degrees): yaw turns about the world
// y axis (0 looks along +z, 90 along +x), then pitch tilts about the camera's right axis
// (positive looks down). With use_object_rotation the object's world rotation is used instead,
// the camera looking along the rotated +z.
class Camera : public Component {
 public:
  float field_of_view = 60.0f;  // vertical, degrees
  float near_clip = 0.3f;
  float far_clip = 1000.0f;
  float pitch = 0.0f;
  float yaw = 0.0f;
  bool use_object_rotation = false;
  // Half the height of the view, in world units, for code that treats the view as flat (the
  // camera's pan limits); the drawing stays perspective.
  float orthographic_size = 5.0f;
  Rgba background{0.2f, 0.2f, 0.22f, 1.0f};

  template <class Table>
  static void Describe(Table& t) {
    t.Field("field_of_view", &Camera::field_of_view);
    t.Field("near_clip", &Camera::near_clip);
    t.Field("far_clip", &Camera::far_clip);
    t.Field("pitch", &Camera::pitch);
    t.Field("yaw", &Camera::yaw);
    t.Field("use_object_rotation", &Camera::use_object_rotation);
    t.Field("background", &Camera::background);
  }

  glm::quat Orientation() const;
  glm::vec3 Forward() const;
  glm::vec3 Up() const;
  glm::vec3 Right() const;
  // Right-handed clip space for OpenGL: the view mirrors x so that +x shows on the right.
  glm::mat4 ViewMatrix() const;
  glm::mat4 ProjectionMatrix(float aspect) const;
};

// A cone of light; position and direction are in world space.
struct Spotlight {
  bool enabled = false;
  glm::vec3 position{0.0f, 5.0f, 0.0f};
  glm::vec3 direction{0.0f, -1.0f, 0.0f};
  float angle = 45.0f;  // full cone angle, degrees
  float range = 20.0f;  // the light fades to nothing at this distance
  glm::vec3 color{1.0f, 1.0f, 1.0f};
  float intensity = 1.0f;

  template <class Table>
  static void Describe(Table& t) {
    t.Field("enabled", &Spotlight::enabled);
    t.Field("position", &Spotlight::position);
    t.Field("direction", &Spotlight::direction);
    t.Field("angle", &Spotlight::angle);
    t.Field("range", &Spotlight::range);
    t.Field("color", &Spotlight::color);
    t.Field("intensity", &Spotlight::intensity);
  }
};

// The scene's light. The base light (a soft sky from above in ambient_color plus a key light
// in key_color from key_direction) is scaled by intensity, which sets the room's brightness, and
// by level, which the player dims (0 dark, 1 full); the spotlight adds on top of it.
class Lighting : public Component {
 public:
  float level = 1.0f;
  float intensity = 1.0f;
  glm::vec3 ambient_color{1.0f, 1.0f, 1.0f};
  glm::vec3 key_color{1.0f, 1.0f, 1.0f};
  glm::vec3 key_direction{-0.4f, -1.0f, 0.3f};  // the way the key light travels
  Spotlight spotlight;

  template <class Table>
  static void Describe(Table& t) {
    t.Field("level", &Lighting::level);
    t.Field("intensity", &Lighting::intensity);
    t.Field("ambient_color", &Lighting::ambient_color);
    t.Field("key_color", &Lighting::key_color);
    t.Field("key_direction", &Lighting::key_direction);
    t.Field("spotlight", &Lighting::spotlight);
  }

  float ClampedLevel() const { return glm::clamp(level, 0.0f, 1.0f); }
};

}  // namespace engine
