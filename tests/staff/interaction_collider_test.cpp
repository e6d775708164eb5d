// The proximity sensor: tagged objects inside the sphere, nearest first, with destroyed or
// deactivated objects dropped.
#include "staff/interaction_collider.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "staff/fsm.hpp"
#include "staff/fsm_actions.hpp"
#include "support/fixtures.hpp"

namespace {

// A character with its sensor on a child object. The tests call the trigger methods themselves
// instead of moving objects through the sphere, so they decide exactly what enters and in which
// order.
class SensorTest : public testing_support::HostTest {
 protected:
  SensorTest()
      : npc(host().CreateObject("Ada").AddComponent<FSM::FSMController>()),
        sensor(npc.object().CreateChild("Sensor").AddComponent<FSM::InteractionCollider>()) {
    // The two are linked both ways: Setup tells the sensor its owner, and the next line gives the
    // owner its sensor, through which the decisions look for points.
    sensor.Setup("Node", 20, &npc);
    npc.interaction_collider = &sensor;
  }

  // Points lie on the x axis around the character, which is not moved, so the size of x serves as
  // the distance: -3 is nearer than 5.
  engine::SceneObject& Node(const std::string& name, float x, const std::string& tag = "Node") {
    engine::SceneObject& node = host().CreateObject(name);
    node.set_tag(tag);
    node.set_position({x, 0, 0});
    return node;
  }

