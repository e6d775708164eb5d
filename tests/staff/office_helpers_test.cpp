// Two small office components: the contact tracker that keeps the colliders in its trigger
// volume (only tagged ones when it is told to), and the boss-call button shown while its upgrade
// is owned and hidden by its own tap.
#include <gtest/gtest.h>

#include <string>

#include "core/component_listener.hpp"
#include "core/game_event_button.hpp"
#include "staff/call_boss_button.hpp"
#include "staff/collision_manager.hpp"
#include "support/fixtures.hpp"

namespace {

// The trigger is a sphere of radius 1 that stays where it was created, and tests move visitors in
// and out of it.
class CollisionManagerTest : public testing_support::HostTest {
 protected:
  CollisionManagerTest() {
    engine::SceneObject& area = host().CreateObject("Area");
    auto& sphere = area.AddComponent<engine::SphereCollider>();
    sphere.radius = 1.0f;
    sphere.is_trigger = true;
    tracker = &area.AddComponent<NPC::CollisionManager>();
    // Arrivals and departures both raise this event, so the count alone does not tell which
    // happened.
    tracker->OnCollidersChanged.Add({this, "Count"}, [this] { ++changes; });
  }

  engine::SceneObject& Visitor(const std::string& name, const std::string& tag, int layer) {
    engine::SceneObject& visitor = host().CreateObject(name);
    visitor.set_tag(tag);
    visitor.set_layer(layer);
    // With radius 0.2 at x = 5 a visitor starts well outside the trigger, so creating one is not a
    // contact.
    visitor.set_position({5, 0, 0});
    visitor.AddComponent<engine::SphereCollider>().radius = 0.2f;
    return visitor;
  }

  NPC::CollisionManager* tracker = nullptr;
  int changes = 0;
};

TEST_F(CollisionManagerTest, KeepsTheMonitoredCollidersInsideAndTellsEachChange) {
  struct Case {
    std::vector<std::string> monitored;
    bool tracks_chair;
  };
  // An empty tag list means every collider is tracked, not none.
  for (const Case& c : {Case{{}, true}, Case{{"NPC"}, false}}) {
    SCOPED_TRACE(c.monitored.empty() ? "every tag" : "only NPC");
    tracker->tags_to_monitor = c.monitored;
    tracker->ClearCollisions();
    changes = 0;
    engine::SceneObject& ada = Visitor("Ada", "NPC", 3);
    engine::SceneObject& chair = Visitor("Chair", "Furniture", 5);
    ada.set_position({0, 0, 0});
    chair.set_position({0.5f, 0, 0});
    StepFrames(2);
    EXPECT_TRUE(tracker->currently_colliding());
    EXPECT_EQ(tracker->active_collisions.size(), c.tracks_chair ? 2u : 1u);
    // The argument is a bit mask, so layer 3 is asked for as 1 << 3.
    EXPECT_TRUE(tracker->IsCollidingOnLayer(1 << 3));
    EXPECT_EQ(tracker->IsCollidingOnLayer(1 << 5), c.tracks_chair);
    EXPECT_FALSE(tracker->IsCollidingOnLayer(1 << 4));

    ada.set_position({5, 0, 0});  // walks away
    host().Destroy(chair);        // and the chair is gone: it leaves too
    StepFrames(2);
    EXPECT_FALSE(tracker->currently_colliding());
    // With every tag tracked, two arrivals and two departures make 4. With only NPC, the chair is
    // ignored both ways, which leaves Ada's 2.
    EXPECT_EQ(changes, c.tracks_chair ? 4 : 2);
    // Ada is already outside, so removing her changes no count. It keeps the next case from
    // starting with a leftover visitor.
    host().Destroy(ada);
    StepFrames(1);
  }
}

TEST_F(CollisionManagerTest, ClearingForgetsWithoutTellingAnyone) {
  Visitor("Ada", "NPC", 0).set_position({0, 0, 0});
  StepFrames(2);
  ASSERT_EQ(changes, 1);
  tracker->ClearCollisions();
  EXPECT_FALSE(tracker->currently_colliding());
  EXPECT_EQ(changes, 1);
}

// The assets outlive the host, whose objects listen to them until it is gone.
struct BossCallAssets {
  IdleAttribute attribute;
  IdleAttributeList list;
  Utilities::Generic::SharedInt tier;
  GameEvent call_boss;
};

// Bases are built in the order written and destroyed in reverse, so BossCallAssets must stay
// before HostTest for the assets to outlast the host.
class CallBossButtonTest : protected BossCallAssets, public testing_support::HostTest {
 protected:
  CallBossButtonTest() {
    attribute.tier_attributes.resize(1);
    attribute.tier_attributes[0].max_level = 3;
    // Tier index 0 has no upgrade and index 1 has the attribute. The null entry is a case the
    // button must cope with.
    list.list = {nullptr, &attribute};
    engine::SceneObject& object = host().CreateObject("Call Boss");
    // The object stays inactive while its parts are wired. Start activates it once every pointer
    // is set.
    object.SetActive(false);
    show_hide = &object.AddComponent<engine::ui::ShowHide>();
    object.AddComponent<engine::ui::Button>();
    auto& event_button = object.AddComponent<GameEventButton>();
    event_button._game_event = &call_boss;
    button = &object.AddComponent<NPC::CallBossButton>();
    button->_canvas_group_controller = show_hide;
    button->_curr_tier_index = &tier;
    button->_idle_attribute_list = &list;
    button->_game_event_button = &event_button;
    // The listener sits on an object of its own, which is active while the button's object is not.
    host().CreateObject("Ears").AddComponent<ComponentListener>().Add(call_boss,
                                                                      [this] { ++calls; });
  }
  void Start() {
    button->object().SetActive(true);
    StepFrames(1);
  }

  engine::ui::ShowHide* show_hide = nullptr;
  NPC::CallBossButton* button = nullptr;
  int calls = 0;
};

TEST_F(CallBossButtonTest, ShownOnlyWhileTheCurrentTiersUpgradeIsOwned) {
  struct Case {
    int tier_index;
    int level;
    bool shown;
  };
  // In order: owned, not bought yet, a null list entry, an index past the two-entry list, and a
  // negative index. The last three must hide the button without reading an attribute.
  for (const Case& c : {Case{1, 1, true}, Case{1, 0, false}, Case{0, 1, false}, Case{7, 1, false},
                        Case{-1, 1, false}}) {
    SCOPED_TRACE(testing::Message() << "tier " << c.tier_index << " level " << c.level);
    tier._value = c.tier_index;
    attribute.tier_attributes[0].curr_level = c.level;
    // Called directly on the inactive object, so this rule is tested without Start or any frame.
    button->UpdateButtonStatus();
    EXPECT_EQ(button->shown(), c.shown);
  }
}

TEST_F(CallBossButtonTest, ATapCallsTheBossAndHidesTheButtonUntilOfferedAgain) {
  tier._value = 1;
  attribute.tier_attributes[0].curr_level = 1;
  Start();
  ASSERT_TRUE(button->shown());
  // One click must do both things at once, raise the event and hide the button, as no frame is
  // stepped before the checks.
  button->_game_event_button->button()->Click();
  EXPECT_EQ(calls, 1);
  EXPECT_FALSE(button->shown());
  button->SetActive(true);
  EXPECT_TRUE(button->shown());
}

}  // namespace
