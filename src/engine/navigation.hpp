#pragma once

// Walking on the office floor: a navigation mesh built from the walkable floor and its obstacles,
// agents that walk it towards a destination, and a crowd that moves them all once per frame with
// local avoidance. The mesh library stays inside navigation.cpp.

#include <glm/glm.hpp>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "engine/host.hpp"
#include "engine/not_copied.hpp"
#include "engine/object.hpp"

namespace engine {

// A walkable floor rectangle, level, at the height of its centre.
struct NavFloor {
  glm::vec3 center{0.0f};
  glm::vec2 size{0.0f};  // along x and z

  template <class Table>
  static void Describe(Table& t) {
    t.Field("center", &NavFloor::center);
    t.Field("size", &NavFloor::size);
  }
};

// Something agents walk around (a wall, a desk, a sofa): a box, turned about the up axis.
struct NavObstacle {
  glm::vec3 center{0.0f};
  glm::vec3 size{0.0f};
  float yaw = 0;  // degrees about the up axis

  template <class Table>
  static void Describe(Table& t) {
    t.Field("center", &NavObstacle::center);
    t.Field("size", &NavObstacle::size);
    t.Field("yaw", &NavObstacle::yaw);
  }
};

// What a navigation mesh is built from: the floor, its obstacles, the size of the agents that walk
// it and how finely the floor is sampled.
struct NavMeshSettings {
  std::vector<NavFloor> floors;
  std::vector<NavObstacle> obstacles;
  float agent_radius = 0.3f;   // agents keep this far from obstacles
  float agent_height = 1.8f;   // agents pass under nothing lower
  float agent_climb = 0.3f;    // steps up to this height are walkable
  float cell_size = 0.1f;      // horizontal sampling of the floor
  float cell_height = 0.05f;   // vertical sampling

  template <class Table>
  static void Describe(Table& t) {
    t.Field("floors", &NavMeshSettings::floors);
    t.Field("obstacles", &NavMeshSettings::obstacles);
    t.Field("agent_radius", &NavMeshSettings::agent_radius);
    t.Field("agent_height", &NavMeshSettings::agent_height);
    t.Field("agent_climb", &NavMeshSettings::agent_climb);
    t.Field("cell_size", &NavMeshSettings::cell_size);
    t.Field("cell_height", &NavMeshSettings::cell_height);
  }
};

enum class NavPathStatus {
  kComplete,  // the path ends at the destination
  kPartial,   // the destination cannot be reached; the path ends as near to it as the mesh allows
  kInvalid,   // no path: no mesh, or a point far from it
};

// A path across the mesh: its corners from the start to the end, both included.
struct NavPath {
  NavPathStatus status = NavPathStatus::kInvalid;
  std::vector<glm::vec3> corners;
  float Length() const;
};

class NavMeshAgent;

// The navigation system: owns the mesh and the crowd, and moves every enabled agent in its place
// of the host's frame. Each Advance, in this order:
//   1. agents whose object was moved by other means (a tween, a set position) are put on the mesh
//      where the object now is;
//   2. changed agent settings (speed, acceleration, radius) reach the crowd;
//   3. the crowd moves every agent (in steps of at most its rate, however long the frame): path
//      requests, steering, local avoidance, collisions;
//   4. each agent's object takes the agent's position on the mesh and, when the agent updates its
//      own rotation, turns towards its velocity at the agent's angular speed;
//   5. agents within their stopping distance of their destination stop: they no longer have a
//      path and their velocity is zero.
class Navigation : public System {
 public:
  Navigation();
  ~Navigation() override;
  Navigation(const Navigation&) = delete;
  Navigation& operator=(const Navigation&) = delete;

  // Builds the mesh anew (an office change calls it again). Agents stay where they are, moved onto
  // the new mesh, and walk on towards their destinations (which are checked again). A floor that
  // gives no walkable area keeps the previous mesh, logs why and answers false.
  bool Build(const NavMeshSettings& settings);
  void Clear();  // no mesh: agents stand still
  bool has_mesh() const;
  // How many polygons the mesh has (0 without one).
  int polygon_count() const;

