#pragma once

// The navigation mesh as part of a scene: the floor carries a NavMeshSurface with the walkable
// floor and the agents' size, and everything agents walk around (a desk, a plant) carries a
// NavMeshObstacle box. At start the surface gathers the scene's obstacles and builds the host's
// mesh from them.

#include <glm/glm.hpp>

#include "engine/navigation.hpp"
#include "engine/object.hpp"

namespace engine {

// A box agents walk around, placed by its object's transform: `center` and `size` are in the
// object's own space (scaled by it), and the box turns with the object about the up axis.
class NavMeshObstacle : public Component {
 public:
  static constexpr const char* kTypeName = "NavMeshObstacle";

  glm::vec3 center{0.0f};
  glm::vec3 size{1.0f};

  template <class Table>
  static void Describe(Table& t) {
    t.Field("center", &NavMeshObstacle::center);
    t.Field("size", &NavMeshObstacle::size);
  }

  // The box in world space, as the mesh builder takes it.
  NavObstacle WorldBox() const;
};

// Builds the host's navigation mesh when it starts: its own settings (floors, agent size,
// sampling) plus the world box of every enabled NavMeshObstacle on an active object of any scene,
// in scene and tree order. Rebuild does it again (after the office changes).
class NavMeshSurface : public Component {
 public:
  static constexpr const char* kTypeName = "NavMeshSurface";

  NavMeshSettings settings;

  template <class Table>
  static void Describe(Table& t) {
    t.Field("settings", &NavMeshSurface::settings);
  }

  // Gathers the obstacles and builds the mesh; false (logged by the builder) when the floor
  // gives no walkable area.
  bool Rebuild();
  // What the last build was made from.
  const NavMeshSettings& built() const { return built_; }

  void Start() override { Rebuild(); }

 private:
  NavMeshSettings built_;
};

}  // namespace engine
