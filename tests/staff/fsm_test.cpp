// The behaviour machine's rules: how a state runs its actions in tandem or one after another,
// how transitions are chosen, soft interrupts, and completions that arrive after the machine
// moved on.
#include "staff/fsm.hpp"

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "staff/fsm_actions.hpp"
#include "staff/fsm_fixtures.hpp"
#include "support/fixtures.hpp"

namespace {

using testing_support::RecordingAction;
using testing_support::ScriptedDecision;
using Journal = std::vector<std::string>;

class MachineTest : public testing_support::HostTest {
 protected:
  MachineTest() : npc(host().CreateObject("Ada").AddComponent<FSM::FSMController>()) {}

  // The states live on the heap behind unique_ptr, so the returned reference stays valid as more
  // are made. Inside this function `actions` is the parameter, which hides the fixture's deque of
  // that name.
  FSM::State& MakeState(std::string name, std::vector<FSM::Action::Base*> actions = {},
                        bool sequential = false) {
    FSM::State& state = *states.emplace_back(std::make_unique<FSM::State>());
    state.set_name(std::move(name));
    state.actions = std::move(actions);
    state.actions_are_sequential = sequential;
    return state;
  }
  RecordingAction& MakeAction(std::string name, bool at_once = false) {
    return *actions.emplace_back(std::make_unique<RecordingAction>(std::move(name), journal,
                                                                   at_once));
  }
  ScriptedDecision& MakeDecision(bool answer) {
    return *decisions.emplace_back(std::make_unique<ScriptedDecision>(answer));
  }
  // Transitions are appended, so the order of Link calls is the order in which the machine asks
  // the decisions.
  static void Link(FSM::State& from, FSM::Decision::Base& decision, FSM::State& to,
                   bool invert = false) {
    from.transitions.push_back({&decision, invert, &to});
  }

