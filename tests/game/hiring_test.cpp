// Hiring in the running game, played by taps: the Staff button opens the hub, the Hire tab buys
// a drive, the drive's end opens the candidates, and the tapped candidate becomes a member who
// walks in to a desk; once the office is full the candidates' buttons are disabled and a hire is
// refused with a notice. A drive still running when the game quits goes on after the restart.
#include <gtest/gtest.h>

#include <algorithm>
#include <glm/glm.hpp>
#include <memory>
#include <string>
#include <vector>

#include "core/component_listener.hpp"
#include "economy/currency.hpp"
#include "economy/idle_attribute.hpp"
#include "economy/reward_alert.hpp"
#include "engine/ui.hpp"
#include "game/game.hpp"
#include "office/office_data.hpp"
#include "office/office_manager.hpp"
#include "office/office_panel.hpp"
#include "staff/hiring_panels.hpp"
#include "staff/npc_controller.hpp"
#include "support/fixtures.hpp"
#include "support/game_fixtures.hpp"

namespace {

class HiringTest : public ::testing::Test {
 protected:
  std::unique_ptr<game::Game> Start() {
    auto game = testing_support::StartGame(folder.path());
    notices.clear();
    testing_support::RecordNotices(*game, notices);
    return game;
  }
  static void Run(game::Game& game, float seconds) {
    for (int frame = 0; frame < static_cast<int>(seconds * 4); ++frame) game.Step();
  }
  static Currency& Coins(game::Game& game) { return game.assets().Get<Currency>("Coins"); }
  static bool Press(game::Game& game, engine::ui::Button* button) {
    return testing_support::Press(game, button);
  }
  // Opens the hub with the Staff button, taps Hire and buys the first hire type.
  static void BuyFirstDrive(game::Game& game) {
    const game::StaffScene& staff = game.staff();
    ASSERT_TRUE(Press(game, staff.staff_button));
    ASSERT_TRUE(staff.hub->shown());
    ASSERT_TRUE(Press(game, staff.hub->_button_1));
    ASSERT_TRUE(staff.hire_list->shown());
    Run(game, 0.5f);
    ASSERT_TRUE(Press(game, staff.hire_list->_curr_hire_panels.at(0)->_button));
  }

  testing_support::TempDir folder;
  std::vector<std::string> notices;
};

TEST_F(HiringTest, ADriveBoughtInTheHubOffersCandidatesAndATappedOneWalksInToADesk) {
  auto game = Start();
  const game::StaffScene& staff = game->staff();
  ASSERT_NE(staff.hub, nullptr);
  Coins(*game).Set(1e6);
  // The hub opens on its last tab, the staff list, with the desks on the Manage tab.
  ASSERT_TRUE(Press(*game, staff.staff_button));
  EXPECT_TRUE(staff.management_panel->_canvas_group_controller->shown());
  EXPECT_EQ(staff.hub->_button_2_subtext->text,
            "# 3 / " + std::to_string(staff.roster->NumSpots()));
  ASSERT_TRUE(Press(*game, staff.staff_button));
  EXPECT_FALSE(staff.hub->shown());

  const NPC::NPCHireType& local = *staff.hire_list->_curr_hire_panels.at(0)->_npc_hire_type;
  BuyFirstDrive(*game);
  EXPECT_DOUBLE_EQ(Coins(*game).Value(), 1e6 - local.cost);
  EXPECT_EQ(staff.hire_list->_hire_in_progress_text->text,
            "Hire in progress... " + std::to_string(static_cast<int>(local.duration_in_seconds)));
  ASSERT_TRUE(Press(*game, staff.staff_button));  // the drive goes on with the hub closed
  Run(*game, local.duration_in_seconds - 1);
  EXPECT_FALSE(staff.hub->shown());
  Run(*game, 1.25f);
  // The drive's end opens the hub on its candidates.
  ASSERT_TRUE(staff.hub->shown());
  ASSERT_TRUE(staff.purchase_list->shown());
  auto& rows = staff.purchase_list->_curr_active_npc_purchase_panels;
  ASSERT_GE(rows.size(), 2u);
  EXPECT_EQ(staff.hub->_button_3_subtext->text.size(), 4u);  // "3:00" or "2:59"

  // Hire candidates until the office is full.
  const glm::vec3 entrance = game->scene().office->FindChild("Entrance")->position();
  const double price = staff.roster->_ia_worker_purchase->next_cost();
  const std::string name = rows[0]->npc_data.name;
  ASSERT_TRUE(Press(*game, rows[0]->_button));
  ASSERT_EQ(staff.members().size(), 4u);
  NPC::NPCController* hire = staff.members().back();
  EXPECT_EQ(hire->npc_data().name, name);
  EXPECT_DOUBLE_EQ(Coins(*game).Value(), 1e6 - local.cost - price);
  EXPECT_LT(glm::distance(hire->object().position(), entrance), 0.5f);
  ASSERT_NE(hire->office_staff_location, nullptr);
  ASSERT_TRUE(Press(*game, staff.staff_button));  // closes the hub
  Run(*game, 40);
  const glm::vec3 seat = hire->office_staff_location->seat->position();
  EXPECT_LT(glm::length(glm::vec2(hire->object().position().x - seat.x,
                                  hire->object().position().z - seat.z)),
            0.05f)
      << "the hire did not walk in to its desk";

  while (staff.roster->CanPurchaseMoreStaff() && !rows.empty()) {
    staff.hub->ShowPanel3();
    Run(*game, 0.25f);
    ASSERT_TRUE(Press(*game, rows[0]->_button));
  }
  ASSERT_FALSE(staff.roster->CanPurchaseMoreStaff()) << "not enough candidates to fill the office";
  ASSERT_FALSE(rows.empty()) << "no candidate left to refuse";
  staff.hub->ShowPanel3();
  Run(*game, 0.25f);
  const std::size_t members = staff.members().size();
  EXPECT_FALSE(Press(*game, rows[0]->_button));
  notices.clear();
  EXPECT_FALSE(staff.purchase_list->PurchaseNPC(rows[0]->npc_data, rows[0]));
  EXPECT_EQ(staff.members().size(), members);
  EXPECT_EQ(notices, std::vector<std::string>{NPC::NPCPurchasePanelManager::kNoFreeDesk});
}

TEST_F(HiringTest, ADriveRunningWhenTheGameQuitsGoesOnFromWhereItStoppedAfterTheRestart) {
  double coins_at_quit = 0;
  float duration = 0;
  {
    auto game = Start();
    Coins(*game).Set(1e6);
    BuyFirstDrive(*game);
    ASSERT_TRUE(game->staff().hire_list->_is_waiting_for_hire);
    duration =
        game->staff().hire_list->_curr_hire_panels.at(0)->_npc_hire_type->duration_in_seconds;
    Run(*game, 10);
    coins_at_quit = Coins(*game).Value();
    game->Quit();
  }
  auto game = Start();
  const game::StaffScene& staff = game->staff();
  EXPECT_DOUBLE_EQ(Coins(*game).Value(), coins_at_quit);  // not paid twice
  // The time the game was closed does not count: the drive goes on with what it had left.
  ASSERT_TRUE(staff.hire_list->_is_waiting_for_hire);
  EXPECT_EQ(staff.hire_list->_hire_in_progress_text->text,
            "Hire in progress... " + std::to_string(static_cast<int>(duration) - 10));
  Run(*game, duration - 10 - 1);
  EXPECT_TRUE(staff.purchase_list->_curr_active_npc_purchase_panels.empty());
  Run(*game, 1.5f);
  EXPECT_FALSE(staff.purchase_list->_curr_active_npc_purchase_panels.empty());
  EXPECT_TRUE(staff.hub->shown());
  game->Quit();

  // Finished: nothing of it is left to resume.
  game = Start();
  EXPECT_FALSE(game->staff().hire_list->_is_waiting_for_hire);
}

}  // namespace

