/*
 * Draws one frame of the live scene with OpenGL: shapes first, then posed figures built from the
 * same meshes, then particles. The constructor links two programs and uploads four unit-sized
 * meshes once. Draw sets the uniforms shared by the whole frame, after which each solid part needs
 * only a shape kind, a model matrix and a colour, passed through one callback. DrawFigure turns an
 * animator's pose into chained joint matrices and makes no GL calls of its own, while
 * DrawParticles rebuilds a world-space vertex list per frame. Particles come last because they are
 * tested against the depth the solid parts left behind.
 */
#include "scene_renderer.hpp"

#include <algorithm>
#include <cmath>
#include <glm/gtc/constants.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <stdexcept>
#include <vector>

#include "engine/animator.hpp"
#include "engine/character_look.hpp"
#include "engine/particles.hpp"
#include "engine/render.hpp"

namespace studio {
namespace {

// The world position is passed on because the spotlight is worked out per pixel from distance and
// direction. Normals have their own matrix: limbs are unevenly scaled boxes, and u_model would
// tilt their normals.
constexpr const char* kVertexShader = R"(#version 330 core
layout(location = 0) in vec3 a_position;
layout(location = 1) in vec3 a_normal;
uniform mat4 u_model;
uniform mat3 u_normal_matrix;
uniform mat4 u_view_projection;
out vec3 v_world;
out vec3 v_normal;
void main() {
  vec4 world = u_model * vec4(a_position, 1.0);
  v_world = world.xyz;
  v_normal = u_normal_matrix * a_normal;
  gl_Position = u_view_projection * world;
}
)";

// An upward normal gets 0.60 of the ambient colour and a downward one 0.30, plus up to 0.50 of the
// key colour; u_level and u_intensity scale that sum. The spotlight is added afterwards, so
// dimming the base light leaves it at full strength. Its fade is linear, 0.5 at half the range.
// u_spot_direction must arrive normalized, while the key direction is normalized here.
constexpr const char* kFragmentShader = R"(#version 330 core
in vec3 v_world;
in vec3 v_normal;
uniform vec4 u_color;
uniform float u_level;
uniform float u_intensity;
uniform vec3 u_ambient_color;
uniform vec3 u_key_color;
uniform vec3 u_key_direction;
uniform bool u_spot_enabled;
uniform vec3 u_spot_position;
uniform vec3 u_spot_direction;
uniform vec3 u_spot_color;
uniform float u_spot_cos_outer;
uniform float u_spot_cos_inner;
uniform float u_spot_range;
uniform float u_spot_intensity;
out vec4 frag_color;
void main() {
  vec3 n = normalize(v_normal);
  float sky = 0.5 + 0.5 * n.y;
  float key = max(dot(n, -normalize(u_key_direction)), 0.0);
  vec3 light = u_level * u_intensity *
               (u_ambient_color * (0.30 + 0.30 * sky) + u_key_color * (0.50 * key));
  if (u_spot_enabled) {
    vec3 to_light = u_spot_position - v_world;
    float distance = length(to_light);
    vec3 l = to_light / max(distance, 1e-4);
    float cone = smoothstep(u_spot_cos_outer, u_spot_cos_inner, dot(-l, u_spot_direction));
    float fade = clamp(1.0 - distance / u_spot_range, 0.0, 1.0);
    light += u_spot_color * u_spot_intensity * cone * fade * max(dot(n, l), 0.0);
  }
  frag_color = vec4(clamp(u_color.rgb * light, 0.0, 1.0), u_color.a);
}
)";

// Particle vertices are already in world space, so there is no model matrix here.
constexpr const char* kParticleVertexShader = R"(#version 330 core
layout(location = 0) in vec3 a_position;
layout(location = 1) in vec4 a_color;
uniform mat4 u_view_projection;
out vec4 v_color;
void main() {
  v_color = a_color;
  gl_Position = u_view_projection * vec4(a_position, 1.0);
}
)";

constexpr const char* kParticleFragmentShader = R"(#version 330 core
in vec4 v_color;
out vec4 frag_color;
void main() { frag_color = v_color; }
)";

