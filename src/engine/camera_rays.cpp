#include "engine/camera_rays.hpp"

#include <cmath>

namespace engine {
namespace {

// The half extents of the view at depth 1: tan of half the field of view, up and across.
glm::vec2 HalfView(const Camera& camera, glm::vec2 screen_size) {
  const float aspect = screen_size.y > 0 ? screen_size.x / screen_size.y : 1.0f;
  const float up = std::tan(glm::radians(camera.field_of_view) * 0.5f);
  return {up * (aspect > 0 ? aspect : 1.0f), up};
}

glm::vec2 SafeSize(glm::vec2 screen_size) {
  return glm::max(screen_size, glm::vec2(1.0f));
}

// The way through the screen point that goes one world unit along the camera's forward axis.
glm::vec3 ThroughPoint(const Camera& camera, glm::vec2 screen_point, glm::vec2 screen_size) {
  const glm::vec2 size = SafeSize(screen_size);
  // -1 at the left and bottom edges, +1 at the right and top ones.
  const glm::vec2 ndc{screen_point.x / size.x * 2.0f - 1.0f, 1.0f - screen_point.y / size.y * 2.0f};
  const glm::vec2 half = HalfView(camera, size);
  return camera.Forward() + camera.Right() * (ndc.x * half.x) + camera.Up() * (ndc.y * half.y);
}

}  // namespace

Ray ScreenPointToRay(const Camera& camera, glm::vec2 screen_point, glm::vec2 screen_size) {
  return Ray{camera.object().position(),
             glm::normalize(ThroughPoint(camera, screen_point, screen_size))};
}

glm::vec3 ScreenToWorldPoint(const Camera& camera, glm::vec2 screen_point, float depth,
                             glm::vec2 screen_size) {
  return camera.object().position() + ThroughPoint(camera, screen_point, screen_size) * depth;
}

glm::vec3 WorldToScreenPoint(const Camera& camera, glm::vec3 world_point, glm::vec2 screen_size) {
  const glm::vec2 size = SafeSize(screen_size);
  const glm::vec3 offset = world_point - camera.object().position();
  const float depth = glm::dot(offset, camera.Forward());
  if (std::abs(depth) < 1e-6f) return {size * 0.5f, depth};
  const glm::vec2 half = HalfView(camera, size);
  const glm::vec2 ndc{glm::dot(offset, camera.Right()) / depth / half.x,
                      glm::dot(offset, camera.Up()) / depth / half.y};
  return {(ndc.x + 1.0f) * 0.5f * size.x, (1.0f - ndc.y) * 0.5f * size.y, depth};
}

}  // namespace engine