namespace {

// In the last office with every desk taken, the automatic player keeps running drives and lets its
// weakest employee go only for a candidate clearly better, whom it then hires.
TEST_F(HiringTest, InAFullLastOfficeTheAutomaticPlayerReplacesItsWeakestForAClearlyBetterHire) {
  game::GameOptions options;
  options.data_folder = folder.path();
  options.seed = 7;
  options.step = 0.25f;
  options.autoplay = true;
  auto game = std::make_unique<game::Game>(options);
  game->Step();
  const game::StaffScene& staff = game->staff();
  Coins(*game).Set(1e8);
  IdleAttribute& office_level = *game->scene().office_manager->_office_data->level;
  office_level.LoadCascade(
      static_cast<int>(game->scene().office_manager->office_controllers.size()) - 1);
  game->scene().office_manager->RefreshOffice();
  Run(*game, 4);
  ASSERT_FALSE(game->scene().office_panel->NextOfficeAvailable());

  // The automatic player fills the desks from its drives; stop as soon as they are all taken.
  for (int frame = 0; frame < 4 * 600 && staff.roster->CanPurchaseMoreStaff(); ++frame)
    game->Step();
  ASSERT_FALSE(staff.roster->CanPurchaseMoreStaff())
      << "the desks did not fill: " << staff.members().size() << " of " << staff.roster->NumSpots()
      << ", drives " << game->auto_player()->drives() << ", hires " << game->auto_player()->hires();
  const auto skills = [](const NPC::NPCData& data) {
    return data.animation + data.writing + data.voice_acting + data.sound;
  };
  const auto weakest_employee = [&staff, &skills] {
    NPC::NPCController* weakest = nullptr;
    for (NPC::NPCController* member : staff.members())
      if (!member->is_contractor && member->curr_active_training_type == nullptr &&
          (weakest == nullptr || skills(member->npc_data()) < skills(weakest->npc_data())))
        weakest = member;
    return weakest;
  };

  // It keeps drives going; the first candidate clearly better than the weakest replaces it.
  NPC::NPCController* weakest = nullptr;
  std::vector<NPC::NPCController*> before;
  for (int frame = 0; frame < 4 * 1200 && game->auto_player()->fired() == 0; ++frame) {
    weakest = weakest_employee();
    ASSERT_NE(weakest, nullptr);
    before = staff.members();
    game->Step();
  }
  ASSERT_EQ(game->auto_player()->fired(), 1) << "nobody was replaced";
  const std::vector<NPC::NPCController*> after = staff.members();
  EXPECT_EQ(after.size(), before.size());
  EXPECT_EQ(std::count(after.begin(), after.end(), weakest), 0);
  const auto newcomer = std::find_if(after.begin(), after.end(), [&before](auto* member) {
    return std::count(before.begin(), before.end(), member) == 0;
  });
  ASSERT_NE(newcomer, after.end());
  EXPECT_GE(skills((*newcomer)->npc_data()), 1.25f * skills(weakest->npc_data()));
}

}  // namespace
