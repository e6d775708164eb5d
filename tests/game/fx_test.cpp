// The screen's small effects in the running game with its real content: coins earned fly to the
// balance, which counts up and shows the amount rising in green; a purchase rises in red; every
// office level lights and colours the room its own way; glows sit behind the buttons that want
// a tap.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "economy/currency.hpp"
#include "economy/idle_attribute.hpp"
#include "economy/reward_alert.hpp"
#include "engine/prefab.hpp"
#include "engine/render.hpp"
#include "engine/ui.hpp"
#include "game/game.hpp"
#include "office/office_data.hpp"
#include "office/office_look.hpp"
#include "staff/npc_controller.hpp"
#include "staff/npc_ui.hpp"
#include "support/fixtures.hpp"
#include "support/game_fixtures.hpp"
#include "ui/attention_glow.hpp"

namespace {

namespace ui = engine::ui;

class FxTest : public ::testing::Test {
 protected:
  void SetUp() override { game = testing_support::StartGame(folder.path()); }

  void Run(float seconds) {
    for (int frame = 0; frame < static_cast<int>(seconds * 4); ++frame) game->Step();
  }
  Currency& Coins() { return const_cast<Currency&>(game->assets().Get<Currency>("Coins")); }
  // The rows of the balance's rising amounts that are on show now.
  std::vector<const NPC::RisingTextRow*> RisingRows() {
    std::vector<const NPC::RisingTextRow*> shown;
    const auto* display = game->fx().balance_changes->_rising_text;
    for (const NPC::RisingTextRow* row : display->rows())
      if (row->object().active_self()) shown.push_back(row);
    return shown;
  }
  const ui::Image& Glow(std::string_view path) {
    engine::SceneObject& canvas = game->scene().canvas->object();
    engine::SceneObject* object = engine::FindByPath(canvas, canvas, path);
    EXPECT_NE(object, nullptr) << path;
    return *object->GetComponent<ui::Image>();
  }

  testing_support::TempDir folder;
  std::unique_ptr<game::Game> game;
};

TEST_F(FxTest, EarnedCoinsFlyToTheBalanceWhichCountsUpAndRisesTheAmount) {
  const game::FxScene& fx = game->fx();
  ASSERT_NE(fx.coin_flights, nullptr);
  ASSERT_NE(fx.balance_changes, nullptr);
  const ui::Text& balance = *game->scene().money_text;
  ASSERT_EQ(balance.text, "500");

  ASSERT_TRUE(testing_support::Press(*game, game->scene().work_button));
  EXPECT_EQ(static_cast<int>(fx.coin_pool->GetActive().size()), fx.coin_flights->coin_count);
  EXPECT_EQ(balance.text, "500");  // the coins are still on their way
  const std::vector<const NPC::RisingTextRow*> rows = RisingRows();
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0]->_text->text, "+25");
  EXPECT_EQ(rows[0]->_text->color, fx.balance_changes->_rising_text->_color);

  Run(2.0f);
  EXPECT_TRUE(fx.coin_pool->GetActive().empty());  // every coin landed and went back
  EXPECT_EQ(balance.text, "525");
  EXPECT_TRUE(RisingRows().empty());

  // A second gain reuses the parked coins instead of making new ones.
  const std::size_t parked = fx.coin_pool->_game_objects_pool.size();
  Coins().Add(100, true);
  EXPECT_EQ(fx.coin_pool->_game_objects_pool.size(), parked - fx.coin_flights->coin_count);
}

TEST_F(FxTest, APurchaseShowsAtOnceAndRisesInTheColourOfLosses) {
  Coins().Add(2000, true);
  Run(2.0f);
  ASSERT_TRUE(Coins().Purchase(1500));
  EXPECT_EQ(game->scene().money_text->text, "1k");  // a fall is not counted
  const std::vector<const NPC::RisingTextRow*> rows = RisingRows();
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0]->_text->text, "-1,500");
  EXPECT_EQ(rows[0]->_text->color, game->fx().balance_changes->_rising_text->_bad_color);
  EXPECT_TRUE(game->fx().coin_pool->GetActive().empty());  // nothing flies for a purchase
}

