// The tutorial's step graph on its own: a small graph of hand-made steps on a bare host, timed
// to the frame.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/ui.hpp"
#include "support/fixtures.hpp"
#include "tutorial/tutorial.hpp"

namespace {

namespace tutorial = Utilities::Tutorial;

// The assets outlive the host (a base destroyed after it), as content outlives every scene.
struct GraphAssets {
  // Held through unique_ptr so that the references handed out by Step and On, and the raw pointers
  // steps keep to one another, stay valid when these vectors grow.
  std::vector<std::unique_ptr<tutorial::State>> states_;
  std::vector<std::unique_ptr<tutorial::GameEventTutorialTrigger>> triggers_;
  tutorial::States set_;
  World::WorldData world_;
  World::WorldContainer current_world_;
  User::Data::UserDataWorldContainer world_data_;
  User::Data::UserDataPersistentContainer persistent_;
  GameEvent go_, done_;
};

// The order of the two bases gives that lifetime: bases are destroyed in reverse, so the host and
// the components holding pointers into the assets go first, and the assets after them.
class TutorialGraphTest : protected GraphAssets, public testing_support::HostTest {
 protected:
  tutorial::State& Step(const std::string& key) {
    auto& state = *states_.emplace_back(std::make_unique<tutorial::State>());
    state.key = key;
    return state;
  }
  // Makes a new trigger per call, even for a channel already in use: two steps that end on `done_`
  // get two trigger objects listening to one channel.
  tutorial::GameEventTutorialTrigger& On(GameEvent& channel) {
    auto& trigger = *triggers_.emplace_back(std::make_unique<tutorial::GameEventTutorialTrigger>());
    trigger.game_event_to_trigger_on = &channel;
    return trigger;
  }
  // The manager over one set of `roots`, started and its saves loaded.
  tutorial::TutorialManager& Run(std::vector<tutorial::State*> roots, int prestige = 0,
                                 bool disable_after_second_prestige = false) {
    set_.list = std::move(roots);
    set_.valid_worlds = {&world_};
    set_.disable_after_second_prestige = disable_after_second_prestige;
    current_world_.world = &world_;
    world_data_.data.analytics.Set("prestige", prestige);
    auto& manager = host().CreateObject("Tutorial").AddComponent<tutorial::TutorialManager>();
    manager._tutorial_state_sets = {&set_};
    manager._data_persistent = &persistent_;
    manager._data_world = &world_data_;
    manager._current_world = &current_world_;
    // The manager's pointers are set before its first frame runs, and the saves are announced as
    // loaded only after it. A test's own steps therefore start counting one frame into the
    // manager's life.
    StepFrames(1);
    persistent_.data.OnLoaded();
    return manager;
  }
  // An empty string stands for no step on screen, so a step under test needs a non-empty key.
  static std::string Shown(const tutorial::TutorialManager& manager) {
    return manager.current() != nullptr ? manager.current()->key : "";
  }
  bool Saved(const std::string& key) const {
    return persistent_.data.tutorial_states.Get(key, false);
  }

};

// The later of the two moments decides. With a delay of 2 seconds, an event at 1 shows the step at
// 2, and an event at 3 shows it at 3.
TEST_F(TutorialGraphTest, AStepShowsOnceBothItsTriggerAndItsLeastDelayAreThrough) {
  const struct {
    double event_at;
    double shown_at;
  } cases[] = {{1.0, 2.0}, {3.0, 3.0}};
  for (const auto& c : cases) {
    // The two cases share one persistent container, so their keys must differ: "step_1.000000" and
    // "step_3.000000".
    tutorial::State& step = Step("step_" + std::to_string(c.event_at));
    step.delay_before_step = 2.0f;
    step.entrance_triggers = {&On(go_)};
    step.exit_triggers = {&On(done_)};
    tutorial::TutorialManager& manager = Run({&step});
    const double start = host().time().unscaled_time;
    StepSeconds(c.event_at);
    go_.Raise("test", true);
    while (Shown(manager).empty() && host().time().unscaled_time - start < 10) StepFrames(1);
    // The wait above gives up 10 seconds after the start, so a step that never shows fails here
    // instead of hanging the test.
    EXPECT_NEAR(host().time().unscaled_time - start, c.shown_at, 0.05) << c.event_at;
    // The next case uses the same channels, so this manager has to be gone before another one
    // listens to them.
    host().Destroy(manager.object());
    StepFrames(1);
  }
}

TEST_F(TutorialGraphTest, ExitingAStepCancelsThePendingDelaysOfTheOthers) {
  tutorial::State& first = Step("first");
  first.exit_triggers = {&On(done_)};
  tutorial::State& slow = Step("slow");
  slow.delay_before_step = 5.0f;
  tutorial::TutorialManager& manager = Run({&first, &slow});
  StepFrames(2);
  ASSERT_EQ(Shown(manager), "first");
  done_.Raise("test", true);
  // Eight seconds outlast the 5 second delay of `slow`: had its countdown survived the exit of
  // `first`, it would be on screen by now.
  StepSeconds(8);
  EXPECT_EQ(Shown(manager), "");
  EXPECT_FALSE(Saved("slow"));
}

TEST_F(TutorialGraphTest, AFollowUpWaitsForAllItsRequirements) {
  tutorial::State& a = Step("a");
  a.exit_triggers = {&On(done_)};
  tutorial::State& b = Step("b");
  b.entrance_triggers = {&On(go_)};
  b.exit_triggers = {&On(done_)};
  tutorial::State& both = Step("both");
  // The follow-up hangs on the paths of both steps, so it is reached twice: once when `a` ends,
  // with `b` still open, and again when `b` ends, with both requirements met.
  both.requirements = {&a, &b};
  both.exit_triggers = {&On(go_)};
  a.paths = {&both};
  b.paths = {&both};
  tutorial::TutorialManager& manager = Run({&a, &b});
  StepFrames(2);
  ASSERT_EQ(Shown(manager), "a");
  // `done_` is the exit of `b` as well, but `b` has not had its entrance yet, so this raise
  // finishes `a` alone.
  done_.Raise("test", true);
  StepFrames(3);
  EXPECT_EQ(Shown(manager), "");  // b still waits for its trigger, and so does the follow-up
  go_.Raise("test", true);
  StepFrames(2);
  ASSERT_EQ(Shown(manager), "b");
  done_.Raise("test", true);
  StepFrames(3);
  EXPECT_EQ(Shown(manager), "both");
}

// With two prestiges and the flag set, the root is saved as done without being left on screen, and
// its path to `next` is not followed.
TEST_F(TutorialGraphTest, ASetForEarlyPlayersIsDoneAfterTheSecondPrestige) {
  tutorial::State& root = Step("root");
  tutorial::State& next = Step("next");
  root.paths = {&next};
  tutorial::TutorialManager& manager = Run({&root}, 2, true);
  StepFrames(3);
  EXPECT_EQ(Shown(manager), "");
  EXPECT_TRUE(Saved("root"));
  EXPECT_FALSE(Saved("next"));
}

// A panel shown by one step and hidden by the next, and an action run by a step: live while the
// steps run, and from the saved flags alone at a later start.
TEST_F(TutorialGraphTest, KeyedComponentsFollowTheStepsAndTheirSavedFlags) {
  tutorial::State& open = Step("open");
  open.exit_triggers = {&On(done_)};
  tutorial::State& close = Step("close");
  close.exit_triggers = {&On(go_)};
  open.paths = {&close};
  close.requirements = {&open};
  int actions = 0;
  const auto keyed = [&](const char* name) {
    engine::SceneObject& panel = host().CreateObject(name);
    auto& shown = panel.AddComponent<engine::ui::ShowHide>();
    // Starts hidden, so a panel seen later was shown by the component below.
    shown.Hide();
    auto& show = panel.AddComponent<tutorial::ShowOnTutorialState>();
    show._show_hide = &shown;
    show._state_to_show_on = &open;
    show._state_to_hide_on = &close;
    show._hide_comes_second = true;
    show._data_persistent = &persistent_;
    auto& action = host().CreateObject(std::string(name) + " Action")
                       .AddComponent<tutorial::ActionOnTutorialState>();
    action._state = &close;
    action._data_persistent = &persistent_;
    // Both calls of `keyed` count into the same variable, which lets the end of the test tell a
    // run by the new action from a repeat by the old one.
    action.Setup([&actions] { ++actions; });
    return &shown;
  };
  engine::ui::ShowHide* panel = keyed("Panel");
  tutorial::TutorialManager& manager = Run({&open});
  StepFrames(2);
  ASSERT_EQ(Shown(manager), "open");
  EXPECT_TRUE(panel->shown());
  // Ending `open` brings up `close`, and that is when the panel hides and the action runs; `close`
  // itself is not finished until `go_` is raised.
  done_.Raise("test", true);
  StepFrames(2);
  ASSERT_EQ(Shown(manager), "close");
  EXPECT_FALSE(panel->shown());
  EXPECT_EQ(actions, 1);
  go_.Raise("test", true);
  ASSERT_TRUE(Saved("close"));

  // A later start: the saved flags decide at once.
  engine::ui::ShowHide* again = keyed("Panel Again");
  // Shown by hand first, so that finding it hidden a frame later proves the saved flags were
  // applied. Both steps are done by now, and the hiding one wins.
  again->Show();
  StepFrames(1);
  EXPECT_FALSE(again->shown());
  // One run from the first action and one from the new one; a repeat by the first would make
  // three.
  EXPECT_EQ(actions, 2);
}

}  // namespace
