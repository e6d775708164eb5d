#include "engine/physics.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "support/fixtures.hpp"

namespace {

using engine::BoxCollider;
using engine::CapsuleCollider;
using engine::Collider;
using engine::LayerBit;
using engine::Ray;
using engine::SceneObject;
using engine::SphereCollider;
using glm::vec3;

using Lines = std::shared_ptr<std::vector<std::string>>;

// Writes what its trigger volume hears into a shared journal: "Sensor enters Ball". The journal
// lives as long as its writers (the host tears its objects down after the test's own members).
class Journal : public engine::Component, public engine::TriggerListener {
 public:
  explicit Journal(Lines lines) : lines_(std::move(lines)) {}
  void OnTriggerEnter(Collider& other) override {
    lines_->push_back(object().name() + " enters " + other.object().name());
  }
  void OnTriggerExit(Collider& other) override {
    lines_->push_back(object().name() + " exits " + other.object().name());
  }

 private:
  Lines lines_;
};

class PhysicsTest : public testing_support::HostTest {
 protected:
  SceneObject& Object(const std::string& name, const vec3& at, int layer = 0) {
    SceneObject& o = host().CreateObject(name);
    o.set_position(at);
    o.set_layer(layer);
    return o;
  }
  SphereCollider& Sphere(const std::string& name, const vec3& at, float radius, int layer = 0) {
    auto& s = Object(name, at, layer).AddComponent<SphereCollider>();
    s.radius = radius;
    return s;
  }
  // A sphere trigger volume whose object keeps a journal.
  SphereCollider& Sensor(const std::string& name, const vec3& at, float radius) {
    SphereCollider& s = Sphere(name, at, radius);
    s.is_trigger = true;
    s.object().AddComponent<Journal>(journal_);
    return s;
  }
  engine::Physics& physics() { return host().physics(); }
  const Lines& journal() const { return journal_; }
  std::vector<std::string> TakeJournal() { return std::exchange(*journal_, {}); }