  // Recording actions keep a pointer to the journal, so it is declared before them and destroyed
  // after them.
  Journal journal;
  std::deque<std::unique_ptr<FSM::State>> states;
  std::deque<std::unique_ptr<RecordingAction>> actions;
  std::deque<std::unique_ptr<ScriptedDecision>> decisions;
  FSM::FSMController& npc;
};

TEST_F(MachineTest, AStateWithoutActionsChecksItsTransitionsOnEntry) {
  FSM::State& empty = MakeState("Empty");
  FSM::State& next = MakeState("Next", {&MakeAction("Work")});
  Link(empty, MakeDecision(true), next);

  npc.TransitionToState(&empty);

  EXPECT_EQ(npc.current_state, &next);
  EXPECT_EQ(journal, Journal({"Act Work"}));
}

TEST_F(MachineTest, InTandemEveryActionStartsAndTheLastCompletionChecksTheTransitions) {
  RecordingAction& at_once = MakeAction("Look", true);
  RecordingAction& walk = MakeAction("Walk");
  RecordingAction& talk = MakeAction("Talk");
  FSM::State& busy = MakeState("Busy", {&at_once, &walk, &talk});
  FSM::State& done = MakeState("Done");
  ScriptedDecision& always = MakeDecision(true);
  Link(busy, always, done);

  npc.TransitionToState(&busy);
  EXPECT_EQ(journal, Journal({"Act Look", "Act Walk", "Act Talk"}));
  EXPECT_TRUE(npc.action_is_complete.IsComplete(&at_once));
  EXPECT_EQ(always.evaluations, 0);

  // Talk started last and ends first: what counts is that no action is left open, not which one
  // started last.
  talk.CompleteOldest();
  EXPECT_EQ(always.evaluations, 0);
  EXPECT_EQ(npc.current_state, &busy);
  walk.CompleteOldest();
  EXPECT_EQ(always.evaluations, 1);
  EXPECT_EQ(npc.current_state, &done);
}

TEST_F(MachineTest, InSequenceActionsRunInOrderAndTheIndexCountsTheCompletedOnes) {
  RecordingAction& walk = MakeAction("Walk");
  RecordingAction& sit = MakeAction("Sit", true);
  RecordingAction& work = MakeAction("Work");
  FSM::State& routine = MakeState("Routine", {&walk, &sit, &work}, true);
  FSM::State& done = MakeState("Done");
  Link(routine, MakeDecision(true), done);

  npc.TransitionToState(&routine);
  EXPECT_EQ(journal, Journal({"Act Walk"}));
  EXPECT_EQ(npc.action_index, 0);

  walk.CompleteOldest();  // Sit completes inside its Act, so Work starts in the same call
  EXPECT_EQ(journal, Journal({"Act Walk", "Act Sit", "Act Work"}));
  // Completing Walk moves the index from 0 to 1, and Sit moves it to 2, where Work stands in the
  // list. The index is thus both the number done and the position of the running action.
  EXPECT_EQ(npc.action_index, 2);
  EXPECT_EQ(npc.current_state, &routine);

  work.CompleteOldest();
  EXPECT_EQ(npc.current_state, &done);
  EXPECT_EQ(npc.action_index, 0);  // the new state's run
}

TEST_F(MachineTest, ASequentialStateMayRepeatAnAction) {
  RecordingAction& step = MakeAction("Step", true);
  FSM::State& twice = MakeState("Twice", {&step, &step}, true);
  npc.TransitionToState(&twice);
  EXPECT_EQ(journal, Journal({"Act Step", "Act Step"}));
  // Two completions of one action count as two steps, so the index reaches the length of the list.
  // No transition or fallback is set, so the machine stays and the index keeps that value.
  EXPECT_EQ(npc.action_index, 2);
}

TEST_F(MachineTest, TheFirstFiringTransitionWinsAndLaterDecisionsAreNotEvaluated) {
  FSM::State& choose = MakeState("Choose");
  FSM::State& a = MakeState("A");
  FSM::State& b = MakeState("B");
  FSM::State& c = MakeState("C");
  ScriptedDecision& no = MakeDecision(false);
  ScriptedDecision& yes = MakeDecision(true);
  ScriptedDecision& also_yes = MakeDecision(true);
  Link(choose, no, a);
  Link(choose, yes, b);
  Link(choose, also_yes, c);

  npc.TransitionToState(&choose);

  EXPECT_EQ(npc.current_state, &b);
  EXPECT_EQ(no.evaluations, 1);
  EXPECT_EQ(yes.evaluations, 1);
  EXPECT_EQ(also_yes.evaluations, 0);
}

TEST_F(MachineTest, InversionFallbackAndStaying) {
  struct Case {
    const char* name;
    bool answer;
    bool invert;
    bool has_fallback;
    const char* expected;  // the state the machine ends in
  };
  // A transition fires when answer and invert differ: true with invert false fires, true with
  // invert true does not. In the second case nothing fires and there is no fallback, so Choose
  // stays current.
  const Case cases[] = {
      {"true fires", true, false, false, "Target"},
      {"inverted true never fires", true, true, false, "Choose"},
      {"inverted false fires", false, true, false, "Target"},
      {"no transition fires: the fallback", false, false, true, "Fallback"},
      {"a firing transition beats the fallback", true, false, true, "Target"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FSM::State& choose = MakeState("Choose", {&MakeAction("Look", true)});
    FSM::State& target = MakeState("Target");
    FSM::State& fallback = MakeState("Fallback");
    Link(choose, MakeDecision(c.answer), target, c.invert);
    if (c.has_fallback) choose.fallback_state = &fallback;

    npc.TransitionToState(&choose);

    ASSERT_NE(npc.current_state, nullptr);
    EXPECT_EQ(npc.current_state->name(), c.expected);
    // Staying keeps the finished run's table. The size of 1 shows that AllComplete speaks of Look
    // and not of an empty table.
    if (npc.current_state == &choose) {
      EXPECT_TRUE(npc.action_is_complete.AllComplete());
      EXPECT_EQ(npc.action_is_complete.size(), 1u);
    }
  }
}

TEST_F(MachineTest, ATransitionBackToItsOwnStateRestartsTheActions) {
  RecordingAction& wait = MakeAction("Wait");
  FSM::State& waiting = MakeState("Waiting", {&wait});
  ScriptedDecision& again = MakeDecision(true);
  Link(waiting, again, waiting);

  npc.TransitionToState(&waiting);
  // This completion re-enters Waiting, so Wait acts again and keeps a second completion while
  // CompleteOldest is still running; that works because the helper removes the old one before
  // calling it. The answer then turns false, or the second completion would start a third Wait.
  wait.CompleteOldest();
  again.answer = false;
  wait.CompleteOldest();

  EXPECT_EQ(journal, Journal({"Act Wait", "Act Wait"}));
  EXPECT_EQ(npc.current_state, &waiting);
  EXPECT_TRUE(wait.pending.empty());
}

TEST_F(MachineTest, BeginRunsAStateWithoutMakingItCurrent) {
  FSM::State& start = MakeState("Start", {&MakeAction("Walk")});
  // Begin starts the actions alone; making a state current is the work of TransitionToState. Code
  // that calls Begin directly leaves current_state as it was.
  start.Begin(npc);
  EXPECT_EQ(npc.current_state, nullptr);
  EXPECT_EQ(journal, Journal({"Act Walk"}));
}

TEST_F(MachineTest, SoftInterruptsRecordATargetThatTheGraphRoutesTo) {
  FSM::Decision::HasInterruptionState has_target;
  FSM::Decision::InterruptionWaiting waiting;
  FSM::Action::HandleInterruption handle;
  FSM::Action::MoveToInterruptionState move_there;
  RecordingAction& work = MakeAction("Work");
  FSM::State& leave = MakeState("Leave", {&MakeAction("Walk")});
  FSM::State& working = MakeState("Working", {&work});
  // Both actions belong to one tandem state: between them the flag is cleared and the recorded
  // target is entered. InterruptionWaiting leads here from Working, so the interrupt takes effect
  // when the work completes.
  FSM::State& interrupted = MakeState("Interrupted", {&handle, &move_there});
  Link(working, waiting, interrupted);

  npc.TransitionToState(&working);
  npc.InterruptSoft(&leave);
  EXPECT_EQ(npc.current_state, &working);  // no transition at that moment
  EXPECT_TRUE(npc.interrupt_soft);
  EXPECT_TRUE(has_target.Decide(npc));
  EXPECT_TRUE(waiting.Decide(npc));

  work.CompleteOldest();  // the work ends early because an interrupt is waiting

  EXPECT_EQ(npc.current_state, &leave);
  EXPECT_FALSE(npc.interrupt_soft);
  EXPECT_FALSE(waiting.Decide(npc));
  EXPECT_EQ(npc.interruption_state, &leave);
  // The target stays recorded after the interrupt is handled. HasInterruptionState therefore
  // remains true, and InterruptionWaiting is the one that tells a new interrupt from a past one.
  EXPECT_TRUE(has_target.Decide(npc));
  npc.interrupt_hard = true;
  EXPECT_TRUE(waiting.Decide(npc));
}

TEST_F(MachineTest, ALateCompletionInTandemMarksTheCurrentTableAndAppliesItsOwnStatesRule) {
  RecordingAction& old_walk = MakeAction("OldWalk");
  RecordingAction& work = MakeAction("Work");
  FSM::State& walking = MakeState("Walking", {&old_walk});
  FSM::State& working = MakeState("Working", {&work});
  FSM::State& resting = MakeState("Resting");
  FSM::State& after_walk = MakeState("AfterWalk");
  Link(walking, MakeDecision(true), after_walk);

  npc.TransitionToState(&walking);
  npc.TransitionToState(&working);  // forced while the walk still runs
  // Leaving Walking did not cancel its completion. It now enters OldWalk as done in the table of
  // Working, which then holds Work open and OldWalk complete, so the table as a whole is not
  // complete and no transitions are checked.
  old_walk.CompleteOldest();
  EXPECT_TRUE(npc.action_is_complete.IsComplete(&old_walk));
  EXPECT_FALSE(npc.action_is_complete.IsComplete(&work));
  EXPECT_EQ(npc.current_state, &working);  // Work is still incomplete: the walk's state waits

  npc.TransitionToState(&walking);
  npc.TransitionToState(&resting);  // a state whose table is empty
  old_walk.CompleteOldest();        // the one from the second entry
  // Resting brought an empty table, so the late entry makes it complete at once. The completion
  // then applies the rule of the state that started it, and Walking's transition moves the machine
  // out of Resting.
  EXPECT_EQ(npc.current_state, &after_walk);  // the walking state's transitions were checked
}

TEST_F(MachineTest, ALateSequentialCompletionAdvancesTheSharedIndexThroughItsOwnList) {
  RecordingAction& first = MakeAction("First");
  RecordingAction& second = MakeAction("Second");
  RecordingAction& other = MakeAction("Other");
  FSM::State& pair = MakeState("Pair", {&first, &second}, true);
  FSM::State& elsewhere = MakeState("Elsewhere", {&other}, true);

  npc.TransitionToState(&pair);
  npc.TransitionToState(&elsewhere);
  // Entering Elsewhere set the index back to 0. The late completion raises it to 1 and reads
  // position 1 of Pair's list, so Second starts although Elsewhere is current. An action left
  // running in a sequence can thus still start its successor.
  first.CompleteOldest();

  EXPECT_EQ(journal, Journal({"Act First", "Act Other", "Act Second"}));
  EXPECT_EQ(npc.action_index, 1);
  EXPECT_EQ(npc.current_state, &elsewhere);
}

TEST_F(MachineTest, InterruptReachesOnlyIncompleteActionsAndAlwaysLogs) {
  RecordingAction& look = MakeAction("Look", true);
  RecordingAction& walk = MakeAction("Walk");
  FSM::State& busy = MakeState("Busy", {&look, &walk});
  npc.TransitionToState(&busy);

  // Look is already complete, so Walk alone is told. The interrupt neither changes the state nor
  // takes back Walk's completion, which the test calls afterwards.
  busy.Interrupt(npc);
  EXPECT_TRUE(log().Contains("Busy Interrupt Ada Busy"));
  EXPECT_EQ(journal, Journal({"Act Look", "Act Walk", "Interrupt Walk"}));

  walk.CompleteOldest();  // all complete now (the machine stays: no transitions)
  journal.clear();
  busy.Interrupt(npc);
  EXPECT_EQ(log().Count("Busy Interrupt Ada Busy"), 2);
  EXPECT_TRUE(journal.empty());
}

TEST_F(MachineTest, InterruptReachesTheRunningActionOfASequentialState) {
  RecordingAction& walk = MakeAction("Walk");
  RecordingAction& sit = MakeAction("Sit");
  FSM::State& route = MakeState("Route", {&walk, &sit}, true);
  npc.TransitionToState(&route);
  route.Interrupt(npc);
  // Sit has not started, so it is left alone although it is incomplete as well.
  EXPECT_EQ(journal, Journal({"Act Walk", "Interrupt Walk"}));
}

TEST_F(MachineTest, TheDebugLogNamesEveryTransition) {
  FSM::State& a = MakeState("A");
  npc.TransitionToState(&a);
  EXPECT_FALSE(log().Contains("transitioning"));
  npc._debug_log = true;
  npc.TransitionToState(&a);
  EXPECT_TRUE(log().Contains("Ada transitioning to A"));
}

TEST_F(MachineTest, ANullTargetIsRefusedWithAWarningAndTheMachineStays) {
  FSM::State& a = MakeState("A");
  npc.TransitionToState(&a);
  npc.TransitionToState(nullptr);
  EXPECT_EQ(npc.current_state, &a);
  EXPECT_EQ(log().Warnings(), 1);
  // With no interrupt recorded there is no target to enter. The warning count is read before this
  // call and says nothing about it.
  npc.MoveToInterruptionState();  // nothing recorded yet
  EXPECT_EQ(npc.current_state, &a);
}

TEST_F(MachineTest, SetupClearsTheRunButKeepsTheStates) {
  FSM::State& a = MakeState("A");
  engine::SceneObject& desk = host().CreateObject("Desk");
  npc.TransitionToState(&a);
  // This sets two things that Setup treats differently: the flag is cleared, the recorded state is
  // kept.
  npc.InterruptSoft(&a);
  npc._state_to_return_to = &a;
  npc.SetTarget(&desk);
  npc.path_to_target = {glm::vec3(1.0f)};
  // The flags are raised first, so one that Setup skipped would still be true in the combined
  // check below; interrupt_soft was raised by InterruptSoft above.
  npc.is_idling = npc.is_moving = npc.is_waiting = true;
  npc.finished_moving = npc.finished_waiting = npc.interrupt_hard = true;

  npc.Setup();

  EXPECT_EQ(npc.current_target, nullptr);
  EXPECT_TRUE(npc.path_to_target.empty());
  EXPECT_FALSE(npc.is_idling || npc.is_moving || npc.is_waiting || npc.finished_moving ||
               npc.finished_waiting || npc.interrupt_soft || npc.interrupt_hard);
  EXPECT_EQ(npc.current_state, &a);
  EXPECT_EQ(npc.interruption_state, &a);
  EXPECT_EQ(npc._state_to_return_to, &a);
  EXPECT_FALSE(npc.CanMove());
}

TEST_F(MachineTest, OperationsABaseControllerDoesNotSupplyFailLoudly) {
  // Empty completions will do, because each operation throws before it could use one. The names
  // serve as trace labels and must also appear in the error text.
  const std::pair<const char*, std::function<void()>> operations[] = {
      {"Move", [&] { npc.Move({}); }},
      {"MoveExact", [&] { npc.MoveExact({}); }},
      {"Teleport", [&] { npc.Teleport({}); }},
      {"Idle", [&] { npc.Idle({}); }},
      {"SlackOff", [&] { npc.SlackOff({}); }},
      {"StartWorking", [&] { npc.StartWorking({}); }},
      {"StopWorking", [&] { npc.StopWorking(); }},
      {"ReduceStamina", [&] { npc.ReduceStamina(1, {}, false); }},
      {"RecoupStamina", [&] { npc.RecoupStamina(1, {}, true); }},
      {"Hide", [&] { npc.Hide({}); }},
      {"Show", [&] { npc.Show({}); }},
      {"StopMoving", [&] { npc.StopMoving(); }},
      {"Destroy", [&] { npc.Destroy(); }},
      {"HandleClick", [&] { npc.HandleClick(); }},
  };
  for (const auto& [name, call] : operations) {
    SCOPED_TRACE(name);
    try {
      call();
      ADD_FAILURE() << "no error";
    } catch (const FSM::NotImplemented& e) {
      EXPECT_NE(std::string(e.what()).find(name), std::string::npos) << e.what();
    }
  }
  // An action that needs one of them lets the error through the machine.
  FSM::Action::Move move;
  FSM::State& walk = MakeState("Walk", {&move});
  // Move calls the controller from inside Act, so the error travels out through TransitionToState
  // to the caller; the machine does not swallow it.
  EXPECT_THROW(npc.TransitionToState(&walk), FSM::NotImplemented);
}

TEST_F(MachineTest, ActionsThatCannotBeStoppedSayWhy) {
  FSM::Action::HandleInterruption handle;
  handle.set_name("ClearInterrupt");
  FSM::Action::Idle idle;
  idle.set_name("IdleOneSecond");
  // Interrupting these actions logs a line and returns, so a caller needs no exception handling
  // for them. The action's name leads the line, which is what tells the entries apart.
  handle.Interrupt(npc);
  idle.Interrupt(npc);
  EXPECT_TRUE(log().Contains("ClearInterrupt Cannot interrupt"));
  EXPECT_TRUE(log().Contains("IdleOneSecond Interrupt not implemented"));
}

}  // namespace
