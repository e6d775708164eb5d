/*
 * Builds small navigation meshes and steps a host frame by frame to check how agents find paths,
 * walk, warp and share a crowd. Most tests follow one order: build a mesh, spawn an agent on it,
 * give it a destination, then step until it arrives or for a fixed number of frames. The mesh and
 * the crowd belong to the host's navigation, so agents of one test share both, and a later build
 * acts on agents already spawned. Refusals are checked twice, by the returned false and by the
 * text in the log.
 */
#include "engine/navigation.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/fields.hpp"
#include "support/fixtures.hpp"

namespace {

using engine::NavFloor;
using engine::NavMeshAgent;
using engine::NavMeshSettings;
using engine::NavObstacle;
using engine::NavPathStatus;
using glm::vec3;

// A room 10 m by 6 m with a desk of 2 m by 4 m in the middle: the way from one end to the other
// goes round the desk through one of the 1 m gaps beside it.
NavMeshSettings RoomWithDesk() {
  // The floor spans x from -5 to 5 and z from -3 to 3, the desk x from -1 to 1 and z from -2 to 2.
  // InsideDesk and many expected points below repeat these numbers, so they must change together.
  NavMeshSettings s;
  s.floors = {NavFloor{vec3(0.0f), glm::vec2(10, 6)}};
  s.obstacles = {NavObstacle{vec3(0, 0.4f, 0), vec3(2, 0.8f, 4), 0}};
  return s;
}

// The same room split in two by a wall from side to side.
NavMeshSettings RoomWithWall() {
  NavMeshSettings s;
  s.floors = {NavFloor{vec3(0.0f), glm::vec2(10, 6)}};
  // At 7 m the wall is longer than the 6 m floor is deep, so no gap is left at either end. Its
  // faces are at x = -0.2 and 0.2.
  s.obstacles = {NavObstacle{vec3(0, 1.5f, 0), vec3(0.4f, 3, 7), 0}};
  return s;
}

// Height is ignored, and a point exactly on the desk's edge counts as outside.
bool InsideDesk(const vec3& p) { return std::abs(p.x) < 1.0f && std::abs(p.z) < 2.0f; }

class NavigationTest : public testing_support::HostTest {
 protected:
  NavMeshAgent& SpawnAgent(const vec3& at) {
    // The running number gives each agent its own name, so a log line can be traced to one agent.
    engine::SceneObject& o = host().CreateObject("Staff " + std::to_string(++spawned_));
    // The position is set before the component is added, so the agent starts out at `at` and not
    // at the origin.
    o.set_position(at);
    return o.AddComponent<NavMeshAgent>();
  }
  // The game's arrival test for a walk.
  static bool Arrived(const NavMeshAgent& a) {
    // A pending path means not arrived, whatever the remaining distance says. An agent that still
    // has a path must also have come to a full stop; one without a path need not.
    return !a.path_pending() && a.remaining_distance() <= a.stopping_distance &&
           (!a.has_path() || glm::length(a.velocity()) == 0.0f);
  }
  // Steps until the agent arrives (at most `limit` frames); calls `each` after every frame.
  template <class Each>
  int WalkUntilArrived(const NavMeshAgent& a, int limit, Each&& each) {
    // Returns 0 without calling `each` if the agent has already arrived. A result equal to `limit`
    // normally means it ran out of frames, which is why callers compare with less-than.
    int frames = 0;
    while (frames < limit && !Arrived(a)) {
      host().Step(kStep);
      each();
      ++frames;
    }
    return frames;
  }
  engine::Navigation& nav() { return host().navigation(); }