  // The nearest point of the mesh to `position`, if the mesh has one within the floor's extent.
  std::optional<glm::vec3> SamplePosition(const glm::vec3& position) const;
  // The path an agent would walk from `from` to `to`, both first moved to the nearest points of the
  // mesh.
  NavPath CalculatePath(const glm::vec3& from, const glm::vec3& to) const;

  void Advance(const Time& time) override;

  std::size_t agent_count() const { return agents_.size(); }

 private:
  friend class NavMeshAgent;
  struct Impl;

  void Add(NavMeshAgent& agent);
  void Remove(NavMeshAgent& agent);
  void RebuildCrowd();
  // Whether no agent walks, waits for a path or still slows down, so a crowd step would do nothing.
  bool CrowdAtRest() const;
  // Moves every walking object along its velocity for dt, between two steps of the crowd.
  void Coast(float dt);
  // Turns a walking object towards where it goes, as far as its turning speed allows in dt.
  static void Face(NavMeshAgent& agent, const glm::vec3& velocity, float dt);
  bool Place(NavMeshAgent& agent, const glm::vec3& position, bool keep_target);
  bool RequestTarget(NavMeshAgent& agent, const glm::vec3& destination);
  void StopAgent(NavMeshAgent& agent);
  void SetAvoidance(NavMeshAgent& agent, bool on);

  std::unique_ptr<Impl> impl_;
  std::vector<NavMeshAgent*> agents_;  // enabled agents, in the order they were enabled
};

// A navigation agent: walks its object across the navigation mesh towards a destination, around
// obstacles and other agents. The designer values are its fields; the rest is read through the
// accessors. An agent walks only while the host has a mesh and the agent is enabled.
class NavMeshAgent : public Component {
 public:
  static constexpr const char* kTypeName = "NavMeshAgent";

  float speed = 3.5f;           // top walking speed, metres per second
  float angular_speed = 120;    // turning speed while it updates its own rotation, degrees/second
  float acceleration = 8;       // metres per second per second
  float stopping_distance = 0;  // it stops this close to its destination
  float radius = 0.3f;          // for avoiding other agents
  float height = 1.8f;
  bool update_rotation = true;  // whether it turns its object towards where it walks

  template <class Table>
  static void Describe(Table& t) {
    t.Field("speed", &NavMeshAgent::speed);
    t.Field("angular_speed", &NavMeshAgent::angular_speed);
    t.Field("acceleration", &NavMeshAgent::acceleration);
    t.Field("stopping_distance", &NavMeshAgent::stopping_distance);
    t.Field("radius", &NavMeshAgent::radius);
    t.Field("height", &NavMeshAgent::height);
    t.Field("update_rotation", &NavMeshAgent::update_rotation);
  }

  // Walks to the nearest point of the mesh to `destination`. A destination that cannot be reached
  // from where the agent stands stops the agent, is logged and answers false; so does having no
  // mesh. The path is found during the next frames (path_pending meanwhile).
  bool SetDestination(const glm::vec3& destination);
  // Places the agent (and its object) at the nearest point of the mesh to `position`, without
  // walking, and drops its path. Without a mesh the object is placed at `position` and the answer
  // is false.
  bool Warp(const glm::vec3& position);
  // Stops walking: no path, no velocity.
  void ResetPath();

  // Where it is walking to (on the mesh), or its position when it has no path.
  glm::vec3 destination() const;
  // Its position first, then every turn of its path up to the destination; empty without a path.
  std::vector<glm::vec3> path_corners() const;
  // How far it still walks along its path; 0 without a path.
  float remaining_distance() const;
  glm::vec3 velocity() const;
  bool path_pending() const;  // a path asked for is still being found
  bool has_path() const;      // it is walking (or about to) along a found path
  bool is_on_nav_mesh() const;

  void OnEnable() override;
  void OnDisable() override;

 private:
  friend class Navigation;
  struct Run {
    int crowd_index = -1;     // its slot in the crowd, -1 when it is not in one
    bool has_target = false;  // a destination was given and not reached or dropped
    glm::vec3 target{0.0f};   // on the mesh
    glm::vec3 written{0.0f};  // the position it last gave its object
    float pushed_speed = -1, pushed_acceleration = -1, pushed_radius = -1, pushed_height = -1;
  };
  NotCopied<Run> run_;
};

}  // namespace engine