TEST_F(FxTest, EveryOfficeLevelLightsAndColoursTheRoomItsOwnWay) {
  const game::FxScene& fx = game->fx();
  ASSERT_EQ(fx.office_looks.size(), 4u);
  const engine::Lighting& light = *game->scene().lighting;
  IdleAttribute& level = *game->assets().Get<Office::OfficeData>("StudioOffice").level;
  for (int office = 0; office < 4; ++office) {
    SCOPED_TRACE(office);
    if (office > 0) {
      Coins().Add(level.next_cost(), true);
      ASSERT_TRUE(level.Upgrade());
      Run(1.5f);
    }
    ASSERT_EQ(game->scene().office_manager->curr_active_office_index, office);
    const Office::OfficeLook& look = *fx.office_looks[static_cast<std::size_t>(office)];
    EXPECT_EQ(light.key_color, look.light_color);
    EXPECT_EQ(light.ambient_color, look.ambient_color);
    EXPECT_EQ(light.intensity, look.light_intensity);
    ASSERT_NE(look._floor, nullptr);
    EXPECT_EQ(look._floor->color, look.floor_color);
    ASSERT_EQ(look._walls.size(), 5u);
    for (const engine::Shape* wall : look._walls) EXPECT_EQ(wall->color, look.wall_color);
    if (office > 0) {  // the light really changes from one level to the next
      const Office::OfficeLook& before = *fx.office_looks[static_cast<std::size_t>(office - 1)];
      EXPECT_NE(before.floor_color, look.floor_color);
      EXPECT_NE(before.light_color, look.light_color);
    }
  }
  // A restart in the last office lights it the same way.
  game.reset();
  game = testing_support::StartGame(folder.path());
  ASSERT_EQ(game->scene().office_manager->curr_active_office_index, 3);
  EXPECT_EQ(game->scene().lighting->key_color, game->fx().office_looks[3]->light_color);
  EXPECT_EQ(game->scene().lighting->intensity, game->fx().office_looks[3]->light_intensity);
}

TEST_F(FxTest, GlowsBreatheBehindTheButtonsThatWantATap) {
  // An idle studio is offered a new project: its button glows, and the glow breathes.
  Run(0.5f);
  const ui::Image& new_project = Glow("Bottom Bar/New Project Glow");
  const float first = new_project.color.a;
  EXPECT_GT(first, 0.0f);
  Run(0.5f);
  EXPECT_NE(new_project.color.a, first);
  // A studio at the start of its first world has no prestige worth taking.
  EXPECT_EQ(Glow("Bottom Bar/Prestige Glow").color.a, 0.0f);
  // With no reviews in, the release button's glow is dark.
  ASSERT_NE(game->projects().panels.reviews_panel, nullptr);
  engine::SceneObject& reviews = game->projects().panels.reviews_panel->object();
  engine::SceneObject* release_glow = engine::FindByPath(reviews, reviews, "Content/Release Glow");
  ASSERT_NE(release_glow, nullptr);
  EXPECT_FALSE(release_glow->GetComponent<Utilities::AttentionGlow>()->glowing());
  // A member whose training is done glows behind its bubble until the tap collects it.
  NPC::NPCController& member = *game->staff().members().front();
  engine::SceneObject* badge = member._interaction_chat_bubble->object().parent();
  const ui::Image& training = *badge->FindChild("Training Glow")->GetComponent<ui::Image>();
  EXPECT_EQ(training.color.a, 0.0f);
  member.TrainingComplete(NPC::TrainingStatsGranted{}, {});
  Run(1.5f);
  EXPECT_GT(training.color.a, 0.0f);
  member.HandleTrainingComplete();
  Run(1.5f);
  EXPECT_EQ(training.color.a, 0.0f);
  // Once a project runs, the studio is no longer idle and its new-project glow goes dark.
  const game::NewProjectUi& flow = game->projects().new_project;
  ASSERT_TRUE(testing_support::Press(*game, flow.new_project_button));
  flow.panel->StartNewProject();
  ASSERT_NE(game->projects().manager->current_project(), nullptr);
  Run(0.5f);
  EXPECT_EQ(new_project.color.a, 0.0f);
}

TEST_F(FxTest, AMembersWorkRisesAsNumbersOverItsHead) {
  game.reset();
  game = testing_support::StartGame(folder.path(),
                                    [](game::GameOptions& options) { options.step = 1.0f; });
  const game::NewProjectUi& flow = game->projects().new_project;
  ASSERT_TRUE(testing_support::Press(*game, flow.new_project_button));
  flow.panel->StartNewProject();
  ASSERT_NE(game->projects().manager->current_project(), nullptr);
  // Within a few working days somebody's contribution shows over its head, with its amount.
  std::string shown;
  for (std::int64_t frame = 0, frames = game->FramesForDays(4); frame < frames && shown.empty();
       ++frame) {
    game->Step();
    for (const NPC::NPCController* member : game->staff().members()) {
      if (member->_rising_text_display == nullptr) continue;
      for (const NPC::RisingTextRow* row : member->_rising_text_display->rows())
        if (row->object().active_in_hierarchy() && row->_text != nullptr) shown = row->_text->text;
    }
  }
  EXPECT_NE(shown, "");
}

}  // namespace
