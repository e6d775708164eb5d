/*
 * Checks the object pools, the registries that keep one pool per template, and the delayed and
 * repeating actions. Templates sit under a switched-off parent, parked copies under the pool's own
 * object, and copies in use under the world or another parent. Get takes a parked object or copies
 * the template, and Return switches the object off and parks it for the next Get. The tests follow
 * objects through that cycle by checking their parent, active state and name. Time is stepped by
 * hand, so delays can be checked from both sides.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/object_pooler.hpp"
#include "core/object_pooler_dictionary.hpp"
#include "core/timed_actions.hpp"
#include "support/fixtures.hpp"

namespace {

using engine::SceneObject;
using engine::ui::RectTransform;
using testing_support::HostTest;
using namespace Utilities;
using namespace Utilities::Pooler;

// Writes the object's name into a journal whenever it is switched off.
class DisableJournal : public engine::Component {
 public:
  std::vector<std::string>* journal = nullptr;
  void OnDisable() override {
    // The journal may be null: it is assigned after the component is added, and the timed action
    // test never assigns one.
    if (journal != nullptr) journal->push_back(name());
  }
};

class PoolTest : public HostTest {
 protected:
  // The initialisers depend on the declaration order of the members: coin_ is created as a child
  // of templates_, so templates_ must be declared first.
  PoolTest()
      : templates_(host().CreateObject("Templates")),
        coin_(templates_.CreateChild("Coin")),
        pools_(host().CreateObject("Pools")),
        world_(host().CreateObject("World")) {
    templates_.SetActive(false);  // templates sit switched off; their copies come out active
    // A scale of 2 makes the registries' reset to 1 visible; a copy that kept the template's scale
    // would fail those checks.
    coin_.set_local_scale(glm::vec3(2.0f));
  }

  SceneObject& templates_;
  SceneObject& coin_;
  SceneObject& pools_;
  SceneObject& world_;
};

// The glm constructor takes w first, so this is the rotation that turns nothing.
const glm::quat kIdentity{1.0f, 0.0f, 0.0f, 0.0f};
const glm::quat kTurned = glm::angleAxis(1.0f, glm::vec3(0.0f, 1.0f, 0.0f));

TEST_F(PoolTest, AReturnedObjectIsReusedRepositionedAndSwitchedOff) {
  auto& pool = pools_.AddComponent<ObjectPooler>();
  pool.Setup(&coin_, &world_);

  // The last argument asks for a unique name. No parent is given, so the one from Setup is used.
  SceneObject* first = pool.Get({1, 2, 3}, kIdentity, true);
  ASSERT_NE(first, nullptr);
  EXPECT_FALSE(first->active_self());
  EXPECT_EQ(first->parent(), &world_);
  EXPECT_EQ(first->local_position(), glm::vec3(1, 2, 3));
  // Searching backwards from position 0 can only match at the start, which makes this a prefix
  // test.
  EXPECT_EQ(first->name().rfind("Coin", 0), 0u);
  EXPECT_GT(first->name().size(), 4u);  // a unique identifier follows the template's name
  first->SetActive(true);

  pool.Return(first);
  EXPECT_FALSE(first->active_self());
  EXPECT_EQ(first->parent(), &pools_);
  EXPECT_TRUE(pool.GetActive().empty());

  SceneObject& other_parent = host().CreateObject("Shelf");
  // A parent passed to Get takes precedence over the one from Setup.
  SceneObject* again = pool.Get({4, 5, 6}, kTurned, &other_parent, false);
  EXPECT_EQ(again, first);
  EXPECT_FALSE(again->active_self());
  EXPECT_EQ(again->parent(), &other_parent);
  EXPECT_EQ(again->local_position(), glm::vec3(4, 5, 6));
  EXPECT_EQ(again->local_rotation(), kTurned);
  EXPECT_EQ(pool.GetActive(), std::vector<SceneObject*>{again});

  // Nothing is parked any more, so the pool has to copy the template, and without the unique flag
  // the copy keeps the plain name.
  SceneObject* fresh = pool.Get({0, 0, 0}, kIdentity, &other_parent, false);
  EXPECT_NE(fresh, first);
  EXPECT_EQ(fresh->name(), "Coin");
}

TEST_F(PoolTest, AForeignObjectIsOnlySwitchedOffAndAMissingParentIsReported) {
  auto& pool = pools_.AddComponent<ObjectPooler>();
  pool.Setup(&coin_);
  SceneObject& stranger = world_.CreateChild("Stranger");

  // The pool did not hand this object out, so it keeps its parent and never enters the parked
  // list.
  pool.Return(&stranger);
  EXPECT_FALSE(stranger.active_self());
  EXPECT_EQ(stranger.parent(), &world_);
  EXPECT_TRUE(pool._game_objects_pool.empty());

  // Neither Setup nor Get names a parent, so the result is null and callers must be ready for
  // that.
  EXPECT_EQ(pool.Get({0, 0, 0}, kIdentity, true), nullptr);
  EXPECT_TRUE(log().Contains("Pools Called with no parent in SETUP or GET"));
}

TEST_F(PoolTest, DestroyOnCompleteDestroysThePoolAndItsObjects) {
  auto& pool = pools_.AddComponent<ObjectPooler>();
  pool.Setup(&coin_, &world_);
  SceneObject* a = pool.Get({0, 0, 0}, kIdentity, false);
  SceneObject* b = pool.Get({0, 0, 0}, kIdentity, false);
  // This only marks the pool; the component goes once every object is back and a short delay has
  // passed.
  pool.DestroyOnComplete();

  pool.Return(a);
  // Half a second is longer than the removal delay measured below, so only the missing b keeps the
  // pool alive.
  StepSeconds(0.5);
  ASSERT_NE(pools_.GetComponent<ObjectPooler>(), nullptr);  // b is still out

  pool.Return(b);
  StepSeconds(0.15);
  ASSERT_NE(pools_.GetComponent<ObjectPooler>(), nullptr);
  // The pool was still there 0.15 s after the last return and is gone at 0.25 s. It is looked up
  // through its object each time, because the reference to it is no longer valid once it is
  // destroyed.
  StepSeconds(0.1);
  EXPECT_EQ(pools_.GetComponent<ObjectPooler>(), nullptr);
  EXPECT_EQ(pools_.child_count(), 0u);  // the parked copies went with it
}

TEST_F(PoolTest, ADestroyedPoolTakesEveryObjectItKnowsAndForgetsOnesFreedElsewhere) {
  auto& pool = pools_.AddComponent<ObjectPooler>();
  pool.Setup(&coin_, &world_);
  SceneObject* parked = pool.Get({0, 0, 0}, kIdentity, false);
  SceneObject* out = pool.Get({0, 0, 0}, kIdentity, false);
  SceneObject& elsewhere = host().CreateObject("Elsewhere");
  SceneObject* freed = pool.Get({0, 0, 0}, kIdentity, &elsewhere, false);
  pool.Return(parked);

  host().Destroy(elsewhere);  // frees a handed-out object behind the pool's back
  // The destroyed object has dropped out of the list without any Return.
  EXPECT_EQ(pool.GetActive(), std::vector<SceneObject*>{out});
  // Only the pointer value is compared here; the object behind it no longer exists and must not be
  // accessed.
  EXPECT_NE(freed, nullptr);

  host().Destroy(pools_);
  // The copy in use sat under the world, not under the pool, so the pool itself must have
  // destroyed it.
  EXPECT_EQ(world_.child_count(), 0u);
}

TEST_F(PoolTest, RegistryMakesOnePoolPerTemplateAndResetsScale) {
  auto& registry = pools_.AddComponent<ObjectPoolerDictionary>();
  ObjectPooler* pool = registry.GetObjectPooler(&coin_);
  ASSERT_NE(pool, nullptr);
  EXPECT_EQ(registry.GetObjectPooler(&coin_), pool);
  // The registry sets up each pool with its own object as the default parent.
  EXPECT_EQ(pool->_parent, &pools_);

  SceneObject* placed = registry.GetObjectAtPosition(&coin_, {7, 8, 9});
  EXPECT_EQ(placed->parent(), &pools_);
  EXPECT_EQ(placed->local_position(), glm::vec3(7, 8, 9));
  EXPECT_EQ(placed->local_scale(), glm::vec3(1.0f));
  EXPECT_NE(placed->name(), "Coin");

  SceneObject* held = registry.GetObjectWithParent(&coin_, &world_);
  EXPECT_EQ(held->parent(), &world_);
  EXPECT_EQ(held->local_position(), glm::vec3(0.0f));
  EXPECT_EQ(held->local_scale(), glm::vec3(1.0f));

  // If either argument is null, the call logs and changes nothing, so held stays where it is and
  // both copies still count as active below.
  registry.Return(&coin_, nullptr);
  registry.Return(nullptr, held);
  EXPECT_EQ(log().Count("Pools - Returning null gameobjects"), 2);
  EXPECT_EQ(held->parent(), &world_);
  EXPECT_EQ(pool->GetActive().size(), 2u);

  // A pool that destroyed itself is replaced by a fresh one.
  pool->DestroyOnComplete();
  // Returning everything meets the condition set by DestroyOnComplete, so the pool removes itself
  // during the wait. The old pointer must not be used after that.
  pool->ReturnAll();
  StepSeconds(0.5);
  ObjectPooler* replacement = registry.GetObjectPooler(&coin_);
  ASSERT_NE(replacement, nullptr);
  EXPECT_TRUE(replacement->GetActive().empty());
}

TEST_F(PoolTest, RegistryReturnsTheChildBeforeItsParentAndCanWait) {
  auto& registry = pools_.AddComponent<ObjectPoolerDictionary>();
  SceneObject& card = templates_.CreateChild("Card");
  std::vector<std::string> journal;
  SceneObject* parent = registry.GetObjectWithParent(&card, &world_);
  SceneObject* child = registry.GetObjectWithParent(&coin_, parent);
  // Copies are handed out switched off, and OnDisable fires only for an object that was active, so
  // both are switched on first.
  parent->SetActive(true);
  child->SetActive(true);
  parent->AddComponent<DisableJournal>().journal = &journal;
  child->AddComponent<DisableJournal>().journal = &journal;

  // Each object is passed together with the template it came from, which tells the registry which
  // pool takes it back.
  registry.ReturnAfterDelay(&card, parent, &coin_, child, 1.0f);
  StepSeconds(0.9, 0.1f);
  EXPECT_TRUE(journal.empty());
  // The steps add up to 0.9 s and then 1.1 s, on either side of the one second delay.
  StepSeconds(0.2, 0.1f);
  EXPECT_EQ(journal, (std::vector<std::string>{child->name(), parent->name()}));
  EXPECT_EQ(child->parent(), &pools_);
  EXPECT_EQ(parent->parent(), &pools_);
}

TEST_F(PoolTest, InterfacePoolPlacesByAnchoredPositionAndParksEveryReturn) {
  pools_.AddComponent<RectTransform>();
  coin_.AddComponent<RectTransform>();
  auto& registry = pools_.AddComponent<ObjectPoolerUIDictionary>();

  SceneObject* icon = registry.GetObjectAtPosition(&coin_, {10, 20, 30});
  ASSERT_NE(icon, nullptr);
  EXPECT_FALSE(icon->active_self());
  EXPECT_EQ(icon->parent(), &pools_);
  // An anchored position has two components, so the z value of 30 is dropped.
  EXPECT_EQ(icon->GetComponent<RectTransform>()->anchored_position, glm::vec2(10, 20));
  EXPECT_EQ(icon->local_scale(), glm::vec3(1.0f));
  EXPECT_NE(icon->name(), "Coin");

  ObjectPoolerUI* pool = registry.GetObjectPooler(&coin_);
  pool->Return(icon);
  pool->Return(icon);  // parked twice: the interface pool does not check
  // The same object is listed twice, so the next two calls to Get both hand it out.
  EXPECT_EQ(pool->_game_objects_pool, (std::vector<SceneObject*>{icon, icon}));

  auto& panel = world_.AddComponent<RectTransform>();
  SceneObject* reused = pool->Get({-5, 6, 0}, kIdentity, &panel);
  EXPECT_EQ(reused, icon);
  EXPECT_EQ(reused->parent(), &world_);
  EXPECT_EQ(reused->GetComponent<RectTransform>()->anchored_position, glm::vec2(-5, 6));

  // This form takes no position, so the object keeps (-5, 6) from the call before.
  SceneObject* moved = pool->Get(&panel);  // only re-parented
  EXPECT_EQ(moved, icon);
  EXPECT_EQ(moved->GetComponent<RectTransform>()->anchored_position, glm::vec2(-5, 6));

  // Both entries are used up, so this call makes a new copy under the registry's object.
  SceneObject* made = pool->Get();
  EXPECT_NE(made, icon);
  EXPECT_EQ(made->parent(), &pools_);
  EXPECT_FALSE(made->active_self());

  auto& bare = world_.CreateChild("Bare").AddComponent<ObjectPoolerUI>();
  bare.Setup(&coin_);
  EXPECT_EQ(bare.Get(), nullptr);
  EXPECT_TRUE(log().Contains("Bare Called with no parent in SETUP or GET"));
}

// --- Timed actions ---------------------------------------------------------------------------

TEST_F(PoolTest, TimedActionsRunOnGameTimeAndStopWithTheirObject) {
  // Routines need a component to run on; this one serves purely as their owner.
  auto& owner = world_.AddComponent<DisableJournal>();
  std::vector<double> once, every;
  TimedActions::DoAfterDelay(owner, 1.5f, [&] { once.push_back(host().time().time); });
  TimedActions::DoEvery(owner, 2.0f, [&] { every.push_back(host().time().time); });

  StepSeconds(6.5, 0.25f);
  // Steps of 0.25 s have an exact binary form, so the recorded times can be compared for equality.
  EXPECT_EQ(once, std::vector<double>{1.5});
  EXPECT_EQ(every, (std::vector<double>{2, 4, 6}));

  world_.SetActive(false);
  StepSeconds(4, 0.25f);
  world_.SetActive(true);
  StepSeconds(4, 0.25f);
  // The actions ran at 2, 4 and 6. Switching the object off ended the routine, and switching it on
  // again did not restart it, so eight more seconds add nothing.
  EXPECT_EQ(every.size(), 3u);

  engine::RoutineHandle handle =
      TimedActions::DoEvery(owner, 1.0f, [&] { every.push_back(host().time().time); });
  StepSeconds(1, 0.25f);
  // One second gave one run, the fourth entry; after the stop, three more seconds must not add
  // another.
  owner.StopRoutine(handle);
  StepSeconds(3, 0.25f);
  EXPECT_EQ(every.size(), 4u);
}

}  // namespace
