// Staff content: the demonstration graph loads and walks a staff member from point to point until
// an interrupt sends it away, bad graphs fail the load naming file, asset and field, and the
// shared staff settings and the contribution curves hold together.
#include "game/content.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>

#include "staff/fsm.hpp"
#include "staff/fsm_actions.hpp"
#include "staff/fsm_fixtures.hpp"
#include "economy/idle_attribute.hpp"
#include "staff/interaction_collider.hpp"
#include "staff/npc_contribution_controller.hpp"
#include "staff/npc_data_generic.hpp"
#include "support/fixtures.hpp"

namespace {

class DemoGraphTest : public testing_support::HostTest {
 protected:
  DemoGraphTest() { game::LoadContent(assets); }
  engine::AssetRegistry assets;
};

// The timing rests on WalkingController, whose walk and idle each take one second whatever the
// distance. The first walk starts at 0 and ends near 1.0, the wait ends near 2.0, the second walk
// near 3.0 and the second wait near 4.0. The steps stop at about 1.1, 2.1 and 4.2, a little past
// those points, so the checks land inside the next state; change a duration in the fixture and
// these steps must change too.
TEST_F(DemoGraphTest, AStaffMemberWalksToTheNearestPointWaitsAndLeavesWhenInterrupted) {
  auto& npc = host().CreateObject("Ada").AddComponent<testing_support::WalkingController>();
  auto& sensor = npc.object().CreateChild("Sensor").AddComponent<FSM::InteractionCollider>();
  sensor.Setup("Node", 20, &npc);
  npc.interaction_collider = &sensor;
  engine::SceneObject& desk = host().CreateObject("Desk");
  engine::SceneObject& window = host().CreateObject("Window");
  // Tag and position are set before the sensor hears of the node, so whatever it reads on entry is
  // final. The desk at 3 is nearer than the window at 5.
  for (auto [node, x] : {std::pair{&desk, 3.0f}, std::pair{&window, 5.0f}}) {
    node->set_tag("Node");
    node->set_position({x, 0, 0});
    sensor.OnTriggerEnter(*node);
  }
  const auto& look = assets.Get<FSM::State>("DemoLookAround");
  EXPECT_EQ(look.display_name, "Looking around");
  EXPECT_FALSE(assets.Get<FSM::State>("DemoLeave").interruptable);

  npc.TransitionToState(&assets.Get<FSM::State>("DemoLookAround"));
  EXPECT_EQ(npc.current_state->name(), "DemoWalkToPoint");
  EXPECT_EQ(npc.current_target, &desk);
  EXPECT_EQ(npc.path_requests.back(), desk.position());

  StepSeconds(1.1);
  EXPECT_EQ(npc.current_state->name(), "DemoWait");
  EXPECT_EQ(npc.object().position(), desk.position());

  // The member is still waiting at the desk here, with about 0.9 seconds left, so the next target
  // is picked when the window alone remains.
  host().Destroy(desk);  // the desk goes; the window is next
  StepSeconds(1.0);
  EXPECT_EQ(npc.current_state->name(), "DemoWalkToPoint");
  EXPECT_EQ(npc.current_target, &window);

  // The request is recorded but does not cut the walk short: about 0.9 seconds of walking and one
  // of waiting remain, 1.9 in sum, which the step of 2.1 covers.
  npc.InterruptSoft(&assets.Get<FSM::State>("DemoLeave"));
  StepSeconds(2.1);  // walks on, waits, then looks around and finds the interrupt
  EXPECT_EQ(npc.current_state->name(), "DemoLeave");
  EXPECT_TRUE(npc.hidden);
  EXPECT_FALSE(npc.interrupt_soft);
  StepSeconds(3.0);
  EXPECT_EQ(npc.current_state->name(), "DemoLeave");  // it rests there
}

class GraphLoadTest : public ::testing::Test {
 protected:
  // Loads the graph of `states` with the actions Walk (later), Look (at once), Away (enters the
  // interruption state) and the decision Always; the ContentError's message, or empty when it loads.
  std::string Load(const std::string& states) {
    {
      // Opening truncates the file, so nothing of the previous case remains, and the inner block
      // closes it before the registry reads it. Without the block the text could still sit in the
      // stream's buffer.
      std::ofstream file(dir.path() / "graph.json");
      file << R"({ "FSM.Action.Move": { "Walk": {} }, "FSM.Action.Show": { "Look": {} },
                   "FSM.Action.MoveToInterruptionState": { "Away": {} },
                   "FSM.Decision.AlwaysTrue": { "Always": {} }, "FSM.State": )"
           << states << "}";
    }
    // A fresh registry per call keeps the names of one case from resolving in the next. The game's
    // own content is not loaded, so a reference has to be met by what graph.json defines.
    engine::AssetRegistry registry;
    game::RegisterAssetTypes(registry);
    try {
      registry.LoadDirectory(dir.path());
      registry.Finish();
    } catch (const engine::ContentError& e) {
      return e.what();
    }
    return "";
  }
  testing_support::TempDir dir;
};

