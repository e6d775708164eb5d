// The studio's staff in the composed game with its real content: a new studio's staff walk in
// from the entrance to their desks on the mesh, a project fills only from their work, breaks
// take them to the break room and back, and a quit and restart brings them back at their desks
// under the keys they were saved with.
#include <gtest/gtest.h>

#include <glm/gtx/norm.hpp>
#include <map>
#include <set>
#include <string>

#include "calendar/time_manager.hpp"
#include "core/component_listener.hpp"
#include "engine/navigation.hpp"
#include "game/game.hpp"
#include "office/office_locations.hpp"
#include "support/fixtures.hpp"
#include "support/game_fixtures.hpp"

namespace {

class StaffTest : public ::testing::Test {
 protected:
  std::unique_ptr<game::Game> Start() { return testing_support::StartGame(folder.path()); }
  static const std::vector<NPC::NPCController*>& Members(game::Game& game) {
    return game.staff().members();
  }
  static float FromSeat(const NPC::NPCController& member) {
    const glm::vec3 at = member.object().position();
    const glm::vec3 seat = member.office_staff_location->seat->position();
    return glm::length(glm::vec2(at.x - seat.x, at.z - seat.z));
  }
  static int Today() { return TimeManager::_date_time.total_number_days(); }

  testing_support::TempDir folder;
};

// Given a new studio, its starting staff enter at the entrance, walk the mesh to their own desks
// and sit down; with no project they wait there, and a save holds them under "npcs".
TEST_F(StaffTest, ANewStudiosStaffWalkInAndSitAtTheirDesks) {
  auto game = Start();
  const auto& members = Members(*game);
  ASSERT_EQ(members.size(), 3u);
  std::set<const Office::OfficeStaffLocation*> desks;
  const glm::vec3 entrance = game->scene().office->FindChild("Entrance")->position();
  for (const NPC::NPCController* member : members) {
    ASSERT_NE(member->office_staff_location, nullptr);
    desks.insert(member->office_staff_location);
    EXPECT_NE(member->break_room_location, nullptr);
    EXPECT_LT(glm::distance(member->object().position(), entrance), 0.5f);
  }
  EXPECT_EQ(desks.size(), 3u);  // a desk each
  std::map<const NPC::NPCController*, float> walked;
  for (int frame = 0; frame < 4 * 40; ++frame) {
    game->Step();
    for (const NPC::NPCController* member : members) {
      const glm::vec3 at = member->object().position();
      walked[member] = std::max(walked[member], glm::distance(at, entrance));
      EXPECT_TRUE(game->host().navigation().SamplePosition(at).has_value());
    }
  }
  for (const NPC::NPCController* member : members) {
    EXPECT_GT(walked[member], 2.0f) << member->name();
    EXPECT_LT(FromSeat(*member), 0.05f) << member->name();
    // Waiting for a project, unless the arcade next to one desk drew its member away.
    const std::string state = member->current_state->name();
    EXPECT_TRUE(state == "StaffWaitingAtDesk" || state == "StaffSlacking") << state;
    EXPECT_FALSE(member->is_working());
  }
  game->Quit();
  const auto& npcs = game->app().data_manager->world().npcs.Value();
  ASSERT_EQ(npcs.size(), 3u);
  for (const NPC::NPCController* member : members) {
    ASSERT_TRUE(npcs.contains(member->GetSaveKey()));
    const NPC::NPCSaveData& saved = npcs.at(member->GetSaveKey());
    EXPECT_EQ(saved.name, member->npc_data().name);
    EXPECT_NEAR(saved.position.x, member->object().position().x, 1e-4);
    EXPECT_NEAR(saved.position.z, member->object().position().z, 1e-4);
  }
}

// Given three staff and a project, the project fills only from their work (nobody taps Work),
// with breaks on the way; the game quits halfway and the staff come back at their desks and
// finish the project.
TEST_F(StaffTest, ThreeStaffWorkAProjectToCompletionAcrossARestart) {
  std::set<std::string> keys;
  int contributions_before_restart = 0;
  int breaks = 0;  // frames a member spent on a break
  const auto count_breaks = [&breaks](game::Game& game) {
    for (const NPC::NPCController* member : Members(game))
      if (member->is_on_break()) ++breaks;
  };
  {
    auto game = Start();
    const game::ProjectScene& projects = game->projects();
    auto& assets = game->assets();
    Project::ProjectSettings settings{"Pilot", &assets.Get<Project::ProjectType>("AnimatedShort"),
                                      &assets.Get<Project::ProjectCategory>("CategoryComedy"),
                                      &assets.Get<Project::ProjectCategory>("GenreSlapstick"),
                                      &assets.Get<Project::ProjectQuality>("QualityMasterpiece")};
    projects.start_project->Raise("test", engine::Box::Of(settings));
    ASSERT_NE(projects.manager->current_project(), nullptr);
    const int start_day = Today();
    for (const NPC::NPCController* member : Members(*game)) keys.insert(member->GetSaveKey());
    while (Today() < start_day + 6) {
      game->Step();
      count_breaks(*game);
    }
    const Project::Project* project = projects.manager->current_project();
    contributions_before_restart = project->GetTotalContributions();
    EXPECT_GT(contributions_before_restart, 0);
    EXPECT_EQ(game->scene().status->work_done(), 0);
  }  // quitting saves

  auto game = Start();
  // The restored staff sit back down at the desks the roster gave them, a moment after loading.
  for (int i = 0; i < 4; ++i) game->Step();
  const game::ProjectScene& projects = game->projects();
  std::set<std::string> restored;
  for (NPC::NPCController* member : Members(*game)) {
    restored.insert(member->GetSaveKey());
    EXPECT_LT(FromSeat(*member), 0.05f) << member->name() << " " << member->current_state->name() << " at " << member->object().position().x << "," << member->object().position().z << " seat " << member->office_staff_location->seat->position().x << "," << member->office_staff_location->seat->position().z << " desk " << member->office_staff_location->object().name() << " parent " << member->office_staff_location->object().parent()->parent()->name();
  }
  EXPECT_EQ(restored, keys);
  Project::Project* project = projects.manager->current_project();
  ASSERT_NE(project, nullptr);
  EXPECT_EQ(project->GetTotalContributions(), contributions_before_restart);

  int prompts = 0;
  auto& ears = game->host().CreateObject("Ears").AddComponent<ComponentListener>();
  ears.Add(*projects.manager->_prompt_for_editing, [&] {
    ++prompts;
    projects.proceed_with_editing->Raise("test", false);  // complete it now
  });
  const int give_up = Today() + 40;
  while (!project->completed && Today() < give_up) {
    game->Step();
    count_breaks(*game);
  }
  EXPECT_TRUE(project->completed);
  EXPECT_EQ(prompts, 1);
  EXPECT_GT(project->GetTotalContributions(), contributions_before_restart);
  EXPECT_GT(breaks, 0);
}

}  // namespace
