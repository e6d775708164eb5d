// The roster and the office together in the running game with its real content: a hire walks in
// to the next desk, an office move re-seats everybody at the same desk numbers and walks them back
// in from the entrance, a firing from the staff list sends the member out for good, month changes
// pay the salaries, and a restart restores the office, the staff and the dates they were paid to.
// The boss call brings slacking staff back to work.
#include <gtest/gtest.h>

#include <algorithm>
#include <glm/glm.hpp>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "calendar/time_manager.hpp"
#include "core/component_listener.hpp"
#include "core/display_number_converter.hpp"
#include "economy/currency.hpp"
#include "economy/idle_attribute.hpp"
#include "economy/idle_button.hpp"
#include "economy/reward_alert.hpp"
#include "engine/ui.hpp"
#include "game/game.hpp"
#include "office/office_controller.hpp"
#include "office/office_data.hpp"
#include "office/office_locations.hpp"
#include "staff/break_room.hpp"
#include "staff/npc_controller.hpp"
#include "staff/npc_data_template.hpp"
#include "support/fixtures.hpp"
#include "support/game_fixtures.hpp"

namespace {

using NPC::NPCController;

class RosterOfficeTest : public ::testing::Test {
 protected:
  std::unique_ptr<game::Game> Start() {
    auto game = testing_support::StartGame(folder.path());
    notices.clear();
    testing_support::RecordNotices(*game, notices);
    return game;
  }

  static const std::vector<NPCController*>& Members(game::Game& game) {
    return game.staff().members();
  }
  static int Today() { return TimeManager::_date_time.total_number_days(); }
  static Currency& Coins(game::Game& game) { return game.assets().Get<Currency>("Coins"); }

  // Game seconds at the usual quarter-second frame.
  static void Run(game::Game& game, float seconds) {
    for (int frame = 0; frame < static_cast<int>(seconds * 4); ++frame) game.Step();
  }
  // Whole frames of one calendar tick each until the month changes; returns the day it changed.
  static int StepToNextMonth(game::Game& game) {
    const int month = TimeManager::_date_time._month;
    const int give_up = Today() + 29;
    while (TimeManager::_date_time._month == month && Today() < give_up) game.Step(1.0f);
    EXPECT_NE(TimeManager::_date_time._month, month) << "no month change";
    return Today();
  }

  static bool Press(game::Game& game, engine::ui::Button* button) {
    return testing_support::Press(game, button);
  }

  static float FromSeat(const NPCController& member) {
    const glm::vec3 at = member.object().position();
    const glm::vec3 seat = member.office_staff_location->seat->position();
    return glm::length(glm::vec2(at.x - seat.x, at.z - seat.z));
  }
  static int DeskNumber(const Office::OfficeController& layout, const NPCController& member) {
    const auto& desks = layout.staff_locations;
    const auto it = std::find(desks.begin(), desks.end(), member.office_staff_location);
    return it == desks.end() ? -1 : static_cast<int>(it - desks.begin());
  }
  static bool InBreakRoom(const Office::OfficeController& layout, const NPCController& member) {
    if (layout.break_room_manager == nullptr) return false;
    const auto& spots = layout.break_room_manager->break_room_locations;
    return member.break_room_location != nullptr &&
           member.break_room_location->npc_controller == &member &&
           std::find(spots.begin(), spots.end(), member.break_room_location) != spots.end();
  }
  static bool IsActive(game::Game& game, const NPCController* member) {
    const auto& active = game.staff().spawner->active_npc_controllers->value;
    return std::find(active.begin(), active.end(), member) != active.end();
  }
  static double Salaries(const std::map<std::string, double>& salaries,
                         const std::map<std::string, int>& paid_to, int day) {
    double total = 0;
    for (const auto& [key, salary] : salaries) total += salary / 336.0 * (day - paid_to.at(key));
    return total;
  }
  static std::string SalaryNotice(double total) {
    return "Monthly Salary: <b>" + Utilities::DisplayNumberConverter::ConvertNumber(total) + "</b>";
  }

