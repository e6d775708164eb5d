// A character's walks and waits over the navigation mesh: the walking actions complete when it
// arrives, when it cannot get there, and when it is stuck, never inside the action itself.
#include "staff/nav_mesh_controller.hpp"

#include <gtest/gtest.h>

#include <string>

#include "engine/nav_mesh_surface.hpp"
#include "support/fixtures.hpp"

namespace {

class WalkerTest : public testing_support::HostTest {
 protected:
  // A 10 × 10 floor with a desk-sized box in its middle, and a character at its left edge.
  WalkerTest() {
    engine::SceneObject& floor = host().CreateObject("Floor");
    auto& surface = floor.AddComponent<engine::NavMeshSurface>();
    surface.settings.floors = {{glm::vec3(0.0f), glm::vec2(10.0f, 10.0f)}};
    engine::SceneObject& desk = host().CreateObject("Desk");
    desk.AddComponent<engine::NavMeshObstacle>().size = {2.0f, 1.0f, 2.0f};
    engine::SceneObject& character = host().CreateObject("Ada");
    character.set_position({-4.0f, 0.0f, 0.0f});
    agent = &character.AddComponent<engine::NavMeshAgent>();
    animator = &character.AddComponent<engine::Animator>();
    sensor = &character.AddComponent<FSM::PointSensor>();
    walker = &character.AddComponent<FSM::NavMeshController>();
    sensor->Setup("Node", 20, walker);
    StepFrames(1);  // the mesh is built at start
  }

  engine::SceneObject& Point(const std::string& name, glm::vec3 at) {
    engine::SceneObject& point = host().CreateObject(name);
    point.set_position(at);
    point.set_tag("Node");
    return point;
  }

  // Starts a walk to `target` and counts its completions.
  void WalkTo(engine::SceneObject* target) {
    walker->SetTarget(target);
    walker->Move(FSM::ActionOnComplete([this] { ++arrivals; }));
  }

  engine::NavMeshAgent* agent = nullptr;
  engine::Animator* animator = nullptr;
  FSM::PointSensor* sensor = nullptr;
  FSM::NavMeshController* walker = nullptr;
  int arrivals = 0;
};

TEST_F(WalkerTest, AWalkAroundTheDeskEndsAtThePointAndIsRemembered) {
  ASSERT_TRUE(host().navigation().has_mesh());
  engine::SceneObject& far_side = Point("Far Side", {4.0f, 0.0f, 0.0f});
  WalkTo(&far_side);
  EXPECT_FALSE(walker->path_to_target.empty());
  EXPECT_EQ(arrivals, 0);
  bool walked = false;
  for (int frame = 0; frame < 600 && arrivals == 0; ++frame) {
    StepFrames(1);
    walked = walked || animator->GetFloat("speed") > 0.5f;
  }
  EXPECT_EQ(arrivals, 1);
  EXPECT_TRUE(walked);
  EXPECT_TRUE(walker->finished_moving);
  EXPECT_FALSE(walker->is_moving);
  EXPECT_LT(glm::distance(walker->object().position(), far_side.position()), 0.5f);
  // The point just reached is passed over for the next one, though it is nearer.
  engine::SceneObject& corner = Point("Corner", {-4.0f, 0.0f, 3.0f});
  sensor->OnTriggerEnter(far_side);
  sensor->OnTriggerEnter(corner);
  ASSERT_TRUE(sensor->HasNextObject());
  EXPECT_EQ(sensor->GetNextObject(), &corner);
}

TEST_F(WalkerTest, WithOnlyRecentPointsInReachTheSensorPassesOverOnlyTheLastOne) {
  engine::SceneObject& desk = Point("Desk Spot", {-3.0f, 0.0f, 0.0f});
  engine::SceneObject& rug = Point("Rug", {-4.0f, 0.0f, 1.0f});
  sensor->Visited(desk);
  sensor->Visited(rug);
  sensor->OnTriggerEnter(desk);
  sensor->OnTriggerEnter(rug);
  ASSERT_TRUE(sensor->HasNextObject());
  EXPECT_EQ(sensor->GetNextObject(), &desk);
  sensor->OnTriggerExit(desk);
  EXPECT_FALSE(sensor->HasNextObject());  // only the spot it stands at is left
}

TEST_F(WalkerTest, WalksThatCannotGoAnywhereEndInALaterFrame) {
  struct Case {
    const char* name;
    bool with_target;
    glm::vec3 at;
  };
  for (const Case& c : {Case{"no target", false, {}}, Case{"off the floor", true, {40, 0, 40}},
                        Case{"inside the desk: to its edge", true, {0, 0, 0}}}) {
    SCOPED_TRACE(c.name);
    arrivals = 0;
    WalkTo(c.with_target ? &Point(c.name, c.at) : nullptr);
    EXPECT_EQ(arrivals, 0);  // never inside the action: a graph of such walks would not return
    StepFrames(600);
    EXPECT_EQ(arrivals, 1);
  }
}

// Someone standing on the spot, or a character that cannot get past another: it stands still.
TEST_F(WalkerTest, AWalkThatMakesNoHeadwayEndsAfterItsStuckTime) {
  agent->speed = 0;
  walker->_stuck_seconds = 2;
  WalkTo(&Point("Far Side", {4.0f, 0.0f, 0.0f}));
  StepSeconds(1.9);
  EXPECT_EQ(arrivals, 0);
  StepSeconds(0.2);
  EXPECT_EQ(arrivals, 1);
  EXPECT_FALSE(agent->has_path());
}

TEST_F(WalkerTest, AStoppedWalkNeverCompletesAndAWaitEndsWithinItsTime) {
  engine::SceneObject& far_side = Point("Far Side", {4.0f, 0.0f, 0.0f});
  WalkTo(&far_side);
  StepFrames(5);
  walker->StopMoving();
  StepFrames(600);
  EXPECT_EQ(arrivals, 0);
  EXPECT_FALSE(agent->has_path());

  walker->_idle_seconds_min = 1.0f;
  walker->_idle_seconds_max = 2.0f;
  int waits = 0;
  walker->Idle(FSM::ActionOnComplete([&] { ++waits; }));
  StepSeconds(0.95);
  EXPECT_EQ(waits, 0);
  StepSeconds(1.1);
  EXPECT_EQ(waits, 1);
}

}  // namespace
