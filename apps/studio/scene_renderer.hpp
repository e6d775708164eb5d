#pragma once

#include <array>
#include <glm/glm.hpp>
#include <string>

#include "engine/host.hpp"
#include "gl.hpp"

namespace studio {

// Draws the scene graph's shapes through the first live camera, lit by the first live Lighting:
// simple diffuse shading, the dimmable base light plus the spotlight. Needs a current OpenGL 3.3
// core context for its whole life.
class SceneRenderer {
 public:
  SceneRenderer();  // throws std::runtime_error when the shaders do not build
  ~SceneRenderer();
  SceneRenderer(const SceneRenderer&) = delete;
  SceneRenderer& operator=(const SceneRenderer&) = delete;

  void Draw(engine::Host& host, glm::ivec2 framebuffer_size);

 private:
  struct Mesh {
    GLuint vertex_array = 0;
    GLuint vertex_buffer = 0;
    GLuint index_buffer = 0;
    GLsizei index_count = 0;
  };

  GLint Uniform(const char* name) const;

  GLuint program_ = 0;
  std::array<Mesh, 4> meshes_{};  // by engine::ShapeKind
};

}  // namespace studio