  testing_support::TempDir folder;
  std::vector<std::string> notices;
};

// A studio's year in the office: three first hires and a hire fill the garage; the move to the
// loft re-seats everybody (seated, walking in or on a break) at the same desk numbers and walks
// them back in; a firing from the staff list sends one out; three month changes pay the
// salaries; after a restart the loft, the staff and their paid dates are back and the next month
// charges only the days since the last payment.
TEST_F(RosterOfficeTest, HireMoveFirePayAndRestart) {
  std::map<std::string, double> salaries;  // by save key
  std::map<std::string, int> paid_to;      // the day each was last paid
  std::string fired_key;
  double coins_at_quit = 0;
  int last_payday = 0;
  {
    auto game = Start();
    const game::StaffScene& staff = game->staff();
    Office::OfficeManager& office = *game->scene().office_manager;
    const Office::OfficeController& garage = *office.office_controllers.at(0);
    const glm::vec3 entrance = game->scene().office->FindChild("Entrance")->position();

    // A new world: the first three hires at desks 0..2 of the garage, the contractor at its place.
    ASSERT_EQ(Members(*game).size(), 3u);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(DeskNumber(garage, *Members(*game)[i]), i);
    ASSERT_EQ(staff.roster->contractors->list.size(), 1u);
    EXPECT_EQ(staff.roster->contractors->list[0]->office_staff_location,
              garage.contractor_location);
    Run(*game, 40);  // everybody sits down
    for (NPCController* member : Members(*game)) EXPECT_LT(FromSeat(*member), 0.05f);

    // Desk 0 goes on a break, sent the way a working day's break roll sends a member.
    NPCController* on_break = Members(*game)[0];
    on_break->set_is_on_break(true);
    on_break->TransitionToState(&game->assets().Get<FSM::State>("StaffGoingOnBreak"));
    Run(*game, 2);
    ASSERT_TRUE(on_break->is_on_break());

    // A hire with a rolled candidate walks in from the entrance to desk 3, and is paid for.
    Coins(*game).Set(1e6);
    const double price = staff.roster->_ia_worker_purchase->next_cost();
    NPC::NPCSpawnData candidate;
    candidate.npc_data =
        game->assets().Get<NPC::NPCDataTemplate>("JuniorTemplate").GetNPC(game->host().random());
    staff.hire->Raise("test", engine::Box::Of(candidate));
    ASSERT_EQ(Members(*game).size(), 4u);
    NPCController* hire = Members(*game)[3];
    EXPECT_DOUBLE_EQ(Coins(*game).Value(), 1e6 - price);
    EXPECT_EQ(DeskNumber(garage, *hire), 3);
    EXPECT_LT(glm::distance(hire->object().position(), entrance), 0.5f);
    for (NPCController* member : Members(*game)) {
      salaries[member->GetSaveKey()] = member->npc_data().salary;
      paid_to[member->GetSaveKey()] = Today();
    }

    // The move while desk 3 walks in, desk 0 is on its break and desks 1 and 2 are seated.
    Run(*game, 1.5f);  // on its way: neither at the entrance nor at the desk yet
    ASSERT_GT(glm::distance(hire->object().position(), entrance), 0.5f);
    ASSERT_GT(FromSeat(*hire), 1.0f);
    std::map<const NPCController*, int> desk_before;
    for (NPCController* member : Members(*game)) desk_before[member] = DeskNumber(garage, *member);

    // The player opens the office panel and moves in.
    const double coins_before_move = Coins(*game).Value();
    const double move_price =
        game->assets().Get<Office::OfficeData>("StudioOffice").level->next_cost();
    ASSERT_TRUE(Press(*game, game->scene().office_button));
    Run(*game, 0.5f);
    CombinedIdleButton* upgrade = game->scene().office_panel->_combined_idle_button;
    ASSERT_NE(upgrade, nullptr);
    ASSERT_TRUE(hire->is_moving);
    ASSERT_TRUE(on_break->is_on_break());
    ASSERT_TRUE(Press(*game, upgrade->_button));
    EXPECT_DOUBLE_EQ(Coins(*game).Value(), coins_before_move - move_price);
    // From the purchase on, how near each member comes to the entrance.
    std::map<const NPCController*, float> closest;
    for (NPCController* member : Members(*game)) closest[member] = 1e9f;
    const auto step_watching = [&](float seconds) {
      for (int frame = 0; frame < static_cast<int>(seconds * 4); ++frame) {
        game->Step();
        for (NPCController* member : Members(*game))
          closest[member] =
              std::min(closest[member], glm::distance(member->object().position(), entrance));
      }
    };
    step_watching(3.5f);
    ASSERT_EQ(office.curr_active_office_index, 1);
    const Office::OfficeController& loft = *office.office_controllers.at(1);
    EXPECT_EQ(garage.NumFullLocations(), 0);
    for (NPCController* member : Members(*game)) {
      EXPECT_EQ(DeskNumber(loft, *member), desk_before[member]) << member->name();
      EXPECT_EQ(member->office_staff_location->npc_controller, member) << member->name();
      EXPECT_TRUE(InBreakRoom(loft, *member)) << member->name();
    }
    EXPECT_EQ(staff.roster->contractors->list[0]->office_staff_location, loft.contractor_location);
    // Everybody comes back in through the entrance and sits down at the loft's desk.
    step_watching(60);
    for (NPCController* member : Members(*game)) {
      EXPECT_LT(closest[member], 0.5f) << member->name() << " did not come in from the entrance";
      EXPECT_LT(FromSeat(*member), 0.05f) << member->name() << " " << member->current_state->name();
    }

    // Fire the member at desk 1 from the staff list: Fire, then Yes.
    NPCController* fired = Members(*game)[1];
    fired_key = fired->GetSaveKey();
    const Office::OfficeStaffLocation* fired_desk = fired->office_staff_location;
    ASSERT_TRUE(Press(*game, staff.staff_button));
    ASSERT_EQ(staff.management_panel->rows.size(), 4u);
    ASSERT_TRUE(Press(*game, staff.management_panel->rows[1]->_button));
    ASSERT_TRUE(Press(*game, staff.management_panel->_confirm_yes));
    EXPECT_EQ(Members(*game).size(), 3u);
    EXPECT_EQ(fired_desk->npc_controller, nullptr);
    EXPECT_FALSE(game->app().data_manager->world().npcs.Value().contains(fired_key));
    EXPECT_EQ(staff.management_panel->rows.size(), 3u);
    ASSERT_TRUE(Press(*game, staff.staff_button));  // closes the list
    salaries.erase(fired_key);
    bool went_out = false;
    for (int frame = 0; frame < 4 * 60 && IsActive(*game, fired); ++frame) {
      game->Step();
      went_out = went_out || glm::distance(fired->object().position(), entrance) < 0.5f;
    }
    EXPECT_FALSE(IsActive(*game, fired)) << "the fired member was not returned";
    EXPECT_TRUE(went_out) << "the fired member did not walk out";

    // Three month changes pay each employee for the days since it was last paid.
    for (int month = 0; month < 3; ++month) {
      const double before = Coins(*game).Value();
      notices.clear();
      const int payday = StepToNextMonth(*game);
      const double expected = Salaries(salaries, paid_to, payday);
      EXPECT_NEAR(before - Coins(*game).Value(), expected, 1e-6) << "month " << month;
      EXPECT_EQ(std::count(notices.begin(), notices.end(), SalaryNotice(expected)), 1)
          << "month " << month;
      for (auto& [key, day] : paid_to) day = payday;
      last_payday = payday;
    }
    game->Step(1.0f);  // a tick into the new month
    coins_at_quit = Coins(*game).Value();
    game->Quit();
    EXPECT_FALSE(game->app().data_manager->world().npcs.Value().contains(fired_key));
  }

  auto game = Start();
  // The loft, the three staff and their paid dates come back; loading charges nothing.
  EXPECT_EQ(game->scene().office_manager->curr_active_office_index, 1);
  EXPECT_EQ(game->assets().Get<Office::OfficeData>("StudioOffice").level->curr_value(), 1);
  const Office::OfficeController& loft = *game->scene().office_manager->office_controllers.at(1);
  std::set<std::string> keys;
  for (NPCController* member : Members(*game)) {
    keys.insert(member->GetSaveKey());
    EXPECT_GE(DeskNumber(loft, *member), 0) << member->name();
    EXPECT_EQ(game->staff().roster->_time_salary_last_processed.at(member).total_number_days(),
              last_payday)
        << member->name();
  }
  std::set<std::string> expected_keys;
  for (const auto& [key, salary] : salaries) expected_keys.insert(key);
  EXPECT_EQ(keys, expected_keys);
  EXPECT_DOUBLE_EQ(Coins(*game).Value(), coins_at_quit);
  // The next month change charges one month, once.
  const double before = Coins(*game).Value();
  const int payday = StepToNextMonth(*game);
  EXPECT_EQ(payday - last_payday, 28);
  EXPECT_NEAR(before - Coins(*game).Value(), Salaries(salaries, paid_to, payday), 1e-6);
  EXPECT_EQ(
      std::count(notices.begin(), notices.end(), SalaryNotice(Salaries(salaries, paid_to, payday))),
      1);
}

// A member drawn away from its desk offers the boss call; a tap on the button brings every
// slacking member back to work and hides the button.
TEST_F(RosterOfficeTest, TheBossCallSendsSlackersBackToWork) {
  auto game = Start();
  NPC::CallBossButton* call_boss = game->staff().call_boss;
  ASSERT_NE(call_boss, nullptr);
  Run(*game, 40);  // everybody sits down
  // Nobody slacks: a tap spends the call and the button goes.
  if (call_boss->shown()) {
    ASSERT_TRUE(Press(*game, call_boss->_game_event_button->button()));
    EXPECT_FALSE(call_boss->shown());
  }
  for (NPCController* member : Members(*game)) ASSERT_FALSE(member->is_slacking_off());

  // A distraction nobody resists takes two members off their desks.
  PointOfInterest::Distraction sure;
  sure.state_to_transition_to = &game->assets().Get<FSM::State>("StaffSlacking");
  sure.state_to_return_to = &game->assets().Get<FSM::State>("StaffSitDown");
  sure.strength = 1e6f;
  Members(*game)[0]->Distract(sure);
  Members(*game)[2]->Distract(sure);
  Run(*game, 1);
  EXPECT_TRUE(Members(*game)[0]->is_slacking_off());
  EXPECT_TRUE(Members(*game)[2]->is_slacking_off());
  EXPECT_TRUE(call_boss->shown()) << "slacking did not offer the boss call";

  ASSERT_TRUE(Press(*game, call_boss->_game_event_button->button()));
  EXPECT_FALSE(call_boss->shown());
  Run(*game, 10);
  for (NPCController* member : Members(*game)) {
    EXPECT_FALSE(member->is_slacking_off()) << member->name();
    EXPECT_NE(member->current_state->name(), "StaffSlacking") << member->name();
    EXPECT_LT(FromSeat(*member), 0.05f) << member->name();
  }
}

}  // namespace