TEST_F(GraphLoadTest, BadGraphsFailTheLoadNamingFileAssetAndField) {
  struct Case {
    const char* name;
    const char* states;
    const char* field;    // empty: the graph loads
    const char* problem;
  };
  // Whether a cycle is refused depends on time passing in it. Look completes at once, so A falls
  // back to B, B goes on to C and C to A without a pause, and the load fails. Put Walk in B and
  // the loop has to wait, so it loads. Walk twice in tandem is refused because completion is
  // looked up by action and the two could not be told apart; in sequence an index counts the
  // steps, so a repeat is fine.
  const Case cases[] = {
      {"an unknown target", R"({ "A": { "transitions": [ { "decision": "Always", "state": "Nowhere" } ] } })",
       "transitions[0].state", "no asset named \"Nowhere\""},
      {"an unknown action", R"({ "A": { "actions": ["Look", "Fly"] } })", "actions[1]",
       "no asset named \"Fly\""},
      {"an unknown decision", R"({ "A": { "transitions": [ { "decision": "Maybe", "state": "A" } ] } })",
       "transitions[0].decision", "no asset named \"Maybe\""},
      {"an unknown fallback", R"({ "A": { "fallback_state": "Gone" } })", "fallback_state",
       "no asset named \"Gone\""},
      {"an action where a state belongs", R"({ "A": { "fallback_state": "Walk" } })",
       "fallback_state", "is a FSM.Action.Move, not a FSM.State"},
      {"a transition without a target", R"({ "A": { "transitions": [ { "decision": "Always" } ] } })",
       "transitions[0].state", "needs a target state"},
      {"a transition without a decision", R"({ "A": { "transitions": [ { "state": "A" } ] } })",
       "transitions[0].decision", "needs a decision"},
      {"an action twice in tandem", R"({ "A": { "actions": ["Walk", "Walk"] } })", "actions[1]",
       "listed twice"},
      {"an action twice in sequence", R"({ "A": { "actions": ["Walk", "Walk"], "actions_are_sequential": true } })",
       "", ""},
      {"an action that enters another state beside others in sequence",
       R"({ "A": { "actions": ["Look", "Away"], "actions_are_sequential": true } })", "actions[1]",
       "must be the only action of a sequential state"},
      {"an action that enters another state alone in sequence",
       R"({ "A": { "actions": ["Away"], "actions_are_sequential": true } })", "", ""},
      {"a state that returns to itself at once",
       R"({ "A": { "actions": ["Look"], "transitions": [ { "decision": "Always", "state": "A" } ] } })",
       "transitions[0].state", "would never return: A -> A"},
      {"a cycle through the fallback",
       R"({ "A": { "fallback_state": "B" },
            "B": { "actions": ["Look"], "transitions": [ { "decision": "Always", "state": "C" } ] },
            "C": { "transitions": [ { "decision": "Always", "state": "A" } ] } })",
       "fallback_state", "would never return: A -> B -> C -> A"},
      {"a cycle with a walk in it",
       R"({ "A": { "fallback_state": "B" },
            "B": { "actions": ["Look", "Walk"], "transitions": [ { "decision": "Always", "state": "A" } ] } })",
       "", ""},
      {"a self-loop that waits", R"({ "A": { "actions": ["Walk"], "fallback_state": "A" } })", "",
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string error = Load(c.states);
    // An empty field marks a graph that must load; the message checks below would fail on its
    // empty error, so the loop moves on.
    if (*c.field == '\0') {
      EXPECT_EQ(error, "");
      continue;
    }
    EXPECT_NE(error.find("graph.json"), std::string::npos) << error;
    // Each failing graph puts its mistake in state A, which is why the name can be fixed here; a
    // new failing case has to do the same.
    EXPECT_NE(error.find("asset \"A\" (FSM.State)"), std::string::npos) << error;
    EXPECT_NE(error.find(std::string("field \"") + c.field + "\""), std::string::npos) << error;
    EXPECT_NE(error.find(c.problem), std::string::npos) << error;
  }
}

class StaffContentTest : public ::testing::Test {
 protected:
  StaffContentTest() { game::LoadContent(assets); }
  engine::AssetRegistry assets;
};

void ExpectChances(const NPC::ChanceToContinueFloat& chances) {
  for (float chance : {chances.chance_for_trigger, chances.min_chance_to_continue,
                       chances.max_chance_to_trigger}) {
    EXPECT_GE(chance, 0.0f);
    EXPECT_LE(chance, 1.0f);
  }
  EXPECT_GT(chances.reduction_per_iteration, 0.0f);  // a streak or a break always ends
  EXPECT_GE(chances.increase_per_iteration, 0.0f);
  // The loop above lets this value be 0; the stricter bound keeps some chance of continuing at the
  // low end.
  EXPECT_GT(chances.min_chance_to_continue, 0.0f);
}

