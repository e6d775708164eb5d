/*
 * Drives an engine host frame by frame and checks what its objects, components and routines do,
 * and in which order. Many of the tests hand a shared journal to their components, which append a
 * string for each hook, and then compare the whole journal, so that an extra, missing or reordered
 * call fails. Frames pass through StepFrames and StepSeconds; calls made between them, such as
 * SetActive or Destroy, show their effect at once. The time tests instead count the ticks of one
 * endless routine and compare them with the clocks. Journals are cleared midway where only the
 * later hooks matter.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/host.hpp"
#include "support/fixtures.hpp"

namespace {

using engine::Component;
using engine::Routine;
using engine::SceneObject;
using testing_support::HostTest;

// Writes every hook it receives into a shared journal.
class Recorder : public Component {
 public:
  explicit Recorder(std::shared_ptr<std::vector<std::string>> journal, std::string label = "")
      : journal_(std::move(journal)), label_(std::move(label)) {}
  void Awake() override { Note("Awake"); }
  void OnEnable() override { Note("OnEnable"); }
  void Start() override { Note("Start"); }
  void Update() override { Note("Update"); }
  void LateUpdate() override { Note("LateUpdate"); }
  void OnDisable() override { Note("OnDisable"); }
  void OnDestroy() override { Note("OnDestroy"); }
  void OnApplicationPause(bool paused) override { Note(paused ? "Pause" : "Resume"); }
  void OnApplicationQuit() override { Note("Quit"); }

 private:
  // An empty label gives the bare hook name; with the label "late" the same hook reads
  // "late.Update", so two recorders can share one journal and still be told apart.
  void Note(const char* hook) { journal_->push_back(label_.empty() ? hook : label_ + "." + hook); }
  std::shared_ptr<std::vector<std::string>> journal_;  // objects may outlive the test body
  std::string label_;
};

using Journal = std::vector<std::string>;
std::shared_ptr<Journal> NewJournal() { return std::make_shared<Journal>(); }

// Awake and OnEnable run inside AddComponent, while Start waits for the first frame and comes
// before that frame's Update. The second frame adds only Update and LateUpdate, which makes seven
// entries after two frames.
TEST_F(HostTest, LifecycleHooksRunInOrder) {
  auto shared = NewJournal();
  Journal& journal = *shared;
  SceneObject& object = host().CreateObject("Desk");
  object.AddComponent<Recorder>(shared);
  EXPECT_EQ(journal, (Journal{"Awake", "OnEnable"}));

  StepFrames(2);
  EXPECT_EQ(journal, (Journal{"Awake", "OnEnable", "Start", "Update", "LateUpdate", "Update",
                              "LateUpdate"}));

  journal.clear();
  host().NotifyPause(true);
  host().NotifyPause(false);
  object.SetActive(false);
  StepFrames(1);  // nothing runs on an inactive object
  // The object is inactive here, so it gets no "Quit" entry in the journal, although the host
  // itself does go into its quitting state.
  host().NotifyQuit();
  object.SetActive(true);
  // Outside a frame Destroy acts at once: OnDisable and then OnDestroy are in the journal before
  // another frame is stepped.
  host().Destroy(object);
  EXPECT_EQ(journal, (Journal{"Pause", "Resume", "OnDisable", "OnEnable", "OnDisable", "OnDestroy"}));
  EXPECT_TRUE(host().quitting());
}

// Components with one per-frame hook keep it, in creation order, also after being switched off
// and on; those with none still hear the rest of their life.
TEST_F(HostTest, EachPerFrameHookRunsOnlyWhereAComponentHasIt) {
  auto shared = NewJournal();
  Journal& journal = *shared;
  // Overrides a single per-frame hook and writes a bare letter, so a call through the wrong list
  // would show up as a missing or additional entry.
  struct UpdateOnly : Component {
    std::shared_ptr<Journal> journal;
    void Update() override { journal->push_back("U"); }
  };
  struct LateOnly : Component {
    std::shared_ptr<Journal> journal;
    void LateUpdate() override { journal->push_back("L"); }
  };
  SceneObject& object = host().CreateObject("Desk");
  object.AddComponent<UpdateOnly>().journal = shared;
  object.AddComponent<Recorder>(shared, "quiet");  // overrides both, as a reference
  object.AddComponent<LateOnly>().journal = shared;
  struct Neither : Component {
    std::shared_ptr<Journal> journal;
    void OnDisable() override { journal->push_back("N.OnDisable"); }
  };
  object.AddComponent<Neither>().journal = shared;
  StepFrames(2);
  object.SetActive(false);
  object.SetActive(true);
  // Drops the entries of the first two frames and of the switch off and on, so the next comparison
  // covers only frames after the components were enabled again.
  journal.clear();
  StepFrames(2);
  // In each frame every Update comes before the first LateUpdate, and within each of the two
  // passes the order of adding holds. Start does not appear again, because switching an object off
  // and on does not restart its components.
  EXPECT_EQ(journal, (Journal{"U", "quiet.Update", "quiet.LateUpdate", "L", "U",
                              "quiet.Update", "quiet.LateUpdate", "L"}));
  journal.clear();
  host().Destroy(object);
  // Destruction goes over the object in two passes: all OnDisable calls first, then OnDestroy.
  // That is why N.OnDisable stands between the two entries of the recorder, which was added
  // earlier.
  EXPECT_EQ(journal, (Journal{"quiet.OnDisable", "N.OnDisable", "quiet.OnDestroy"}));
}

TEST_F(HostTest, InactiveObjectDefersAwakeAndParentsGateChildren) {
  auto shared = NewJournal();
  Journal& journal = *shared;
  SceneObject& parent = host().CreateObject("Parent");
  SceneObject& child = parent.CreateChild("Child");
  parent.SetActive(false);
  child.AddComponent<Recorder>(shared);
  EXPECT_TRUE(journal.empty());
  // The child's own flag is untouched by its parent; only the hierarchy state takes the ancestors
  // into account, and that state is what holds back Awake.
  EXPECT_TRUE(child.active_self());
  EXPECT_FALSE(child.active_in_hierarchy());

  parent.SetActive(true);
  EXPECT_EQ(journal, (Journal{"Awake", "OnEnable"}));

  // A component disabled before its first frame starts only once it is enabled.
  auto& late = child.AddComponent<Recorder>(shared, "late");
  // Awake and OnEnable have already run inside AddComponent, but Start has not, so this catches
  // the component between the two.
  late.SetEnabled(false);
  // The unlabelled recorder uses up its Start in this frame, which is why only "late.Start" is
  // left for the frame compared below.
  StepFrames(1);
  late.SetEnabled(true);
  journal.clear();
  StepFrames(1);
  // Start runs ahead of the whole Update pass: "late.Start" precedes even the Update of the
  // recorder that was added before it.
  EXPECT_EQ(journal, (Journal{"late.Start", "Update", "late.Update", "LateUpdate", "late.LateUpdate"}));
}

TEST_F(HostTest, DestroyDuringFrameWaitsForTheEndOfTheFrame) {
  auto shared = NewJournal();
  Journal& journal = *shared;
  // Added before the recorder, so its Update asks for the destruction first. The recorder must
  // still get its Update and LateUpdate of that frame before OnDisable and OnDestroy.
  struct SelfDestruct : Component {
    void Update() override { host().Destroy(object()); }
  };
  SceneObject& object = host().CreateObject("Bomb");
  object.AddComponent<SelfDestruct>();
  object.AddComponent<Recorder>(shared);
  StepFrames(1);
  EXPECT_EQ(journal, (Journal{"Awake", "OnEnable", "Start", "Update", "LateUpdate", "OnDisable",
                              "OnDestroy"}));
  EXPECT_EQ(host().FindObject("Bomb"), nullptr);
}

TEST_F(HostTest, DelayedDestroyUsesGameTime) {
  SceneObject& object = host().CreateObject("Later");
  host().Destroy(object, 0.2f);
  // 0.15 s falls short of the 0.2 s delay; the 0.1 s stepped afterwards brings the total to 0.25 s
  // and passes it.
  StepSeconds(0.15);
  EXPECT_NE(host().FindObject("Later"), nullptr);
  StepSeconds(0.1);
  EXPECT_EQ(host().FindObject("Later"), nullptr);
}

// Never returns by itself, so it runs until its handle, its owner or the host ends it. The count
// goes up after each wait, so starting it adds nothing, and a wait of 0 seconds counts once per
// frame. The counter is not owned and must stay alive while the routine can still be resumed.
Routine Count(int* ticks, float seconds, bool real) {
  for (;;) {
    if (real) {
      co_await engine::WaitForRealSeconds{seconds};
    } else {
      co_await engine::WaitForSeconds{seconds};
    }
    ++*ticks;
  }
}

TEST_F(HostTest, RoutinesFollowGameAndRealTime) {
  struct Owner : Component {};
  Owner& owner = host().CreateObject("Clock").AddComponent<Owner>();
  int game_ticks = 0, real_ticks = 0;
  owner.StartRoutine(Count(&game_ticks, 1.0f, false));
  owner.StartRoutine(Count(&real_ticks, 1.0f, true));

  host().set_time_scale(2.0f);
  // Eight frames of 0.25 s make 2 real seconds; at scale 2 each is worth 0.5 s of game time, so 4
  // game seconds pass and the two counters reach 4 and 2.
  StepSeconds(2.0, 0.25f);
  EXPECT_EQ(game_ticks, 4);
  EXPECT_EQ(real_ticks, 2);

  host().set_time_scale(0.0f);  // game time stands still, real time goes on
  StepSeconds(2.0, 0.25f);
  EXPECT_EQ(game_ticks, 4);
  EXPECT_EQ(real_ticks, 4);
}

TEST_F(HostTest, RoutineWaitsForFramesAndEndOfFrame) {
  auto shared = NewJournal();
  Journal& journal = *shared;
  struct Owner : Component {
    std::shared_ptr<Journal> journal;
    explicit Owner(std::shared_ptr<Journal> j) : journal(std::move(j)) {}
    void Update() override { journal->push_back("Update"); }
    void LateUpdate() override { journal->push_back("LateUpdate"); }
  };
  Owner& owner = host().CreateObject("Frames").AddComponent<Owner>(shared);
  auto routine = [](Journal* j) -> Routine {
    j->push_back("begin");
    co_await engine::NextFrame{};
    j->push_back("next frame");
    co_await engine::EndOfFrame{};
    j->push_back("end of frame");
    co_await engine::WaitForSeconds{0.0f};
    j->push_back("zero wait");
  };
  owner.StartRoutine(routine(&journal));
  EXPECT_EQ(journal, (Journal{"begin"}));  // runs at once up to its first wait
  StepFrames(2);
  // In the first frame NextFrame resumes between Update and LateUpdate, and EndOfFrame after
  // LateUpdate. The wait of zero seconds that follows does not go on in the same frame: it resumes
  // in the second one, again after Update.
  EXPECT_EQ(journal, (Journal{"begin", "Update", "next frame", "LateUpdate", "end of frame",
                              "Update", "zero wait", "LateUpdate"}));
  EXPECT_EQ(host().routine_count(), 0u);
}

TEST_F(HostTest, RoutinesStopWithTheirObjectOrHandle) {
  struct Owner : Component {};
  SceneObject& parent = host().CreateObject("Parent");
  Owner& owner = parent.CreateChild("Child").AddComponent<Owner>();
  int a = 0, b = 0;
  auto handle = owner.StartRoutine(Count(&a, 0.0f, false));
  owner.StartRoutine(Count(&b, 0.0f, false));
  StepFrames(1);
  owner.StopRoutine(handle);
  StepFrames(1);
  // Both routines ticked in the first frame; only the one without a stopped handle ticked in the
  // second.
  EXPECT_EQ(a, 1);
  EXPECT_EQ(b, 2);

  parent.SetActive(false);  // deactivating an ancestor stops the child's routines
  // Activating the parent again does not bring the routine back, so b stays at 2 through the next
  // three frames.
  parent.SetActive(true);
  StepFrames(3);
  EXPECT_EQ(b, 2);
  EXPECT_EQ(host().routine_count(), 0u);

  // Starting on an inactive object is refused.
  parent.SetActive(false);
  // A refused start returns a handle that converts to false, and the routine passed in never
  // counts.
  EXPECT_FALSE(owner.StartRoutine(Count(&a, 0.0f, false)));
  parent.SetActive(true);

  // A routine that destroys its own object ends cleanly at the end of the frame.
  owner.StartRoutine([](Owner* self) -> Routine {
    // The closure is a temporary that is gone after this statement, so the owner comes in as a
    // parameter, which the coroutine keeps in its own frame. A capture would dangle from the first
    // resumption on.
    co_await engine::NextFrame{};
    self->host().Destroy(self->object());
    co_await engine::NextFrame{};
    ADD_FAILURE() << "resumed after its object was destroyed";
  }(&owner));
  StepFrames(3);
  EXPECT_EQ(host().FindObject("Parent")->child_count(), 0u);
  EXPECT_EQ(host().routine_count(), 0u);
}

// Two generators with one seed agree as long as they are asked for the same things in the same
// order. A float range may return its upper bound, an integer range stops below it, and an integer
// range with equal bounds returns that bound.
TEST_F(HostTest, RandomIsSeededAndScriptable) {
  engine::Random a(7), b(7);
  for (int i = 0; i < 100; ++i) {
    const float f = a.Range(2.0f, 3.0f);
    EXPECT_EQ(f, b.Range(2.0f, 3.0f));
    EXPECT_GE(f, 2.0f);
    EXPECT_LE(f, 3.0f);
    const int n = a.Range(0, 3);
    EXPECT_EQ(n, b.Range(0, 3));
    EXPECT_GE(n, 0);
    EXPECT_LT(n, 3);
  }
  EXPECT_EQ(a.Range(5, 5), 5);

  host().random().ScriptFloats({0.25f, 1.0f});
  host().random().ScriptInts({2});
  // A scripted number is returned as it is, not scaled into the range: 0.25 comes back from 0 to
  // 10, not 2.5. Floats and integers are queued apart, and the queues are empty after these three
  // draws.
  EXPECT_EQ(host().random().Range(0.0f, 10.0f), 0.25f);
  EXPECT_EQ(host().random().Value(), 1.0f);
  EXPECT_EQ(host().random().Range(0, 100), 2);
  EXPECT_FALSE(host().random().HasScripted());
}

TEST_F(HostTest, GuidsAreVersionFourTextAndReproducible) {
  const std::string guid = host().NewGuid();
  ASSERT_EQ(guid.size(), 36u);
  // The groups are 8, 4, 4, 4 and 12 digits long with dashes between them, so the third group,
  // which opens with the version digit, starts at index 8 + 1 + 4 + 1 = 14.
  EXPECT_EQ(guid[14], '4');
  EXPECT_NE(guid, host().NewGuid());
  engine::HostOptions options;
  options.seed = 12345;
  engine::Host other(std::move(options));
  // Compares the first GUID of each host, so it depends on the fixture's host having the same seed
  // and on no random draw coming before that GUID.
  EXPECT_EQ(other.NewGuid(), guid);
}

TEST_F(HostTest, HierarchyKeepsWorldTransformWhenReparenting) {
  SceneObject& a = host().CreateObject("A");
  a.set_local_position({10, 0, 0});
  a.set_local_scale({2, 2, 2});
  SceneObject& b = host().CreateObject("B");
  b.set_local_position({12, 4, 0});
  // Keeps the world position by default: x becomes (12 - 10) / 2 = 1 and y becomes 4 / 2 = 2 in
  // the parent's space, while the world y stays 4.
  b.SetParent(&a);
  EXPECT_EQ(b.parent(), &a);
  EXPECT_NEAR(b.local_position().x, 1.0f, 1e-5);
  EXPECT_NEAR(b.position().y, 4.0f, 1e-5);
  // With false the local position is kept instead, so the local x of 1 now counts as the world x
  // and the object moves.
  b.SetParent(nullptr, false);
  EXPECT_NEAR(b.position().x, 1.0f, 1e-5);
  a.SetParent(&a);  // refused with a warning
  EXPECT_EQ(a.parent(), nullptr);
  EXPECT_TRUE(log().Contains("descendant"));
}

TEST_F(HostTest, InstantiateCopiesHierarchyAndRemapsReferences) {
  struct Holder : Component {
    SceneObject* target = nullptr;
    int value = 0;
    // The copied pointer still names the original's label; the map swaps it for the label's copy.
    // Plain values such as value need no such step.
    void OnCloned(const engine::CloneMap& map) override { target = map.Map(target); }
  };
  SceneObject& original = host().CreateObject("Row");
  original.set_tag("Pooled");
  SceneObject& label = original.CreateChild("Label");
  label.SetActive(false);
  Holder& holder = original.AddComponent<Holder>();
  holder.target = &label;
  holder.value = 42;

  SceneObject& copy = host().Instantiate(original);
  ASSERT_EQ(copy.child_count(), 1u);
  EXPECT_EQ(copy.tag(), "Pooled");
  EXPECT_FALSE(copy.child(0).active_self());
  auto* copied = copy.GetComponent<Holder>();
  ASSERT_NE(copied, nullptr);
  EXPECT_EQ(copied->value, 42);
  EXPECT_EQ(copied->target, &copy.child(0));
}

// Frames of a step that divides a second add up to whole seconds exactly, however many there are.
TEST(TimeUnitsTest, FloatDurationsStandForTheFractionTheyWereRoundedFrom) {
  constexpr std::int64_t kSecond = engine::kTimeUnitsPerSecond;
  struct Case {
    float seconds;
    std::int64_t units;
  };
  // A float such as 0.1f is not exactly a tenth, so multiplying it out could miss the whole number
  // of units. The expected values are therefore written as integer fractions of a second.
  for (const Case& c : {Case{1.0f / 60, kSecond / 60}, Case{1.0f / 30, kSecond / 30},
                        Case{1.0f / 120, kSecond / 120}, Case{1.0f / 144, kSecond / 144},
                        Case{0.1f, kSecond / 10}, Case{0.001f, kSecond / 1000},
                        Case{0.5f, kSecond / 2}, Case{2.5f, kSecond * 5 / 2},
                        Case{6.0f, 6 * kSecond}, Case{180.0f, 180 * kSecond},
                        Case{-0.25f, -kSecond / 4}, Case{0.0f, 0}}) {
    EXPECT_EQ(engine::ToTimeUnits(c.seconds), c.units) << c.seconds;
  }
  // A value that is no simple fraction is rounded to the nearest unit.
  const float odd = 0.0163421f;
  EXPECT_EQ(engine::ToTimeUnits(odd),
            std::llround(static_cast<double>(odd) * static_cast<double>(kSecond)));
  EXPECT_EQ(engine::ToSeconds(10'000 * kSecond), 10'000.0);
  EXPECT_EQ(engine::ToSeconds(kSecond / 4), 0.25);
}

// The two fields must agree: step times frames_per_second has to make one second.
struct ExactStep {
  float step;
  int frames_per_second;
};

// WithParamInterface adds the parameter to the existing fixture, which already derives from the
// GoogleTest base class.
class ExactTimeTest : public HostTest, public ::testing::WithParamInterface<ExactStep> {};

// The clocks and whole-second routines follow the frame count exactly, also far into a run.
TEST_P(ExactTimeTest, WholeSecondsComeAfterExactlyTheirFrames) {
  const auto [step, per_second] = GetParam();
  struct Owner : Component {};
  Owner& owner = host().CreateObject("Clock").AddComponent<Owner>();
  int game_seconds = 0, real_seconds = 0;
  owner.StartRoutine(Count(&game_seconds, 1.0f, false));
  owner.StartRoutine(Count(&real_seconds, 1.0f, true));
  int seconds_run = 0;
  // The numbers are totals since the start, not lengths. At 60 frames a second, going from 1 to 7
  // steps 6 * 60 - 1 = 359 frames, checks that second 7 has not come yet, and then steps the last
  // one.
  for (const int seconds : {1, 7, 10'000}) {
    StepFrames((seconds - seconds_run) * per_second - 1, step);
    EXPECT_EQ(game_seconds, seconds - 1) << "one frame before second " << seconds;
    StepFrames(1, step);
    seconds_run = seconds;
    // Compared without tolerance on purpose of exactness: 10,000 seconds are 600,000 frames at 60
    // a second, where a running sum of rounded floats would drift.
    EXPECT_EQ(host().time().time, static_cast<double>(seconds)) << seconds;
    EXPECT_EQ(host().time().unscaled_time, static_cast<double>(seconds)) << seconds;
    EXPECT_EQ(game_seconds, seconds);
    EXPECT_EQ(real_seconds, seconds);
  }
}

INSTANTIATE_TEST_SUITE_P(Steps, ExactTimeTest,
                         ::testing::Values(ExactStep{1.0f / 60, 60}, ExactStep{1.0f / 30, 30},
                                           ExactStep{1.0f / 120, 120}, ExactStep{0.1f, 10},
                                           ExactStep{0.5f, 2}, ExactStep{1.0f, 1}),
                         [](const auto& info) {
                           // GoogleTest needs a unique name of letters and digits for each case,
                           // which a fractional step would not give; the frame count does, as in
                           // "60FramesASecond".
                           return std::to_string(info.param.frames_per_second) + "FramesASecond";
                         });

// Base of a three-step chain, Part, Widget, Gadget, with Other outside it, so look-ups can be
// tried at each depth and against an unrelated type.
struct Part : Component {
  int id = 0;
};
struct Widget : Part {};
struct Gadget : Widget {};
struct Other : Component {};

// Look-ups by type: a base finds derived components, in the order they were added, destroying
// ones are skipped, copies are found like their originals.
TEST_F(HostTest, ComponentsAreFoundByTheirTypeAndBases) {
  SceneObject& object = host().CreateObject("Box");
  object.AddComponent<Other>();
  Widget& widget = object.AddComponent<Widget>();
  Gadget& gadget = object.AddComponent<Gadget>();
  Part& part = object.AddComponent<Part>();
  // The widget wins over the plain Part because it was added first; an exact type match gets no
  // preference.
  EXPECT_EQ(object.GetComponent<Part>(), &widget);
  EXPECT_EQ(object.GetComponent<Widget>(), &widget);
  EXPECT_EQ(object.GetComponent<Gadget>(), &gadget);
  EXPECT_EQ(object.GetComponents<Part>(), (std::vector<Part*>{&widget, &gadget, &part}));
  EXPECT_EQ(object.GetComponents<Widget>(), (std::vector<Widget*>{&widget, &gadget}));
  EXPECT_EQ(object.GetComponents<Component>().size(), 4u);
  EXPECT_EQ(object.GetComponent<Other>()->As<Part>(), nullptr);
  EXPECT_EQ(static_cast<Component&>(gadget).As<Widget>(), &gadget);

  SceneObject& child = object.CreateChild("Inner");
  Gadget& inner = child.AddComponent<Gadget>();
  EXPECT_EQ(object.GetComponentInChildren<Gadget>(), &gadget);
  EXPECT_EQ(child.GetComponentInChildren<Part>(), &inner);

  // A component destroyed during a frame is found until the frame ends; one being destroyed is
  // skipped by look-ups from the destruction hooks.
  struct Destroyer : Component {
    Component* target = nullptr;
    Part* seen = nullptr;
    void Update() override {
      if (target == nullptr) return;
      host().Destroy(*target);
      seen = target->object().GetComponent<Part>();
      // Cleared so that a later frame neither destroys the widget twice nor touches it once it is
      // gone.
      target = nullptr;
    }
  };
  Destroyer& destroyer = host().CreateObject("Destroyer").AddComponent<Destroyer>();
  destroyer.target = &widget;
  StepFrames(1);
  EXPECT_EQ(destroyer.seen, &widget);
  EXPECT_EQ(object.GetComponent<Part>(), &gadget);
  struct Watcher : Part {
    // Points at a variable of the test, since the watcher itself no longer exists when the result
    // is read.
    Part** seen = nullptr;
    void OnDestroy() override { *seen = object().GetComponent<Part>(); }
  };
  SceneObject& watched = host().CreateObject("Watched");
  Watcher& watcher = watched.AddComponent<Watcher>();
  Part& next = watched.AddComponent<Part>();
  Part* seen = nullptr;
  watcher.seen = &seen;
  host().Destroy(watcher);
  EXPECT_EQ(seen, &next);
  host().Destroy(gadget);
  EXPECT_EQ(object.GetComponent<Widget>(), nullptr);
  EXPECT_EQ(object.GetComponent<Part>(), &part);

  SceneObject& copy = host().Instantiate(object);
  // Only the plain Part is left on the object by now. The Gadget on the child is not counted,
  // because GetComponents looks at the object alone.
  EXPECT_EQ(copy.GetComponents<Part>().size(), 1u);
  EXPECT_NE(copy.GetComponent<Part>(), &part);
  EXPECT_EQ(copy.child(0).GetComponent<Widget>(), copy.GetComponentInChildren<Gadget>());
}

TEST_F(HostTest, PostedTasksRunAtTheStartOfTheNextFrame) {
  int ran = 0;
  // The task is only queued here; it runs when the next frame is stepped, while the captured
  // counter is still in scope.
  host().Post([&] { ++ran; });
  EXPECT_EQ(ran, 0);
  StepFrames(1);
  EXPECT_EQ(ran, 1);
}

}  // namespace