 private:
  Lines journal_ = std::make_shared<std::vector<std::string>>();
};

TEST_F(PhysicsTest, RayCastHitsTheNearestColliderOfTheMaskWithinReach) {
  // Along +z from the origin: a box on layer 2 at 3 m, a sphere on layer 1 at 5 m and a standing
  // capsule on layer 1 at 8 m; a sphere on layer 4 beside the ray.
  Object("Desk", vec3(0, 0, 3), 2).AddComponent<BoxCollider>();
  Sphere("Ball", vec3(0, 0, 5), 0.5f, 1);
  auto& capsule = Object("Staff", vec3(0, 0, 8), 1).AddComponent<CapsuleCollider>();
  capsule.radius = 0.25f;
  Sphere("Aside", vec3(2, 0, 4), 0.5f, 4);
  struct Case {
    const char* name;
    engine::LayerMask mask;
    float max_distance;
    const char* hit;  // null: no hit
    float distance;
  };
  const Case cases[] = {
      {"every layer", engine::kAllLayers, 100, "Desk", 2.5f},
      {"layer 1 passes the desk", LayerBit(1), 100, "Ball", 4.5f},
      {"layer 1 but too short", LayerBit(1), 4.0f, nullptr, 0},
      {"exactly long enough", LayerBit(1), 4.5f, "Ball", 4.5f},
      {"a layer nothing is on", LayerBit(3), 100, nullptr, 0},
      {"layers 1 and 2, short of both", LayerBit(1) | LayerBit(2), 2.0f, nullptr, 0},
      {"no layers", 0, 100, nullptr, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto hit = physics().Raycast(Ray{vec3(0), vec3(0, 0, 2)}, c.max_distance, c.mask);
    if (c.hit == nullptr) {
      EXPECT_FALSE(hit.has_value());
      continue;
    }
    ASSERT_TRUE(hit.has_value());
    EXPECT_EQ(hit->object->name(), c.hit);
    EXPECT_EQ(hit->collider->object().name(), c.hit);
    EXPECT_NEAR(hit->distance, c.distance, 1e-4f);
    EXPECT_NEAR(hit->point.z, c.distance, 1e-4f);
    EXPECT_NEAR(hit->normal.z, -1.0f, 1e-4f);
  }
  // With the ball gone, layer 1 reaches the capsule's round side.
  host().Destroy(*host().FindObject("Ball"));
  const auto hit = physics().Raycast(Ray{vec3(0), vec3(0, 0, 1)}, 100, LayerBit(1));
  ASSERT_TRUE(hit.has_value());
  EXPECT_EQ(hit->object, &capsule.object());
  EXPECT_NEAR(hit->distance, 7.75f, 1e-4f);
}

TEST_F(PhysicsTest, RayCastFollowsTheShapesAsPlacedAndSkipsWhatItShouldNot) {
  // A cube turned 45 degrees about the up axis shows its edge at 5 - sqrt(2)/2.
  SceneObject& cube = Object("Cube", vec3(0, 0, 5));
  cube.AddComponent<BoxCollider>();
  cube.set_rotation(glm::angleAxis(glm::radians(45.0f), vec3(0, 1, 0)));
  // A capsule lying along x, scaled twice: radius 1, from x = -2 to 2, at height 3 above z = 10.
  SceneObject& lying = Object("Lying", vec3(0, 3, 10));
  auto& capsule = lying.AddComponent<CapsuleCollider>();
  capsule.direction = 0;
  lying.set_local_scale(vec3(2));
  // A sphere with an offset centre, on a child of a moved parent.
  SceneObject& parent = Object("Parent", vec3(10, 0, 0));
  SceneObject& child = parent.CreateChild("Child");
  auto& offset = child.AddComponent<SphereCollider>();
  offset.center = vec3(0, 0, 2);
  // A trigger volume around the origin and a disabled collider on the way to the cube.
  auto& trigger = Sphere("Area", vec3(0), 3.0f);
  trigger.is_trigger = true;
  Object("Off", vec3(0, 0, 2)).AddComponent<BoxCollider>().SetEnabled(false);
  SceneObject& inactive = Object("Inactive", vec3(0, 0, 1));
  inactive.AddComponent<BoxCollider>();
  inactive.SetActive(false);

  struct Case {
    const char* name;
    Ray ray;
    engine::QueryTriggers triggers;
    const char* hit;
    float distance;
  };
  const Case cases[] = {
      {"turned cube", {vec3(0), vec3(0, 0, 1)}, engine::QueryTriggers::kIgnore, "Cube",
       5.0f - 0.70710678f},
      {"lying capsule from above", {vec3(0.5f, 10, 10), vec3(0, -1, 0)},
       engine::QueryTriggers::kIgnore, "Lying", 6.0f},
      {"lying capsule's round end", {vec3(-10, 3, 10), vec3(1, 0, 0)},
       engine::QueryTriggers::kIgnore, "Lying", 8.0f},
      {"past the capsule's end", {vec3(2.5f, 10, 10), vec3(0, -1, 0)},
       engine::QueryTriggers::kIgnore, nullptr, 0},
      {"offset sphere on a child", {vec3(10, 5, 2), vec3(0, -1, 0)},
       engine::QueryTriggers::kIgnore, "Child", 4.5f},
      {"the trigger when asked, from outside", {vec3(0, 0, -5), vec3(0, 0, 1)},
       engine::QueryTriggers::kCollide, "Area", 2.0f},
      {"from inside the trigger, the cube", {vec3(0), vec3(0, 0, 1)},
       engine::QueryTriggers::kCollide, "Cube", 5.0f - 0.70710678f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto hit = physics().Raycast(c.ray, 100, engine::kAllLayers, c.triggers);
    if (c.hit == nullptr) {
      EXPECT_FALSE(hit.has_value());
      continue;
    }
    ASSERT_TRUE(hit.has_value());
    EXPECT_EQ(hit->object->name(), c.hit);
    EXPECT_NEAR(hit->distance, c.distance, 1e-4f);
  }
  // Bad rays hit nothing.
  EXPECT_FALSE(physics().Raycast(Ray{vec3(0), vec3(0)}, 100).has_value());
  EXPECT_FALSE(physics().Raycast(Ray{vec3(0), vec3(0, 0, 1)}, -1).has_value());
}

TEST_F(PhysicsTest, TriggerHearsEntersAndExitsInOrder) {
  Sensor("Sensor", vec3(0), 1.0f);
  SphereCollider& a = Sphere("A", vec3(5, 0, 0), 0.25f);
  SphereCollider& b = Sphere("B", vec3(6, 0, 0), 0.25f);
  SphereCollider& c = Sphere("C", vec3(7, 0, 0), 0.25f);
  StepFrames(1);
  EXPECT_TRUE(TakeJournal().empty());

  b.object().set_position(vec3(0.5f, 0, 0));
  StepFrames(1);
  EXPECT_EQ(TakeJournal(), (std::vector<std::string>{"Sensor enters B"}));
  // C and A come in on the same frame: they enter in the order they were enabled.
  c.object().set_position(vec3(0, 0, 0.5f));
  a.object().set_position(vec3(1.2f, 0, 0));  // touching the edge counts (1 + 0.25 > 1.2)
  StepFrames(1);
  EXPECT_EQ(TakeJournal(), (std::vector<std::string>{"Sensor enters A", "Sensor enters C"}));
  StepFrames(2);
  EXPECT_TRUE(TakeJournal().empty());  // staying inside says nothing

  // A and B leave together: they exit in the order they entered.
  a.object().set_position(vec3(5, 0, 0));
  b.object().set_position(vec3(6, 0, 0));
  StepFrames(1);
  EXPECT_EQ(TakeJournal(), (std::vector<std::string>{"Sensor exits B", "Sensor exits A"}));
  ASSERT_EQ(host().FindObject("Sensor")->GetComponent<SphereCollider>()->inside().size(), 1u);

  // A deactivated object leaves at the next frame; a destroyed one leaves as it goes.
  b.object().set_position(vec3(0, 0, -0.5f));
  StepFrames(1);
  TakeJournal();
  b.object().SetActive(false);
  EXPECT_TRUE(TakeJournal().empty());
  StepFrames(1);
  EXPECT_EQ(TakeJournal(), (std::vector<std::string>{"Sensor exits B"}));
  host().Destroy(c.object());
  EXPECT_EQ(TakeJournal(), (std::vector<std::string>{"Sensor exits C"}));
  StepFrames(1);
  EXPECT_TRUE(TakeJournal().empty());
  // Back on, B enters again.
  b.object().SetActive(true);
  StepFrames(1);
  EXPECT_EQ(TakeJournal(), (std::vector<std::string>{"Sensor enters B"}));
}

TEST_F(PhysicsTest, TriggersAreEvaluatedInTheOrderTheyWereEnabled) {
  Sensor("Second", vec3(0, 0, 1), 2.0f);
  SphereCollider& first = Sensor("First", vec3(0, 0, -1), 2.0f);
  // The sensors overlap each other: each hears the other, and its own object's colliders are
  // not reported.
  first.object().AddComponent<BoxCollider>();
  StepFrames(1);
  // Second meets both of First's colliders, in the order they were enabled.
  EXPECT_EQ(TakeJournal(), (std::vector<std::string>{"Second enters First", "Second enters First",
                                                     "First enters Second"}));

  Sphere("Visitor", vec3(0), 0.1f);
  StepFrames(1);
  EXPECT_EQ(TakeJournal(),
            (std::vector<std::string>{"Second enters Visitor", "First enters Visitor"}));

  // A trigger switched off lets go of what it holds, and its journal (off too) still hears it.
  first.object().SetActive(false);
  StepFrames(1);
  EXPECT_EQ(TakeJournal(),
            (std::vector<std::string>{"Second exits First", "Second exits First",
                                      "First exits Second", "First exits Visitor"}));
  // A destroyed trigger says nothing more and is not heard of again.
  host().Destroy(*host().FindObject("Second"));
  EXPECT_TRUE(TakeJournal().empty());
  host().Destroy(*host().FindObject("Visitor"));
  StepFrames(2);
  EXPECT_TRUE(TakeJournal().empty());
}

TEST_F(PhysicsTest, DestroyingDuringAFrameDefersTheExitToTheDestruction) {
  // A journal entry that removes what entered: the exit comes when the host destroys it at the
  // end of the frame, not while the trigger is still telling its listeners.
  class Eater : public engine::Component, public engine::TriggerListener {
   public:
    explicit Eater(Lines lines) : lines_(std::move(lines)) {}
    void OnTriggerEnter(Collider& other) override {
      lines_->push_back("eats " + other.object().name());
      host().Destroy(other.object());
    }
    void OnTriggerExit(Collider& other) override {
      lines_->push_back("lost " + other.object().name());
    }

   private:
    Lines lines_;
  };
  const Lines lines = std::make_shared<std::vector<std::string>>();
  SphereCollider& mouth = Sphere("Mouth", vec3(0), 1.0f);
  mouth.is_trigger = true;
  mouth.object().AddComponent<Eater>(lines);
  Sphere("Crumb", vec3(0.5f, 0, 0), 0.1f);
  Sphere("Biscuit", vec3(-0.5f, 0, 0), 0.1f);
  StepFrames(1);
  EXPECT_EQ(*lines, (std::vector<std::string>{"eats Crumb", "eats Biscuit", "lost Crumb",
                                             "lost Biscuit"}));
  EXPECT_EQ(host().FindObject("Crumb"), nullptr);
}

// Colliders that stand still keep their state from frame to frame, so every other change that
// moves a shape must still be noticed: a size, a parent's move, a collider made a trigger.
TEST_F(PhysicsTest, TriggersNoticeChangesThatAreNotMoves) {
  SphereCollider& sensor = Sensor("Sensor", vec3(0), 1.0f);
  SphereCollider& ball = Sphere("Ball", vec3(2, 0, 0), 0.5f);
  SceneObject& cart = Object("Cart", vec3(0, 0, 6));
  SceneObject& crate = cart.CreateChild("Crate");
  crate.AddComponent<BoxCollider>();
  StepFrames(2);
  EXPECT_TRUE(TakeJournal().empty());

  ball.radius = 1.5f;  // grows to touch the sensor
  StepFrames(1);
  EXPECT_EQ(TakeJournal(), (std::vector<std::string>{"Sensor enters Ball"}));
  sensor.radius = 0.25f;  // the sensor shrinks away from it
  StepFrames(1);
  EXPECT_EQ(TakeJournal(), (std::vector<std::string>{"Sensor exits Ball"}));
  sensor.center = vec3(0.5f, 0, 0);  // and reaches it again from an offset centre
  StepFrames(1);
  EXPECT_EQ(TakeJournal(), (std::vector<std::string>{"Sensor enters Ball"}));

  cart.set_position(vec3(0, 0, 0.5f));  // the crate rides in with its parent
  StepFrames(1);
  EXPECT_EQ(TakeJournal(), (std::vector<std::string>{"Sensor enters Crate"}));
  cart.set_position(vec3(40, 0, 40));  // and far away, out of every cell it was in
  StepFrames(1);
  EXPECT_EQ(TakeJournal(), (std::vector<std::string>{"Sensor exits Crate"}));

  // A ball made a trigger where it stands finds the sensor and is found by it, once each way.
  ball.object().AddComponent<Journal>(journal());
  ball.is_trigger = true;
  StepFrames(2);
  EXPECT_EQ(TakeJournal(), (std::vector<std::string>{"Ball enters Sensor"}));
  ASSERT_EQ(ball.inside().size(), 1u);
  EXPECT_EQ(ball.inside()[0], &sensor);
  ball.is_trigger = false;  // no longer a trigger, it lets go of the sensor
  StepFrames(1);
  EXPECT_EQ(TakeJournal(), (std::vector<std::string>{"Ball exits Sensor"}));
  EXPECT_EQ(sensor.inside().size(), 1u);
}

// The broad phase finds exactly what testing every pair finds, however the cells fall.
TEST_F(PhysicsTest, TriggerContentsMatchTestingEveryPair) {
  std::mt19937 random(7);
  std::uniform_real_distribution<float> where(-10, 10), size(0.1f, 1.5f);
  std::vector<SphereCollider*> sensors;
  std::vector<Collider*> bodies;
  for (int i = 0; i < 30; ++i) sensors.push_back(&Sensor("S" + std::to_string(i),
                                                         vec3(where(random), 0, where(random)),
                                                         size(random)));
  for (int i = 0; i < 60; ++i) {
    SceneObject& o = Object("B" + std::to_string(i), vec3(where(random), 0, where(random)));
    if (i % 3 == 0) {
      o.AddComponent<SphereCollider>().radius = size(random);
    } else if (i % 3 == 1) {
      o.AddComponent<BoxCollider>().size = vec3(size(random), 1, size(random) * 3);
      o.set_rotation(glm::angleAxis(where(random), vec3(0, 1, 0)));
    } else {
      auto& c = o.AddComponent<CapsuleCollider>();
      c.direction = 2;
      c.height = size(random) * 4;
      c.radius = 0.2f;
    }
    bodies.push_back(o.GetComponent<Collider>());
  }
  // One wall spans the whole floor, more cells than a collider is filed under.
  SceneObject& wall = Object("Wall", vec3(0));
  wall.AddComponent<BoxCollider>().size = vec3(40, 3, 0.2f);
  bodies.push_back(wall.GetComponent<Collider>());

  const auto overlaps = [](const SphereCollider& s, const Collider& other) {
    // Sample the other shape's surface densely enough for these sizes: closest point tests.
    const vec3 c = s.object().position();
    const vec3 p = other.object().position();
    const glm::quat back = glm::inverse(other.object().rotation());
    const vec3 local = back * (c - p);
    float distance = 0;
    if (const auto* sphere = dynamic_cast<const SphereCollider*>(&other)) {
      distance = glm::length(local) - sphere->radius;
    } else if (const auto* box = dynamic_cast<const BoxCollider*>(&other)) {
      distance = glm::length(local - glm::clamp(local, -box->size / 2.0f, box->size / 2.0f));
    } else {
      const auto& capsule = static_cast<const CapsuleCollider&>(other);
      const float half = std::max(capsule.height / 2 - capsule.radius, 0.0f);
      const vec3 core(0, 0, std::clamp(local.z, -half, half));
      distance = glm::length(local - core) - capsule.radius;
    }
    return distance <= s.radius;
  };
  for (const float cell : {2.0f, 0.25f, 7.0f}) {
    physics().set_cell_size(cell);
    for (int frame = 0; frame < 4; ++frame) {
      // Every body moves on the first frame; then only some bodies and some sensors move, so
      // that pairs of still colliders carry over from frame to frame.
      for (Collider* body : bodies)
        if (body != bodies.back() && (frame == 0 || random() % 3 == 0))
          body->object().set_position(vec3(where(random), 0, where(random)));
      for (SphereCollider* sensor : sensors)
        if (frame > 0 && random() % 4 == 0)
          sensor->object().set_position(vec3(where(random), 0, where(random)));
      StepFrames(1);
      for (SphereCollider* sensor : sensors) {
        std::vector<const Collider*> expected;
        for (Collider* body : bodies)
          if (overlaps(*sensor, *body)) expected.push_back(body);
        for (SphereCollider* other : sensors)
          if (other != sensor &&
              glm::distance(other->object().position(), sensor->object().position()) <=
                  other->radius + sensor->radius)
            expected.push_back(other);
        std::vector<const Collider*> inside(sensor->inside().begin(), sensor->inside().end());
        std::sort(expected.begin(), expected.end());
        std::sort(inside.begin(), inside.end());
        EXPECT_EQ(inside, expected) << sensor->object().name() << " with cells of " << cell;
      }
    }
  }
}

}  // namespace