// Uploaded byte for byte as an interleaved buffer. The constructor describes the fields to GL as
// locations 0 and 1, so a change of type here needs the same change there and in the vertex
// shader.
struct Vertex {
  glm::vec3 position;
  glm::vec3 normal;
};

struct MeshData {
  std::vector<Vertex> vertices;
  std::vector<GLuint> indices;

  // Splits a quad along its a-c diagonal: 0, 1, 2, 3 becomes 0, 1, 2 and 0, 2, 3. The corners must
  // go round the edge in order, or the two triangles overlap; the direction is free because Draw
  // does not cull faces.
  void Quad(GLuint a, GLuint b, GLuint c, GLuint d) {
    indices.insert(indices.end(), {a, b, c, a, c, d});
  }
};

// A unit square at y = 0 with its normals up, so it is lit as an upward surface from either side.
MeshData PlaneMesh() {
  MeshData mesh;
  for (glm::vec2 corner : {glm::vec2(-0.5f, -0.5f), glm::vec2(0.5f, -0.5f), glm::vec2(0.5f, 0.5f),
                           glm::vec2(-0.5f, 0.5f)})
    mesh.vertices.push_back({{corner.x, 0, corner.y}, {0, 1, 0}});
  mesh.Quad(0, 1, 2, 3);
  return mesh;
}

// A unit cube around the origin with 24 vertices instead of 8: each face needs its own copies of
// the corners to carry a flat normal.
MeshData BoxMesh() {
  MeshData mesh;
  for (int axis = 0; axis < 3; ++axis) {
    for (float sign : {-1.0f, 1.0f}) {
      glm::vec3 normal(0.0f);
      normal[axis] = sign;
      glm::vec3 u(0.0f), v(0.0f);
      // The two axes that span the face, found by wrapping round: for axis 1 (y), u lies along z
      // and v along x.
      u[(axis + 1) % 3] = 0.5f;
      v[(axis + 2) % 3] = 0.5f;
      const glm::vec3 center = normal * 0.5f;
      // Taken before the four corners are added, so it is the index of this face's first vertex:
      // 0, 4, 8 and so on.
      const auto base = static_cast<GLuint>(mesh.vertices.size());
      for (glm::vec2 c : {glm::vec2(-1, -1), glm::vec2(1, -1), glm::vec2(1, 1), glm::vec2(-1, 1)})
        mesh.vertices.push_back({center + u * c.x + v * c.y, normal});
      mesh.Quad(base, base + 1, base + 2, base + 3);
    }
  }
  return mesh;
}

// A sphere of radius 0.5; with stretch > 0 its halves move apart by that much along y and the
// gap between the two equator rings becomes a cylinder: a capsule.
MeshData RoundMesh(float stretch) {
  constexpr int kSegments = 32;
  constexpr int kRings = 16;  // per half
  MeshData mesh;
  // Rows run from the top pole to the bottom one. The first half goes from latitude 90 to 0
  // degrees and the second from 0 to -90, so the equator is stored twice, once with each half's
  // offset.
  for (int half = 0; half < 2; ++half) {
    const float offset = (half == 0 ? 0.5f : -0.5f) * stretch;
    for (int ring = 0; ring <= kRings; ++ring) {
      const float latitude =
          glm::half_pi<float>() * (half == 0 ? 1.0f - float(ring) / kRings : -float(ring) / kRings);
      // The last column repeats the first at 360 degrees, which closes the seam without wrapping
      // indices and makes 33 vertices per row.
      for (int segment = 0; segment <= kSegments; ++segment) {
        const float longitude = glm::two_pi<float>() * float(segment) / kSegments;
        const glm::vec3 normal(std::cos(latitude) * std::cos(longitude), std::sin(latitude),
                               std::cos(latitude) * std::sin(longitude));
        // Only the position takes the offset. The normal stays that of the sphere, so the wall
        // between the equator rings gets level normals.
        mesh.vertices.push_back({normal * 0.5f + glm::vec3(0, offset, 0), normal});
      }
    }
  }
  // 34 rows make 33 bands. The band between rows 16 and 17 joins the two equators: flat for a
  // sphere, the cylinder wall for a capsule.
  const int rows = 2 * (kRings + 1);
  for (int row = 0; row + 1 < rows; ++row) {
    for (int segment = 0; segment < kSegments; ++segment) {
      // `b` is the vertex below `a` in the next row: row 1, segment 2 gives a = 35 and b = 68.
      const auto a = static_cast<GLuint>(row * (kSegments + 1) + segment);
      const auto b = static_cast<GLuint>(a + kSegments + 1);
      mesh.Quad(a, a + 1, b + 1, b);
    }
  }
  return mesh;
}