  // Declared before the sensor because members are initialised in this order and the sensor's
  // object is created as a child of this one.
  FSM::FSMController& npc;
  FSM::InteractionCollider& sensor;
};

TEST_F(SensorTest, SetupStoresTheTagTheRadiusAndTheOwner) {
  EXPECT_EQ(sensor.tag(), "Node");
  EXPECT_EQ(sensor.radius(), 20.0f);
  EXPECT_EQ(sensor.npc_controller(), &npc);
}

TEST_F(SensorTest, TheNearestTaggedObjectComesFirst) {
  engine::SceneObject& far = Node("Far", 5);
  engine::SceneObject& near = Node("Near", -3);
  // The closest of the three, but with another tag, so it must not appear in either list.
  engine::SceneObject& chair = Node("Chair", 1, "Untagged");
  sensor.OnTriggerEnter(far);
  sensor.OnTriggerEnter(chair);
  sensor.OnTriggerEnter(near);

  // This list keeps the order of entry; sorting by distance happens in a separate list.
  EXPECT_EQ(sensor.game_objects, (std::vector<engine::SceneObject*>{&far, &near}));
  ASSERT_TRUE(sensor.HasNextObject());
  EXPECT_EQ(sensor.GetNextObject(), &near);
  EXPECT_EQ(sensor.unccupied_valid_game_objects.front(), &far);  // farthest first
}

TEST_F(SensorTest, EntriesRepeatAndALeavingObjectLosesItsFirstOccurrence) {
  engine::SceneObject& a = Node("A", 1);
  engine::SceneObject& b = Node("B", 2);
  sensor.OnTriggerEnter(a);
  sensor.OnTriggerEnter(b);
  sensor.OnTriggerEnter(a);
  // The list holds A, B, A. Removing the first A leaves B, A, so an object that entered twice is
  // still present after one exit.
  sensor.OnTriggerExit(a);
  EXPECT_EQ(sensor.game_objects, (std::vector<engine::SceneObject*>{&b, &a}));
  sensor.OnTriggerExit(Node("Stranger", 3));  // never entered: nothing changes
  EXPECT_EQ(sensor.game_objects.size(), 2u);
}

TEST_F(SensorTest, DestroyedOrDeactivatedObjectsAreDropped) {
  // Each case loses the object in its own way. The lambdas capture nothing, as plain function
  // pointers require, so the host is passed in.
  struct Case {
    const char* name;
    void (*lose)(engine::Host&, engine::SceneObject&);
  };
  const Case cases[] = {
      {"destroyed", [](engine::Host& host, engine::SceneObject& o) { host.Destroy(o); }},
      {"deactivated", [](engine::Host&, engine::SceneObject& o) { o.SetActive(false); }},
      {"under a deactivated parent",
       [](engine::Host& host, engine::SceneObject& o) {
         // Only the parent is switched off; the object's own flag is untouched, so the sensor has
         // to take the ancestors into account.
         engine::SceneObject& room = host.CreateObject("Room");
         o.SetParent(&room);
         room.SetActive(false);
       }},
      {"destroyed with its parent",
       [](engine::Host& host, engine::SceneObject& o) {
         engine::SceneObject& room = host.CreateObject("Room");
         o.SetParent(&room);
         host.Destroy(room);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh object for every case, since the previous one is gone or inactive.
    engine::SceneObject& only = Node("Only", 3);
    sensor.OnTriggerEnter(only);
    ASSERT_TRUE(sensor.HasNextObject());
    c.lose(host(), only);
    // The query comes before the look at the list, so the test holds whether a lost object leaves
    // at once or during the query.
    EXPECT_FALSE(sensor.HasNextObject());
    EXPECT_TRUE(sensor.game_objects.empty());
    EXPECT_EQ(sensor.GetNextObject(), nullptr);
  }
}

TEST_F(SensorTest, AnObjectDestroyedBetweenTheQueryAndThePickIsNotPicked) {
  engine::SceneObject& near = Node("Near", 1);
  engine::SceneObject& far = Node("Far", 4);
  sensor.OnTriggerEnter(near);
  sensor.OnTriggerEnter(far);
  // The query has already accepted both objects when the nearer one is destroyed, so the pick has
  // to check again and fall back to the farther one.
  ASSERT_TRUE(sensor.HasNextObject());
  host().Destroy(near);
  EXPECT_EQ(sensor.GetNextObject(), &far);
}

TEST_F(SensorTest, TheNextPointOfInterestBecomesTheTarget) {
  FSM::Decision::HasNextPointOfInterest has_next;
  FSM::Decision::HasReachedEnd reached_end;
  EXPECT_FALSE(has_next.Decide(npc));
  EXPECT_TRUE(reached_end.Decide(npc));

  engine::SceneObject& desk = Node("Desk", 3);
  sensor.OnTriggerEnter(Node("Door", 5));
  sensor.OnTriggerEnter(desk);
  EXPECT_FALSE(reached_end.Decide(npc));
  // This decision also acts: when it finds a point it stores it as the character's target, here
  // the desk at 3 and not the door at 5.
  EXPECT_TRUE(has_next.Decide(npc));
  EXPECT_EQ(npc.current_target, &desk);
}

TEST_F(SensorTest, TheGenericSensorCallsBackAfterUpdatingItsList) {
  auto& generic =
      host().CreateObject("Watcher").AddComponent<FSM::InteractionColliderGeneric>();
  generic.Setup("Guest", 4);
  std::vector<std::string> heard;
  // The list size is recorded inside the callback: 1 on entering and 0 on leaving show that the
  // list is updated first.
  generic.AddActionOnEnter({nullptr, "First"}, [&](engine::SceneObject& o) {
    heard.push_back("enter " + o.name() + " " + std::to_string(generic.game_objects.size()));
  });
  generic.AddActionOnEnter({nullptr, "Second"},
                           [&](engine::SceneObject& o) { heard.push_back("again " + o.name()); });
  generic.AddActionOnExit({nullptr, "Exit"}, [&](engine::SceneObject& o) {
    heard.push_back("exit " + o.name() + " " + std::to_string(generic.game_objects.size()));
  });
  engine::SceneObject& guest = Node("Guest1", 1, "Guest");
  generic.OnTriggerEnter(Node("Staff", 1));  // another tag: no callback
  generic.OnTriggerEnter(guest);
  generic.OnTriggerExit(guest);
  // The two enter callbacks run in the order in which they were added.
  EXPECT_EQ(heard, (std::vector<std::string>{"enter Guest1 1", "again Guest1", "exit Guest1 0"}));
}

}  // namespace
