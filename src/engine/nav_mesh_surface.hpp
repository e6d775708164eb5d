#pragma once

// The navigation mesh as part of a scene: one object carries a NavMeshSurface with the agents'
// size, each floor agents walk on carries a NavMeshFloor rectangle, and everything agents walk
// around (a wall, a desk, a plant) carries a NavMeshObstacle box. At start the surface gathers
// the shown floors and obstacles of the scene and builds the host's mesh from them.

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

// A walkable floor rectangle, placed by its object's transform: `center` and `size` (along the
// object's x and z) are in the object's own space, scaled by it. Only a floor on a shown object
// is walked on, so hiding one room and showing another swaps the floor at the next
// rebuild.
class NavMeshFloor : public Component {
 public:
  static constexpr const char* kTypeName = "NavMeshFloor";

  glm::vec3 center{0.0f};
  glm::vec2 size{1.0f};

  template <class Table>
  static void Describe(Table& t) {
    t.Field("center", &NavMeshFloor::center);
    t.Field("size", &NavMeshFloor::size);
  }

  // The rectangle in world space, as the mesh builder takes it: level, and for an object turned
  // about the up axis the axis-aligned rectangle around the turned one (exact for quarter turns).
  NavFloor WorldFloor() const;
};

// Builds the host's navigation mesh when it starts: its own settings (floors, agent size,
// sampling) plus the world rectangle of every enabled NavMeshFloor and the world box of every
// enabled NavMeshObstacle on an active object of any scene, in scene and tree order. Rebuild does
// it again (after the office changes).
class NavMeshSurface : public Component {
 public:
  static constexpr const char* kTypeName = "NavMeshSurface";

  NavMeshSettings settings;

  template <class Table>
  static void Describe(Table& t) {
    t.Field("settings", &NavMeshSurface::settings);
  }

  // Gathers the floors and obstacles and builds the mesh; false (logged by the builder) when the
  // floors give no walkable area.
  bool Rebuild();
  // What the last build was made from.
  const NavMeshSettings& built() const { return built_; }

  void Start() override { Rebuild(); }

 private:
  NavMeshSettings built_;
};

}  // namespace engine