// The caller owns the returned shader and must delete it. On failure the shader is deleted here
// and the driver's log, cut to the buffer's size, goes into the exception.
GLuint Compile(GLenum type, const char* source) {
  const GLuint shader = glCreateShader(type);
  glShaderSource(shader, 1, &source, nullptr);
  glCompileShader(shader);
  GLint ok = 0;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    char log[1024] = {};
    glGetShaderInfoLog(shader, sizeof log, nullptr, log);
    glDeleteShader(shader);
    throw std::runtime_error(std::string("shader does not compile: ") + log);
  }
  return shader;
}

GLuint Link(const char* vertex_source, const char* fragment_source) {
  const GLuint vertex = Compile(GL_VERTEX_SHADER, vertex_source);
  const GLuint fragment = Compile(GL_FRAGMENT_SHADER, fragment_source);
  const GLuint program = glCreateProgram();
  glAttachShader(program, vertex);
  glAttachShader(program, fragment);
  glLinkProgram(program);
  // GL only marks an attached shader for deletion, so both live on until the program itself is
  // deleted and need no further tracking.
  glDeleteShader(vertex);
  glDeleteShader(fragment);
  GLint ok = 0;
  glGetProgramiv(program, GL_LINK_STATUS, &ok);
  if (!ok) {
    char log[1024] = {};
    glGetProgramInfoLog(program, sizeof log, nullptr, log);
    glDeleteProgram(program);
    throw std::runtime_error(std::string("shaders do not link: ") + log);
  }
  return program;
}

template <class T>
void FindLive(const engine::SceneObject& object, std::vector<const T*>& found) {
  // An inactive object hides its whole subtree. The walk adds a parent's components before those
  // of its children, and that order decides which camera and lighting come first in Draw.
  if (!object.active_in_hierarchy()) return;
  for (const T* component : object.GetComponents<T>())
    if (component->is_active_and_enabled()) found.push_back(component);
  for (const auto& child : object.children()) FindLive(*child, found);
}

template <class T>
std::vector<const T*> FindLive(const engine::Host& host) {
  // The pointers are borrowed from the host's objects, so the result is meant for use within the
  // frame and not for keeping.
  std::vector<const T*> found;
  for (const auto& scene : host.scenes())
    for (const auto& root : scene->roots()) FindLive(*root, found);
  return found;
}


// How a figure holds its limbs, in degrees: positive swings a limb forward (towards the
// figure's +z) from hanging straight down; `knee` bends the shin back from the thigh; `drop` lowers
// the hips (sitting on a chair), `nod` tips the head forward.
struct FigurePose {
  float left_arm = 0, right_arm = 0;
  float left_leg = 0, right_leg = 0;
  float knee = 0;
  float drop = 0;  // metres at a height of 1.7
  float nod = 0;
};

