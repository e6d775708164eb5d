// A staff member's own panels in the composed game with its real content: a tap on a member
// opens its details, which follow its stamina and breaks and can fire it; a reviewed project
// gives every employee the same XP, once, however often its reviews are shown.
#include "staff/npc_details.hpp"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "calendar/time_manager.hpp"
#include "core/component_listener.hpp"
#include "economy/currency.hpp"
#include "economy/xp_system.hpp"
#include "engine/format.hpp"
#include "engine/ui.hpp"
#include "game/game.hpp"
#include "game/staff_panels_ui.hpp"
#include "staff/fsm.hpp"
#include "staff/npc_controller.hpp"
#include "staff/npc_staff_manager.hpp"
#include "staff/stats.hpp"
#include "support/fixtures.hpp"

namespace {

namespace ui = engine::ui;
using NPC::NPCController;

class NPCDetailsTest : public ::testing::Test {
 protected:
  static constexpr float kStep = 0.05f;

  // A started game with the staff panels on its canvas (built before the saves load, as the
  // composition does).
  std::unique_ptr<game::Game> Start() {
    game::GameOptions options;
    options.data_folder = folder.path();
    options.seed = 7;
    options.step = kStep;
    auto game = std::make_unique<game::Game>(options);
    panels = game->staff_panels();
    game->Step();  // loads the saves and spawns the staff
    return game;
  }
  static const std::vector<NPCController*>& Members(game::Game& game) {
    return game.staff().members();
  }
  static void StepSeconds(game::Game& game, double seconds) {
    const double until = game.host().time().time + seconds;
    while (game.host().time().time < until - 1e-6) game.Step();
  }
  static const ui::Element* Shown(game::Game& game, const std::string& text,
                                  bool interactable = true) {
    game.LayoutUi();
    static std::vector<ui::Element> elements;
    elements = ui::VisibleElements(game.host());
    return ui::FindElementByText(elements, text, interactable);
  }
  static bool TapText(game::Game& game, const std::string& text) {
    const ui::Element* element = Shown(game, text);
    if (element == nullptr) return false;
    const ui::Rect rect = element->rect;
    return ui::Tap(game.host(), rect.center());
  }
  static NPC::Stat& Stamina(NPCController& member) { return *member.stats_controller->stamina; }
  static void SendOnBreak(game::Game& game, NPCController& member) {
    member.set_is_on_break(true);
    member.TransitionToState(&game.assets().Get<FSM::State>("StaffGoingOnBreak"));
  }

