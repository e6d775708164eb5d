#pragma once

// Screen points and the 3D world seen through a camera: the rays that taps cast and the world
// points under the pointer. Screen points are pixels, y down from the top-left corner, on a
// screen of `screen_size` pixels; the camera draws the whole screen (see Camera in render.hpp).

#include <glm/glm.hpp>

#include "engine/physics.hpp"
#include "engine/render.hpp"

namespace engine {

// The ray from the camera's position through the screen point, its direction of length 1.
Ray ScreenPointToRay(const Camera& camera, glm::vec2 screen_point, glm::vec2 screen_size);

// The world point under the screen point, `depth` world units in front of the camera (measured
// along its forward axis, so the points of one depth lie on a plane facing the camera).
glm::vec3 ScreenToWorldPoint(const Camera& camera, glm::vec2 screen_point, float depth,
                             glm::vec2 screen_size);

// Where a world point is drawn on the screen; z is its depth in front of the camera (negative
// behind it, where x and y mean nothing).
glm::vec3 WorldToScreenPoint(const Camera& camera, glm::vec3 world_point, glm::vec2 screen_size);

}  // namespace engine