// A missing animator gives the default pose, all zeros, which is also the standing one.
FigurePose PoseOf(const engine::Animator* animator) {
  FigurePose pose;
  if (animator == nullptr) return pose;
  const float t = animator->pose_time();
  // 1.6 full cycles per unit of pose time, between -1 and 1; walking and cheering both use it.
  const float swing = std::sin(t * glm::two_pi<float>() * 1.6f);
  // Thighs level and shins bent back by the same 90 degrees, so the shins hang straight down. The
  // hips end at 0.88 - 0.43 = 0.45, just above the shin's length of 0.44, which puts the feet at
  // the floor.
  const auto sit = [&pose] {
    pose.left_leg = pose.right_leg = 90;
    pose.knee = 90;
    pose.drop = 0.43f;
  };
  switch (animator->pose()) {
    case engine::Pose::kStanding:
      break;
    case engine::Pose::kWalking:
      pose.left_leg = 28 * swing;
      pose.right_leg = -28 * swing;
      // Each arm moves against the leg on its own side, as in a natural walk.
      pose.left_arm = -24 * swing;
      pose.right_arm = 24 * swing;
      pose.knee = 12 * std::max(0.0f, -swing);
      break;
    case engine::Pose::kSitting:
      sit();
      pose.left_arm = pose.right_arm = 10;
      break;
    case engine::Pose::kTyping:
      sit();
      // Both arms move between 64 and 76 degrees; the phase shift of 1.7 keeps the hands from
      // tapping together.
      pose.left_arm = 70 + 6 * std::sin(t * 14.0f);
      pose.right_arm = 70 + 6 * std::sin(t * 14.0f + 1.7f);
      break;
    case engine::Pose::kCheering:
      pose.left_arm = pose.right_arm = 160 + 15 * swing;
      break;
    case engine::Pose::kThinking:
      sit();
      pose.left_arm = 10;
      pose.right_arm = 130;
      pose.nod = 10;
      break;
    case engine::Pose::kSlacking:
      sit();
      pose.left_arm = pose.right_arm = -20;
      pose.nod = -15;
      break;
    case engine::Pose::kSleeping:
      sit();
      pose.nod = 40;
      break;
  }
  return pose;
}

// A limb hanging from `joint`, swung forward by `degrees`.
glm::mat4 Swung(const glm::mat4& parent, const glm::vec3& joint, float degrees) {
  // The angle is negated because a positive rotation about x would carry a hanging limb, which
  // points along -y, towards -z instead of +z.
  return glm::rotate(glm::translate(parent, joint), glm::radians(-degrees), glm::vec3(1, 0, 0));
}

// A box `size` across whose top sits at the limb's joint.
glm::mat4 Hanging(const glm::mat4& limb, const glm::vec3& size) {
  // The unit box is centred on its origin, so it moves down by half its height: a 0.44 tall thigh
  // spans 0 to -0.44. The scale is in the returned matrix only, leaving `limb` unscaled for the
  // next joint.
  return glm::scale(glm::translate(limb, glm::vec3(0, -size.y / 2, 0)), size);
}

}  // namespace

SceneRenderer::SceneRenderer() {
  program_ = Link(kVertexShader, kFragmentShader);
  // The order must match engine::ShapeKind, because Draw uses the kind as an index into meshes_,
  // and the count must match the size of meshes_.
  const MeshData data[] = {PlaneMesh(), BoxMesh(), RoundMesh(0.0f), RoundMesh(1.0f)};
  for (std::size_t kind = 0; kind < meshes_.size(); ++kind) {
    Mesh& mesh = meshes_[kind];
    glGenVertexArrays(1, &mesh.vertex_array);
    // Bound before the buffers because the vertex array records the attribute pointers and the
    // index buffer binding; later, binding it alone is enough to draw.
    glBindVertexArray(mesh.vertex_array);
    glGenBuffers(1, &mesh.vertex_buffer);
    glBindBuffer(GL_ARRAY_BUFFER, mesh.vertex_buffer);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(data[kind].vertices.size() * sizeof(Vertex)),
                 data[kind].vertices.data(), GL_STATIC_DRAW);
    glGenBuffers(1, &mesh.index_buffer);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, mesh.index_buffer);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(data[kind].indices.size() * sizeof(GLuint)),
                 data[kind].indices.data(), GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                          reinterpret_cast<void*>(offsetof(Vertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                          reinterpret_cast<void*>(offsetof(Vertex, normal)));
    // The mesh data ends with the constructor, so the count needed by glDrawElements is kept here.
    mesh.index_count = GLsizei(data[kind].indices.size());
  }
  particle_program_ = Link(kParticleVertexShader, kParticleFragmentShader);
  // Only the layout is fixed here. The buffer stays without storage until DrawParticles fills it,
  // and the attribute pointers go on referring to that same buffer.
  glGenVertexArrays(1, &particle_vertex_array_);
  glBindVertexArray(particle_vertex_array_);
  glGenBuffers(1, &particle_buffer_);
  glBindBuffer(GL_ARRAY_BUFFER, particle_buffer_);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(ParticleVertex),
                        reinterpret_cast<void*>(offsetof(ParticleVertex, position)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, sizeof(ParticleVertex),
                        reinterpret_cast<void*>(offsetof(ParticleVertex, color)));
  glBindVertexArray(0);
}