  testing_support::TempDir folder;
  game::StaffPanelsUi panels;
};

// A tap on a member opens its panel with its name, skills, state, stamina and level; the
// stamina bar follows the member while the panel is open (45 of 60 fills it to 0.75).
TEST_F(NPCDetailsTest, ATapShowsTheMembersValuesAndTheStaminaBarFollows) {
  auto game = Start();
  ASSERT_NE(panels.details, nullptr);
  NPC::NPCDetailsPanel& details = *panels.details;
  EXPECT_FALSE(details.shown());
  EXPECT_EQ(Shown(*game, "Fire"), nullptr);

  StepSeconds(*game, 1);  // the staff are on their way to their desks
  NPCController& member = *Members(*game)[1];
  member.HandleClick();
  ASSERT_TRUE(details.shown());
  EXPECT_EQ(details.curr_npc_controller(), &member);
  const NPC::NPCData& data = member.npc_data();
  EXPECT_EQ(details._name->text, data.name);
  EXPECT_EQ(details._image->sprite, data.icon);
  EXPECT_EQ(details._stat_1->text, "<b>Animation</b>: " + engine::FormatF1(data.animation));
  EXPECT_EQ(details._stat_2->text, "<b>Writing</b>: " + engine::FormatF1(data.writing));
  EXPECT_EQ(details._stat_3->text, "<b>Sound</b>: " + engine::FormatF1(data.sound));
  EXPECT_EQ(details._stat_4->text, "<b>Voice Acting</b>: " + engine::FormatF1(data.voice_acting));
  ASSERT_NE(member.current_state, nullptr);
  EXPECT_EQ(details._state_display->text, member.current_state->display_name);
  EXPECT_EQ(details._xp_system_ui_bar->_level_text->text,
            "Lvl " + std::to_string(data.xp_system->curr_level()));
  const std::string full = engine::FormatN0(Stamina(member).default_value());
  EXPECT_EQ(details._stamina_bar->_fill_text->text, full + " / " + full);
  EXPECT_FLOAT_EQ(details._stamina_bar->_fill->fill_amount, 1.0f);
  EXPECT_NE(Shown(*game, "Fire"), nullptr);  // on screen and usable

  Stamina(member).set_default_value(60);
  Stamina(member).set_current_value(45);
  StepSeconds(*game, 0.3);
  EXPECT_FLOAT_EQ(details._stamina_bar->_fill->fill_amount, 0.75f);
  EXPECT_EQ(details._stamina_bar->_fill_text->text, "45 / 60");

  // Another member's tap switches the panel to it; Close hides it and the bar stops following.
  NPCController& other = *Members(*game)[2];
  other.HandleClick();
  EXPECT_EQ(details._name->text, other.npc_data().name);
  ASSERT_TRUE(TapText(*game, "Close"));
  EXPECT_FALSE(details.shown());
  const std::string shown_text = details._stamina_bar->_fill_text->text;
  Stamina(other).set_current_value(1);
  StepSeconds(*game, 0.6);
  EXPECT_EQ(details._stamina_bar->_fill_text->text, shown_text);
}

// Fire in a member's panel fires it while others remain; the last employee is refused with the
// roster's notice and stays.
TEST_F(NPCDetailsTest, FireFromTheDetailsPanelKeepsTheLastEmployee) {
  auto game = Start();
  NPC::NPCDetailsPanel& details = *panels.details;
  NPC::NPCStaffManager& roster = *game->staff().roster;
  ASSERT_EQ(roster.staff->list.size(), 3u);
  int notices = 0;
  auto& ears = game->host().CreateObject("Ears").AddComponent<ComponentListener>();
  ears.Add(*roster._show_notification, [&](const engine::Box&) { ++notices; });

  for (std::size_t left : {2u, 1u}) {
    SCOPED_TRACE(left);
    NPCController* member = roster.staff->list.front();
    member->HandleClick();
    ASSERT_TRUE(TapText(*game, "Fire"));
    EXPECT_FALSE(details.shown());
    EXPECT_EQ(roster.staff->list.size(), left);
    EXPECT_TRUE(member->is_fired);
    game->Step();
  }
  EXPECT_EQ(notices, 0);

  NPCController* last = roster.staff->list.front();
  last->HandleClick();
  ASSERT_TRUE(TapText(*game, "Fire"));
  EXPECT_EQ(roster.staff->list.size(), 1u);
  EXPECT_FALSE(last->is_fired);
  EXPECT_EQ(notices, 1);
  details.FireNPC();  // nobody shown: nothing happens
  EXPECT_EQ(notices, 1);
}

// A member fired elsewhere (the staff list) while its panel is open is no longer followed: the
// panel closes at its next refresh.
TEST_F(NPCDetailsTest, APanelWhoseMemberIsFiredElsewhereCloses) {
  auto game = Start();
  NPC::NPCDetailsPanel& details = *panels.details;
  NPCController* member = Members(*game)[0];
  member->HandleClick();
  ASSERT_TRUE(details.shown());
  game->staff().fire->Raise("test", engine::Box::Ref(*member));
  ASSERT_TRUE(member->is_fired);
  StepSeconds(*game, 0.3);
  EXPECT_FALSE(details.shown());
  EXPECT_EQ(details.curr_npc_controller(), nullptr);
}

// The stop-break button shows only while the member is on a break; it ends the break at the
// cost of some stamina, and is gone again.
TEST_F(NPCDetailsTest, StopBreakShowsOnlyOnABreakAndEndsIt) {
  auto game = Start();
  NPC::NPCDetailsPanel& details = *panels.details;
  NPCController& member = *Members(*game)[0];
  member.HandleClick();
  EXPECT_FALSE(details._stop_break_button->object().active_self());
  EXPECT_EQ(Shown(*game, "Back to Work"), nullptr);

  SendOnBreak(*game, member);
  StepSeconds(*game, 0.3);  // the open panel notices
  ASSERT_TRUE(member.is_on_break());
  EXPECT_TRUE(details._stop_break_button->object().active_self());
  const float stamina_before = Stamina(member).current_value();
  ASSERT_TRUE(TapText(*game, "Back to Work"));
  EXPECT_FALSE(member.is_on_break());
  EXPECT_LT(Stamina(member).current_value(), stamina_before);
  EXPECT_FALSE(details._stop_break_button->object().active_self());
  EXPECT_EQ(Shown(*game, "Back to Work"), nullptr);
}

// After a project's reviews every employee gains the same XP and the contractor none, once:
// reopening the reviews and a restart that restores them pay nothing more.
TEST_F(NPCDetailsTest, AReviewedProjectAwardsXPOnceEvenWhenReopenedOrRestarted) {
  std::map<std::string, double> awarded;  // lifetime XP by member, after the award
  {
    auto game = Start();
    std::map<std::string, double> before;
    for (NPCController* member : Members(*game))
      before[member->GetSaveKey()] = member->npc_data().xp_system->lifetime_xp();
    const auto& contractors = game->staff().roster->contractors->list;
    ASSERT_EQ(contractors.size(), 1u);
    const XPSystemWorld* contractor_xp = contractors[0]->npc_data().xp_system;
    ASSERT_NE(contractor_xp, nullptr);
    const double contractor_before = contractor_xp->lifetime_xp();
    const game::ProjectScene& projects = game->projects();
    auto& assets = game->assets();
    Project::ProjectSettings settings{"Pilot", &assets.Get<Project::ProjectType>("AnimatedShort"),
                                      &assets.Get<Project::ProjectCategory>("CategoryComedy"),
                                      &assets.Get<Project::ProjectCategory>("GenreSlapstick"),
                                      &assets.Get<Project::ProjectQuality>("QualityStandard")};
    assets.Get<Currency>("Coins").Add(settings.Price(), false);
    ASSERT_TRUE(assets.Get<Currency>("Coins").Purchase(settings.Price()));
    projects.start_project->Raise("test", engine::Box::Of(settings));
    auto* animation = &assets.Get<Project::ProjectContribution>("Animation");
    projects.contribute->Raise("test",
                               engine::Box::Of(Project::ProjectAdjustment{{{animation, 80}}, {}}));
    TimeManager& calendar = *game->app().calendar;
    for (int i = 0; i < 144 * 30 && !calendar._paused; ++i) calendar.Tick();
    ASSERT_TRUE(TapText(*game, "Complete Now"));
    ASSERT_TRUE(projects.panels.reviews_panel->shown());
    ASSERT_TRUE(panels.xp_award->_canvas_group_controller->shown());

    const double xp = panels.xp_award->last_award();
    EXPECT_GT(xp, 0.0);
    ASSERT_EQ(panels.xp_award->_npc_xp_panels.size(), Members(*game).size());
    for (NPCController* member : Members(*game)) {
      const double now = member->npc_data().xp_system->lifetime_xp();
      EXPECT_DOUBLE_EQ(now - before[member->GetSaveKey()], xp) << member->name();
      awarded[member->GetSaveKey()] = now;
    }
    EXPECT_DOUBLE_EQ(contractor_xp->lifetime_xp(), contractor_before);  // contractors get none
    // The rows animate to the new level and progress once the reviews are out.
    StepSeconds(*game, 8);
    const NPC::NPCXPPanel& row = *panels.xp_award->_npc_xp_panels[0];
    const XPSystemWorld& first = *row._npc_controller->npc_data().xp_system;
    EXPECT_EQ(row._xp_system_ui_bar->_curr_level, first.curr_level());
    EXPECT_FLOAT_EQ(row._xp_system_ui_bar->_fill_image->fill_amount, first.progress_to_level());

    projects.panels.reviews_panel->Open();  // the reviews shown again
    game->Step();
    for (NPCController* member : Members(*game))
      EXPECT_DOUBLE_EQ(member->npc_data().xp_system->lifetime_xp(), awarded[member->GetSaveKey()]);
  }  // quitting before the release saves; the reviews come back on the next start

  auto game = Start();
  ASSERT_TRUE(game->projects().panels.reviews_panel->shown());
  EXPECT_TRUE(panels.xp_award->_canvas_group_controller->shown());
  StepSeconds(*game, 2);
  ASSERT_EQ(Members(*game).size(), awarded.size());
  for (NPCController* member : Members(*game))
    EXPECT_DOUBLE_EQ(member->npc_data().xp_system->lifetime_xp(), awarded[member->GetSaveKey()])
        << member->name();
}

// The encouragement taps of a studio event with tiers of 3 and 5 taps: the bar is full one tap
// before a tier; each tier raises the bonus and the text; taps past the last tier are ignored.
class NPCEncouragementTest : public testing_support::HostTest {};

TEST_F(NPCEncouragementTest, TapsFillTiersAndStopAfterTheLast) {
  Utilities::Generic::SharedInt bonus;
  engine::SceneObject& object = host().CreateObject("Encouragement");
  object.SetActive(false);
  auto& panel = object.AddComponent<NPC::NPCEncouragementPanel>();
  panel._button = &object.AddComponent<ui::Button>();
  panel._multiple_text = &object.CreateChild("Tier").AddComponent<ui::Text>();
  panel._fill_image = &object.CreateChild("Fill").AddComponent<ui::Image>();
  panel._canvas_group_controller = &object.AddComponent<ui::ShowHide>();
  panel._project_encouragement_bonus = &bonus;
  panel._num_taps_per_tier = {3, 5};
  object.SetActive(true);
  EXPECT_FALSE(panel._canvas_group_controller->shown());
  panel.Setup();
  EXPECT_TRUE(panel._canvas_group_controller->shown());

  struct Case {
    int taps;  // taps since the last row
    float fill;
    const char* text;
    int bonus;
  };
  for (const Case& c : {Case{1, 0.5f, "", 0}, Case{1, 1.0f, "", 0}, Case{1, 0.0f, "x1", 1},
                        Case{4, 1.0f, "x1", 1}, Case{1, 0.0f, "x2", 2}, Case{3, 0.0f, "x2", 2}}) {
    for (int i = 0; i < c.taps; ++i) panel._button->on_click.Invoke();
    EXPECT_FLOAT_EQ(panel._fill_image->fill_amount, c.fill) << c.text;
    EXPECT_EQ(panel._multiple_text->text, c.text);
    EXPECT_EQ(bonus.Value(), c.bonus);
  }
  EXPECT_EQ(panel._num_taps, 0);
}

}  // namespace