 private:
  int spawned_ = 0;
};

TEST_F(NavigationTest, PathAndWalkGoRoundAnObstacle) {
  ASSERT_TRUE(nav().Build(RoomWithDesk()));
  const engine::NavPath path = nav().CalculatePath(vec3(-4, 0, 0), vec3(4, 0, 0));
  EXPECT_EQ(path.status, NavPathStatus::kComplete);
  ASSERT_GE(path.corners.size(), 3u);  // it turns at least once to pass the desk
  // The straight line is 8 m but crosses the desk. Round the desk's corners at (-1, 2) and (1, 2)
  // it is at least 3.61 + 2 + 3.61 = 9.21 m, so 8.5 tells the two apart.
  EXPECT_GT(path.Length(), 8.5f);
  for (const vec3& corner : path.corners) EXPECT_FALSE(InsideDesk(corner));

  NavMeshAgent& agent = SpawnAgent(vec3(-4, 0, 0));
  ASSERT_TRUE(agent.SetDestination(vec3(4, 0, 0)));
  // The path may be ready at once or still pending; either shows that the order was taken.
  EXPECT_TRUE(agent.path_pending() || agent.has_path());
  // The flags gather over the whole walk: a single bad frame fails the first and last, a single
  // fast frame satisfies the middle one.
  bool walked_through_desk = false, was_moving = false, corners_start_at_agent = true;
  const int frames = WalkUntilArrived(agent, 60 * 20, [&] {
    const vec3 p = agent.object().position();
    walked_through_desk |= InsideDesk(p);
    was_moving |= glm::length(agent.velocity()) > 1.0f;
    const std::vector<vec3> corners = agent.path_corners();
    if (!corners.empty()) corners_start_at_agent &= glm::distance(corners.front(), p) < 1e-3f;
  });
  EXPECT_LT(frames, 60 * 20);
  EXPECT_FALSE(walked_through_desk);
  EXPECT_TRUE(was_moving);
  EXPECT_TRUE(corners_start_at_agent);
  EXPECT_LT(glm::distance(agent.object().position(), vec3(4, 0, 0)), 0.05f);
  EXPECT_FALSE(agent.has_path());
  EXPECT_EQ(agent.velocity(), vec3(0.0f));
  // It turned to face the way it walked: at the end, roughly along +x.
  const vec3 forward = agent.object().rotation() * vec3(0, 0, 1);
  // The last leg runs from about (1, 2) to (4, 0), a direction whose x is about 0.83, so 0.5
  // leaves room for a turn not quite finished.
  EXPECT_GT(forward.x, 0.5f);
}

TEST_F(NavigationTest, StopsAtItsStoppingDistanceAndKeepsItsRotationWhenAsked) {
  ASSERT_TRUE(nav().Build(RoomWithDesk()));
  NavMeshAgent& agent = SpawnAgent(vec3(-4, 0, 2.5f));
  agent.stopping_distance = 1.0f;
  agent.update_rotation = false;
  ASSERT_TRUE(agent.SetDestination(vec3(-1, 0, 2.5f)));
  WalkUntilArrived(agent, 60 * 10, [] {});
  const float left = glm::distance(agent.object().position(), vec3(-1, 0, 2.5f));
  EXPECT_LE(left, 1.0f);
  // The lower bound matters as much as the upper: an agent that ignored the distance would end at
  // 0.
  EXPECT_GT(left, 0.8f);
  // Exact equality is meant: with update_rotation off, nothing may write the rotation, so it stays
  // the identity.
  EXPECT_EQ(agent.object().rotation(), glm::quat(1, 0, 0, 0));
}

TEST_F(NavigationTest, WarpPlacesTheAgentOnTheNearestPointOfTheMesh) {
  ASSERT_TRUE(nav().Build(RoomWithDesk()));
  struct Case {
    const char* name;
    vec3 to;
    vec3 expected;
    float tolerance;
  };
  // The floor ends at x = 5 and the desk at z = 2, and the mesh is expected to stop 0.3 m short of
  // both, hence 4.7 and 2.3. The point in the desk is 0.1 m from its z = 2 side and 1 m from its x
  // sides, so it comes out along z.
  const Case cases[] = {
      {"on the floor", vec3(3, 0, 1), vec3(3, 0, 1), 0.01f},
      {"above the floor", vec3(3, 1.5f, 1), vec3(3, 0, 1), 0.05f},
      {"beyond the wall of the room", vec3(8, 0, 1), vec3(4.7f, 0, 1), 0.15f},
      {"inside the desk", vec3(0, 0.4f, 1.9f), vec3(0, 0, 2.3f), 0.15f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    NavMeshAgent& agent = SpawnAgent(vec3(-4, 0, 0));
    ASSERT_TRUE(agent.SetDestination(vec3(4, 0, 0)));
    StepFrames(2);
    EXPECT_TRUE(agent.Warp(c.to));
    EXPECT_FALSE(agent.has_path());  // a jump drops the walk
    EXPECT_TRUE(agent.is_on_nav_mesh());
    EXPECT_LT(glm::distance(agent.object().position(), c.expected), c.tolerance);
    StepFrames(2);  // and it stays where it landed
    EXPECT_LT(glm::distance(agent.object().position(), c.expected), c.tolerance);
    // Removed before the next case, so that the next agent has the crowd to itself.
    host().Destroy(agent.object());
  }
}

TEST_F(NavigationTest, DestinationOffTheMeshSnapsToTheNearestPointOnIt) {
  ASSERT_TRUE(nav().Build(RoomWithDesk()));
  NavMeshAgent& agent = SpawnAgent(vec3(3, 0, 0));
  ASSERT_TRUE(agent.SetDestination(vec3(9, 2, -1)));
  // The agent reports the snapped point, not the one asked for, so the arrival check below can
  // measure against it.
  EXPECT_LT(glm::distance(agent.destination(), vec3(4.7f, 0, -1)), 0.15f);
  WalkUntilArrived(agent, 60 * 5, [] {});
  EXPECT_LT(glm::distance(agent.object().position(), agent.destination()), 0.05f);
}

TEST_F(NavigationTest, UnreachableDestinationStopsTheAgentAndIsLogged) {
  ASSERT_TRUE(nav().Build(RoomWithWall()));
  // A blocked way still gives a path, marked partial; SetDestination below refuses the same trip.
  EXPECT_EQ(nav().CalculatePath(vec3(-3, 0, 0), vec3(3, 0, 0)).status, NavPathStatus::kPartial);

  NavMeshAgent& agent = SpawnAgent(vec3(-3, 0, 0));
  ASSERT_TRUE(agent.SetDestination(vec3(-3, 0, 2)));  // walking somewhere on its own side
  StepFrames(10);
  // The refused order also drops the walk already under way, rather than letting the agent carry
  // on to its old goal.
  EXPECT_FALSE(agent.SetDestination(vec3(3, 0, 0)));
  EXPECT_TRUE(log().Contains("cannot be reached"));
  EXPECT_TRUE(log().Contains(agent.object().name()));
  EXPECT_FALSE(agent.has_path());
  EXPECT_TRUE(Arrived(agent));  // a walk waiting for it ends instead of hanging
  const vec3 stopped_at = agent.object().position();
  StepFrames(60);
  EXPECT_LT(agent.object().position().x, -0.2f);  // never through the wall
  EXPECT_LT(glm::distance(agent.object().position(), stopped_at), 0.05f);
}

TEST_F(NavigationTest, RebuildingTheMeshKeepsAgentsWalking) {
  ASSERT_TRUE(nav().Build(RoomWithDesk()));
  NavMeshAgent& agent = SpawnAgent(vec3(-4, 0, 0));
  ASSERT_TRUE(agent.SetDestination(vec3(4, 0, 0)));
  StepFrames(30);
  const float before = agent.object().position().x;
  // The office changes: the desk goes, the room grows.
  NavMeshSettings bigger;
  bigger.floors = {NavFloor{vec3(0.0f), glm::vec2(12, 8)}};
  ASSERT_TRUE(nav().Build(bigger));
  // Checked before any frame is stepped: the rebuild itself must carry the agent over without a
  // jump and keep its walk.
  EXPECT_NEAR(agent.object().position().x, before, 0.05f);
  EXPECT_TRUE(agent.has_path());
  WalkUntilArrived(agent, 60 * 10, [] {});
  EXPECT_LT(glm::distance(agent.object().position(), vec3(4, 0, 0)), 0.05f);

  // The wall goes up between the agent and where it was sent: the walk is dropped.
  ASSERT_TRUE(agent.SetDestination(vec3(-4, 0, 0)));
  ASSERT_TRUE(nav().Build(RoomWithWall()));
  EXPECT_FALSE(agent.has_path());
  EXPECT_TRUE(log().Contains("cannot be reached"));
}

TEST_F(NavigationTest, AgentsOfACrowdPassEachOther) {
  ASSERT_TRUE(nav().Build(RoomWithDesk()));
  NavMeshAgent& a = SpawnAgent(vec3(2, 0, 2.5f));
  NavMeshAgent& b = SpawnAgent(vec3(4.5f, 0, 2.5f));
  ASSERT_TRUE(a.SetDestination(vec3(4.5f, 0, 2.5f)));
  ASSERT_TRUE(b.SetDestination(vec3(2, 0, 2.5f)));
  // Larger than any distance in the room, so the first frame replaces it.
  float closest = 100;
  // Both agents must finish, so this runs a fixed eight seconds instead of waiting for one of
  // them.
  for (int frame = 0; frame < 60 * 8; ++frame) {
    host().Step(kStep);
    closest = std::min(closest, glm::distance(a.object().position(), b.object().position()));
  }
  EXPECT_GT(closest, 0.45f);  // they step aside rather than walk through each other
  EXPECT_LT(glm::distance(a.object().position(), vec3(4.5f, 0, 2.5f)), 0.3f);
  EXPECT_LT(glm::distance(b.object().position(), vec3(2, 0, 2.5f)), 0.3f);
}

TEST_F(NavigationTest, MovingTheObjectByOtherMeansMovesTheAgent) {
  ASSERT_TRUE(nav().Build(RoomWithDesk()));
  NavMeshAgent& agent = SpawnAgent(vec3(-4, 0, 0));
  // One frame settles the agent first, so the move below comes from outside a running crowd.
  StepFrames(1);
  agent.object().set_position(vec3(3, 0, -2));
  StepFrames(1);
  // The agent must take over the object's new position; writing back its own would return it to x
  // = -4.
  EXPECT_LT(glm::distance(agent.object().position(), vec3(3, 0, -2)), 0.01f);
  ASSERT_TRUE(agent.SetDestination(vec3(3, 0, 2)));
  WalkUntilArrived(agent, 60 * 5, [] {});
  EXPECT_LT(glm::distance(agent.object().position(), vec3(3, 0, 2)), 0.05f);
}

TEST_F(NavigationTest, WithoutAMeshAgentsStandStillAndSaySo) {
  NavMeshSettings empty;
  // Default settings have no floor, so there is nothing to build from.
  EXPECT_FALSE(nav().Build(empty));
  EXPECT_TRUE(log().Contains("no walkable floor"));
  NavMeshSettings bad = RoomWithDesk();
  bad.cell_size = 0;
  EXPECT_FALSE(nav().Build(bad));
  EXPECT_FALSE(nav().has_mesh());

  NavMeshAgent& agent = SpawnAgent(vec3(1, 0, 1));
  EXPECT_FALSE(agent.SetDestination(vec3(4, 0, 0)));
  EXPECT_TRUE(log().Contains("not on a navigation mesh"));
  // Without a mesh Warp reports failure but still moves the object, to exactly the point given.
  EXPECT_FALSE(agent.Warp(vec3(2, 0, 2)));
  EXPECT_EQ(agent.object().position(), vec3(2, 0, 2));
  StepFrames(3);
  EXPECT_EQ(agent.object().position(), vec3(2, 0, 2));
  // A mesh built later picks the agent up where it stands.
  ASSERT_TRUE(nav().Build(RoomWithDesk()));
  EXPECT_TRUE(agent.is_on_nav_mesh());
  EXPECT_TRUE(agent.SetDestination(vec3(4, 0, 0)));
}

TEST_F(NavigationTest, DisabledAndCopiedAgentsLeaveTheCrowdAlone) {
  ASSERT_TRUE(nav().Build(RoomWithDesk()));
  NavMeshAgent& agent = SpawnAgent(vec3(-4, 0, 0));
  ASSERT_TRUE(agent.SetDestination(vec3(4, 0, 0)));
  StepFrames(5);
  engine::SceneObject& copy = host().Instantiate(agent.object());
  NavMeshAgent* copied = copy.GetComponent<NavMeshAgent>();
  ASSERT_NE(copied, nullptr);
  EXPECT_FALSE(copied->has_path());  // the copy starts afresh where the original stood
  // The copy joins the crowd as an agent of its own, beside the original.
  EXPECT_EQ(nav().agent_count(), 2u);
  agent.SetEnabled(false);
  EXPECT_FALSE(agent.has_path());
  const vec3 parked = agent.object().position();
  StepFrames(10);
  EXPECT_EQ(agent.object().position(), parked);
  host().Destroy(copy);
  // Disabling took the original out of the crowd and destroying the copy took out the other, so
  // none is left.
  EXPECT_EQ(nav().agent_count(), 0u);
}

TEST_F(NavigationTest, SettingsAreReadFromContent) {
  const auto json = nlohmann::json::parse(R"({
    "floors": [{"center": [0, 0, 0], "size": [10, 6]}],
    "obstacles": [{"center": [0, 0.4, 0], "size": [2, 0.8, 4], "yaw": 90}],
    "agent_radius": 0.25
  })");
  NavMeshSettings s;
  engine::FieldReader reader({"office.json", "Office", "NavMeshSettings", ""}, nullptr);
  reader.ReadRecord(json, s);
  ASSERT_EQ(s.obstacles.size(), 1u);
  EXPECT_EQ(s.obstacles[0].yaw, 90);
  EXPECT_EQ(s.agent_radius, 0.25f);
  ASSERT_TRUE(nav().Build(s));
  // Turned a quarter, the desk now spans x from -2 to 2 and z from -1 to 1.
  EXPECT_EQ(nav().CalculatePath(vec3(0, 0, -2.5f), vec3(0, 0, 2.5f)).status,
            NavPathStatus::kComplete);
  // The straight line is 5 m and crosses the desk; round its corners at (2, -1) and (2, 1) it is
  // 2.5 + 2 + 2.5 = 7 m.
  EXPECT_GT(nav().CalculatePath(vec3(0, 0, -2.5f), vec3(0, 0, 2.5f)).Length(), 5.5f);
}

}  // namespace