TEST_F(StaffContentTest, TheSharedSettingsAndCurvesMakeSenseForEverySkillAndLevel) {
  const auto& generic = assets.Get<NPC::NPCDataGeneric>("NPCDataGeneric");
  for (float chance : {generic.chance_to_crit, generic.chance_to_multiple,
                       generic.contribute_chance, generic.stamina_recoup_break}) {
    EXPECT_GT(chance, 0.0f);
    EXPECT_LE(chance, 1.0f);
  }
  EXPECT_GT(generic.crit_mult, 1.0f);
  // With contribute_chance above 0, this amounts to a boost factor of at least 1: a chance of 0.5
  // with a factor of 1.2 gives 0.6. The product itself is not held to 1 here.
  EXPECT_GE(generic.contribute_chance * generic.boosted_chance, generic.contribute_chance);
  ExpectChances(generic.on_fire);
  ExpectChances(generic.take_break);
  ASSERT_NE(generic.ac_bell_curve, nullptr);
  ASSERT_NE(generic.ac_bell_curve_0_to_1, nullptr);
  // Adding 0.01 in float drifts, so the last draw lies close to 1 and need not equal it. The 1e-4
  // margin below absorbs rounding in the curve at the edges of the 0.3 to 0.7 band.
  for (float draw = 0; draw <= 1.0f; draw += 0.01f) {
    const float stamina = generic.ac_bell_curve->EvaluateClamped(draw);
    EXPECT_GE(stamina, 0.3f - 1e-4f) << draw;
    EXPECT_LE(stamina, 0.7f + 1e-4f) << draw;
  }

  game::SceneSettings settings = assets.Get<game::SceneSettings>("StaffSettings");
  NPC::NPCContributionController controller;
  settings.Apply(controller, "Staff/NPCContributionController", assets);
  // These compare addresses: the controller has to point at the registry's own assets, so shared
  // data changed through one is seen through the other.
  EXPECT_EQ(controller._npc_data_generic, &generic);
  EXPECT_EQ(controller._contribute_to_project, &assets.Get<GameEventData>("OnContributeToProject"));
  EXPECT_EQ(controller._current_project, &assets.Get<Project::SharedProject>("CurrentProject"));
  EXPECT_NE(controller._npc_triggered_on_fire, nullptr);
  EXPECT_NE(controller._npc_triggered_on_fire_chance, nullptr);
  EXPECT_GE(controller._days_worked_for_production, 1);
  EXPECT_GT(controller._production_mult, 0.0f);
  // Every kind the staff produce is one the project tracks.
  const auto& type = assets.Get<Project::ProjectType>("AnimatedShort");
  for (const Project::ProjectContribution* kind :
       {controller._contribution_animation, controller._contribution_creativity,
        controller._contribution_sound, controller._contribution_story}) {
    ASSERT_NE(kind, nullptr);
    EXPECT_NE(std::find(type.valid_contributions.begin(), type.valid_contributions.end(), kind),
              type.valid_contributions.end());
  }
  EXPECT_NE(std::find(type.valid_blockers.begin(), type.valid_blockers.end(),
                      controller._blocker_editing),
            type.valid_blockers.end());

  // Ranges run from low to high for every skill a member can have.
  const std::pair<AnimationCurveSO*, AnimationCurveSO*> ranges[] = {
      {controller._skill_to_contribution_lower_bound, controller._skill_to_contribution_upper_bound},
      {controller._skill_to_blocker_lower_bound, controller._skill_to_blocker_upper_bound}};
  for (const auto& [low, high] : ranges) {
    ASSERT_NE(low, nullptr);
    ASSERT_NE(high, nullptr);
    for (float skill = 0; skill <= 100; skill += 1) {
      EXPECT_GE(low->Evaluate(skill), 0.0f) << skill;
      EXPECT_LE(low->Evaluate(skill), high->Evaluate(skill)) << skill;
    }
  }
  // A higher level never lowers a member's output.
  const auto& level_multiplier = assets.Get<AnimationCurveSO>("NPCLevelMultiplier");
  // Starting at 1 means level 0 may not reduce output either. Equal neighbours pass: 1.0, 1.2, 1.2
  // is accepted, and a following 1.1 is not.
  float previous = 1.0f;
  for (int level = 0; level <= 60; ++level) {
    const float multiplier = level_multiplier.Evaluate(static_cast<float>(level));
    EXPECT_GE(multiplier, previous) << level;
    previous = multiplier;
  }
}

}  // namespace
