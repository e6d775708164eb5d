#pragma once

#include <array>
#include <functional>
#include <glm/glm.hpp>
#include <string>
#include <vector>

#include "engine/character_look.hpp"
#include "engine/host.hpp"
#include "engine/render.hpp"
#include "gl.hpp"

namespace studio {

// Draws the scene graph's shapes and characters (CharacterLook: a posed figure) through the first
// live camera, lit by the first live Lighting: simple diffuse shading, the dimmable base light
// plus the spotlight; then the particles of the live particle systems as unlit, alpha-blended
// quads facing the camera. Needs a current OpenGL 3.3 core context for its whole life.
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

  struct ParticleVertex {
    glm::vec3 position;
    glm::vec4 color;
  };

  using DrawPart =
      std::function<void(engine::ShapeKind, const glm::mat4& model, const engine::Rgba& color)>;

  GLint Uniform(const char* name) const;
  // A character as a small figure of boxes and a sphere, posed by its Animator.
  static void DrawFigure(const engine::CharacterLook& look, const DrawPart& draw);
  void DrawParticles(const engine::Host& host, const engine::Camera& camera,
                     const glm::mat4& view_projection);

  GLuint program_ = 0;
  std::array<Mesh, 4> meshes_{};  // by engine::ShapeKind
  GLuint particle_program_ = 0;
  GLuint particle_vertex_array_ = 0;
  GLuint particle_buffer_ = 0;
  std::vector<ParticleVertex> particle_vertices_;  // refilled every frame, kept for its room
};

}  // namespace studio