// The deletions act on the current context, so it must be the one the constructor ran in.
SceneRenderer::~SceneRenderer() {
  glDeleteBuffers(1, &particle_buffer_);
  glDeleteVertexArrays(1, &particle_vertex_array_);
  glDeleteProgram(particle_program_);
  for (Mesh& mesh : meshes_) {
    glDeleteBuffers(1, &mesh.index_buffer);
    glDeleteBuffers(1, &mesh.vertex_buffer);
    glDeleteVertexArrays(1, &mesh.vertex_array);
  }
  glDeleteProgram(program_);
}

// Looks only in program_. A name that is misspelt, or unused by the shader, gives -1, which the
// glUniform calls ignore without an error.
GLint SceneRenderer::Uniform(const char* name) const {
  return glGetUniformLocation(program_, name);
}

// Leaves no program in use and depth testing off, but blending stays enabled for whatever is drawn
// next.
void SceneRenderer::Draw(engine::Host& host, glm::ivec2 framebuffer_size) {
  glViewport(0, 0, framebuffer_size.x, framebuffer_size.y);
  const auto cameras = FindLive<engine::Camera>(host);
  const engine::Camera* camera = cameras.empty() ? nullptr : cameras.front();
  // Black without a camera. The background's own alpha is not used; the frame is cleared opaque.
  const glm::vec4 background = camera != nullptr ? camera->background : glm::vec4(0, 0, 0, 1);
  glClearColor(background.r, background.g, background.b, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  // The clear has already happened, so a scene without a camera still gives an empty frame. The
  // size check also keeps the aspect below from dividing by zero.
  if (camera == nullptr || framebuffer_size.x <= 0 || framebuffer_size.y <= 0) return;

  // The camera's mirrored view flips the winding, and shapes are closed: no face culling.
  glEnable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  // Shapes are not sorted by distance: a translucent one blends with what was drawn before it in
  // scene order.
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  // glUniform calls act on the program in use, so this must come before the first of them.
  glUseProgram(program_);

  const float aspect = float(framebuffer_size.x) / float(framebuffer_size.y);
  const glm::mat4 view_projection = camera->ProjectionMatrix(aspect) * camera->ViewMatrix();
  glUniformMatrix4fv(Uniform("u_view_projection"), 1, GL_FALSE, glm::value_ptr(view_projection));

  const auto lightings = FindLive<engine::Lighting>(host);
  // Lighting's default values stand in when the scene has no live one. The object must outlive the
  // reference taken on the next line.
  const engine::Lighting fallback;
  const engine::Lighting& lighting = lightings.empty() ? fallback : *lightings.front();
  const engine::Spotlight& spot = lighting.spotlight;
  glUniform1f(Uniform("u_level"), lighting.ClampedLevel());
  glUniform1f(Uniform("u_intensity"), std::max(lighting.intensity, 0.0f));
  glUniform3fv(Uniform("u_ambient_color"), 1, glm::value_ptr(lighting.ambient_color));
  glUniform3fv(Uniform("u_key_color"), 1, glm::value_ptr(lighting.key_color));
  glUniform3fv(Uniform("u_key_direction"), 1, glm::value_ptr(lighting.key_direction));
  glUniform1i(Uniform("u_spot_enabled"), spot.enabled ? 1 : 0);
  // The shader compares this direction's dot product with the cone's cosines, which holds only for
  // a unit vector.
  const glm::vec3 spot_direction = glm::normalize(spot.direction);
  glUniform3fv(Uniform("u_spot_position"), 1, glm::value_ptr(spot.position));
  glUniform3fv(Uniform("u_spot_direction"), 1, glm::value_ptr(spot_direction));
  const glm::vec3 spot_light = spot.color;
  glUniform3fv(Uniform("u_spot_color"), 1, glm::value_ptr(spot_light));
  // `angle` is the full width of the cone, so 60 gives a half angle of 30 degrees: the outer
  // cosine is about 0.87 and the inner one, at 21 degrees, about 0.93. The clamp keeps the outer
  // below the inner, as smoothstep requires.
  const float half_angle = glm::radians(glm::clamp(spot.angle, 1.0f, 179.0f) * 0.5f);
  glUniform1f(Uniform("u_spot_cos_outer"), std::cos(half_angle));
  glUniform1f(Uniform("u_spot_cos_inner"), std::cos(half_angle * 0.7f));
  // The shader divides by the range, so it must not reach zero.
  glUniform1f(Uniform("u_spot_range"), std::max(spot.range, 0.01f));
  glUniform1f(Uniform("u_spot_intensity"), spot.intensity);

  // Looked up once per frame because the callback runs for every part, ten times for one figure.
  const GLint model_location = Uniform("u_model");
  const GLint normal_location = Uniform("u_normal_matrix");
  const GLint color_location = Uniform("u_color");
  const auto draw = [&](engine::ShapeKind shape_kind, const glm::mat4& model,
                        const engine::Rgba& color) {
    const auto kind = static_cast<std::size_t>(shape_kind);
    // A kind without a mesh is skipped; a negative one becomes a huge index in the cast and is
    // caught as well.
    if (kind >= meshes_.size()) return;
    // The inverse transpose keeps normals at right angles to unevenly scaled surfaces: a scale of
    // (2, 1, 1) gives normals a factor of (0.5, 1, 1).
    const glm::mat3 normal_matrix = glm::transpose(glm::inverse(glm::mat3(model)));
    glUniformMatrix4fv(model_location, 1, GL_FALSE, glm::value_ptr(model));
    glUniformMatrix3fv(normal_location, 1, GL_FALSE, glm::value_ptr(normal_matrix));
    glUniform4fv(color_location, 1, glm::value_ptr(color));
    glBindVertexArray(meshes_[kind].vertex_array);
    glDrawElements(GL_TRIANGLES, meshes_[kind].index_count, GL_UNSIGNED_INT, nullptr);
  };
  for (const engine::Shape* shape : FindLive<engine::Shape>(host))
    draw(shape->kind, shape->object().WorldMatrix(), shape->color);
  // Wrapped once so that each figure shares it. It refers to Draw's locals and relies on program_
  // being in use, so it must not be kept beyond this call.
  const DrawPart draw_part = draw;
  for (const engine::CharacterLook* look : FindLive<engine::CharacterLook>(host))
    DrawFigure(*look, draw_part);
  glBindVertexArray(0);
  DrawParticles(host, *camera, view_projection);
  glUseProgram(0);
  glDisable(GL_DEPTH_TEST);
}

void SceneRenderer::DrawFigure(const engine::CharacterLook& look, const DrawPart& draw) {
  // A figure 1.7 m tall, scaled to the look's height: legs of thigh and shin from the hips, a
  // torso, a head, and arms from the shoulders ending in hands, all boxes but the head. The
  // object's position is the feet and its +z the way the figure faces.
  using engine::ShapeKind;
  const engine::SceneObject& object = look.object();
  const FigurePose pose = PoseOf(object.GetComponent<engine::Animator>());
  // A height of zero or less falls back to the 1.7 m figure; 0.85 gives a factor of 0.5.
  const float k = look.height > 0 ? look.height / 1.7f : 1.0f;
  const glm::mat4 body = glm::scale(object.WorldMatrix(), glm::vec3(k));
  // 0.88 is thigh plus shin, 0.44 each, which sets the feet at the object's origin when the legs
  // are straight.
  const glm::mat4 hips = glm::translate(body, glm::vec3(0, 0.88f - pose.drop, 0));
  const glm::vec3 thigh(0.15f, 0.44f, 0.17f), shin(0.13f, 0.44f, 0.15f);
  for (float side : {-1.0f, 1.0f}) {
    const float angle = side < 0 ? pose.left_leg : pose.right_leg;
    const glm::mat4 upper = Swung(hips, glm::vec3(0.1f * side, 0, 0), angle);
    draw(ShapeKind::kBox, Hanging(upper, thigh), look.legs);
    // The knee sits at the thigh's lower end and builds on the thigh's matrix, so the bend is
    // relative to the thigh. The minus sign folds the shin backwards.
    const glm::mat4 lower = Swung(upper, glm::vec3(0, -thigh.y, 0), -pose.knee);
    draw(ShapeKind::kBox, Hanging(lower, shin), look.legs);
  }
  const glm::vec3 torso(0.4f, 0.56f, 0.24f);
  draw(ShapeKind::kBox, glm::scale(glm::translate(hips, glm::vec3(0, torso.y / 2, 0)), torso),
       look.tint);
  const glm::mat4 neck = Swung(hips, glm::vec3(0, torso.y, 0), pose.nod);
  draw(ShapeKind::kSphere, glm::scale(glm::translate(neck, glm::vec3(0, 0.16f, 0.01f)),
                                      glm::vec3(0.26f, 0.28f, 0.26f)),
       look.skin);
  const glm::vec3 arm(0.11f, 0.52f, 0.12f), hand(0.09f, 0.1f, 0.1f);
  for (float side : {-1.0f, 1.0f}) {
    const float angle = side < 0 ? pose.left_arm : pose.right_arm;
    // The shoulder's 0.265 is half the torso (0.2) plus half the arm (0.055) and a gap of 0.01, so
    // arm and torso do not overlap.
    const glm::mat4 upper = Swung(hips, glm::vec3(0.265f * side, torso.y - 0.04f, 0), angle);
    draw(ShapeKind::kBox, Hanging(upper, arm), look.tint);
    // Moved by the arm's length in the arm's own frame, so the hand follows every swing.
    draw(ShapeKind::kBox, Hanging(glm::translate(upper, glm::vec3(0, -arm.y, 0)), hand), look.skin);
  }
}

void SceneRenderer::DrawParticles(const engine::Host& host, const engine::Camera& camera,
                                  const glm::mat4& view_projection) {
  // Two triangles per particle, spanned by the camera's own right and up axes so that every
  // quad faces it; a particle's size grows with its object's scale.
  const glm::vec3 right = camera.Right();
  const glm::vec3 up = camera.Up();
  particle_vertices_.clear();
  for (const engine::ParticleSystem* system : FindLive<engine::ParticleSystem>(host)) {
    if (system->particles().empty()) continue;
    const engine::SceneObject& object = system->object();
    const glm::mat4 world = object.WorldMatrix();
    const glm::vec3 scale = glm::abs(object.lossy_scale());
    // A quad has a single size, so the largest axis counts: a scale of (1, 3, 2) makes a particle
    // of size 0.2 draw 0.6 across.
    const float size_scale = std::max({scale.x, scale.y, scale.z});
    for (const engine::Particle& particle : system->particles()) {
      const glm::vec3 center = glm::vec3(world * glm::vec4(particle.position, 1.0f));
      const float half = 0.5f * particle.size * size_scale;
      const glm::vec3 r = right * half;
      const glm::vec3 u = up * half;
      const glm::vec4 color = system->ColorOf(particle);
      const glm::vec3 corners[4] = {center - r - u, center + r - u, center + r + u, center - r + u};
      // Drawn without an index buffer, so the two corners on the diagonal are stored twice, six
      // vertices per particle.
      for (int index : {0, 1, 2, 0, 2, 3}) particle_vertices_.push_back({corners[index], color});
    }
  }
  if (particle_vertices_.empty()) return;
  // Blended over the shapes and tested against their depth, without hiding one another.
  glDepthMask(GL_FALSE);
  glUseProgram(particle_program_);
  glUniformMatrix4fv(glGetUniformLocation(particle_program_, "u_view_projection"), 1, GL_FALSE,
                     glm::value_ptr(view_projection));
  glBindVertexArray(particle_vertex_array_);
  glBindBuffer(GL_ARRAY_BUFFER, particle_buffer_);
  // Allocates the storage anew each frame, so the buffer follows the number of particles.
  glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(particle_vertices_.size() * sizeof(ParticleVertex)),
               particle_vertices_.data(), GL_STREAM_DRAW);
  glDrawArrays(GL_TRIANGLES, 0, GLsizei(particle_vertices_.size()));
  glBindVertexArray(0);
  // Must be restored: glClear obeys the depth mask, so the next frame's depth buffer would
  // otherwise not be cleared.
  glDepthMask(GL_TRUE);
}

}  // namespace studio
