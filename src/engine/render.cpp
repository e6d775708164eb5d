/*
 * Turns a camera's fields and its object's transform into direction vectors and view and
 * projection matrices.
 */
#include "engine/render.hpp"

#include <glm/gtc/matrix_transform.hpp>

namespace engine {

glm::quat Camera::Orientation() const {
  if (use_object_rotation) return object().rotation();
  const glm::quat turn = glm::angleAxis(glm::radians(yaw), glm::vec3(0, 1, 0));
  const glm::quat tilt = glm::angleAxis(glm::radians(pitch), glm::vec3(1, 0, 0));
  // The right factor acts first: the tilt is about the unturned x axis, then yaw swings the result
  // about world y. Swapped, a yawed camera would roll.
  return turn * tilt;
}

glm::vec3 Camera::Forward() const {
  return Orientation() * glm::vec3(0, 0, 1);
}
glm::vec3 Camera::Up() const {
  return Orientation() * glm::vec3(0, 1, 0);
}
glm::vec3 Camera::Right() const {
  return Orientation() * glm::vec3(1, 0, 0);
}

glm::mat4 Camera::ViewMatrix() const {
  const glm::vec3 eye = object().position();
  // lookAt is right-handed, which would put +x on the left; mirroring x restores it.
  const glm::mat4 mirror = glm::scale(glm::mat4(1.0f), glm::vec3(-1, 1, 1));
  return mirror * glm::lookAt(eye, eye + Forward(), Up());
}

glm::mat4 Camera::ProjectionMatrix(float aspect) const {
  // Zero, negative and NaN aspects fail this test and become 1, since the projection divides by
  // the aspect.
  const float safe_aspect = aspect > 0 ? aspect : 1.0f;
  return glm::perspective(glm::radians(field_of_view), safe_aspect, near_clip, far_clip);
}

}  // namespace engine
