// The tutorial through the composed game and its content: a first launch walks the new player's
// steps to the last, each step's window following the game's own channels; the steps done stay
// done when the game starts again; a save from a player who did it all already skips ahead; and
// the window's skip button ends the whole tutorial.
#include "tutorial/tutorial.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/ui.hpp"
#include "game/game.hpp"
#include "projects/new_project_panels.hpp"
#include "support/fixtures.hpp"
#include "support/game_fixtures.hpp"

namespace {

namespace tutorial = Utilities::Tutorial;

class TutorialTest : public ::testing::Test {
 protected:
  std::unique_ptr<game::Game> Start() {
    return testing_support::StartGame(folder.path(),
                                      [](game::GameOptions& options) { options.tutorial = true; });
  }
  static void Steps(game::Game& game, float seconds) {
    for (int i = 0; i < static_cast<int>(seconds / 0.25f); ++i) game.Step();
  }
  // The key of the step on screen, or "" when none is.
  static std::string Shown(game::Game& game) {
    const tutorial::State* state = game.tutorial().manager->current();
    return state != nullptr ? state->key : "";
  }
  static bool SavedDone(game::Game& game, const std::string& key) {
    return game.assets()
        .Get<User::Data::UserDataPersistentContainer>("UserDataPersistent")
        .data.tutorial_states.Get(key, false);
  }
  static void Raise(game::Game& game, const std::string& channel) {
    if (auto* plain = game.assets().Find<GameEvent>(channel)) {
      plain->Raise("test", true);
    } else {
      game.assets().Get<GameEventData>(channel).Raise("test", engine::Box());
    }
  }

  testing_support::TempDir folder;
};

TEST_F(TutorialTest, AFirstLaunchWalksEveryStepAndTheDoneStepsSurviveARestart) {
  // Each step, the channel that ends it (empty: its own timer), and the seconds to wait first.
  const struct {
    const char* key;
    const char* exit;
  } steps[] = {{"tutorial_name_studio", "OnStudioNamed"},
               {"tutorial_start_project", "OnProjectStarted"},
               {"tutorial_staff_at_work", ""},
               {"tutorial_editing_prompt", "OnProceedWithEditing"},
               {"tutorial_release", "OnReleaseProject"},
               {"tutorial_marketing", "OnPurchaseMarketingOption"},
               {"tutorial_hire", "OnHireNPCData"},
               {"tutorial_office", "OnOfficeChanging"}};
  const std::size_t restart_after = 2;
  auto game = Start();
  ASSERT_NE(game->tutorial().manager, nullptr);
  for (std::size_t i = 0; i < std::size(steps); ++i) {
    if (i == restart_after) {
      game.reset();
      game = Start();
    }
    // The editing step waits for the prompt, the release step for the completion.
    if (std::string(steps[i].key) == "tutorial_editing_prompt") {
      Steps(*game, 1);
      Raise(*game, "OnPromptForEditing");
    }
    if (std::string(steps[i].key) == "tutorial_release") Raise(*game, "OnProjectCompleted");
    Steps(*game, 4);
    ASSERT_EQ(Shown(*game), steps[i].key);
    EXPECT_EQ(game->tutorial().manager->tutorialWindow->_title->text,
              game->tutorial().manager->current()->title);
    // A step ended by the game lets the player reach the game under its window.
    EXPECT_FALSE(game->tutorial().manager->_background_panel->shown()) << steps[i].key;
    if (*steps[i].exit != '\0') {
      Raise(*game, steps[i].exit);
    } else {
      Steps(*game, 10);
    }
    EXPECT_NE(Shown(*game), steps[i].key);
    EXPECT_TRUE(SavedDone(*game, steps[i].key));
  }
  // The last step waits for its button, over a panel that blocks the rest.
  Steps(*game, 3);
  ASSERT_EQ(Shown(*game), "tutorial_done");
  tutorial::TutorialManager& manager = *game->tutorial().manager;
  EXPECT_TRUE(manager._background_panel->shown());
  ASSERT_TRUE(testing_support::Press(*game, manager._confirm_button));
  EXPECT_EQ(Shown(*game), "");
  EXPECT_TRUE(SavedDone(*game, "tutorial_done"));

  game.reset();
  game = Start();
  Steps(*game, 5);
  EXPECT_EQ(Shown(*game), "");
}

// A player quicker than a step's delay (the studio named before its window shows) finishes the
// step and goes on to the next, instead of waiting for an event that has passed.
TEST_F(TutorialTest, AStepEndedBeforeItsWindowShowsIsDoneAndTheNextFollows) {
  auto game = Start();
  ASSERT_EQ(Shown(*game), "");  // the first step waits for its delay
  Raise(*game, "OnStudioNamed");
  EXPECT_TRUE(SavedDone(*game, "tutorial_name_studio"));
  Steps(*game, 2);
  EXPECT_EQ(Shown(*game), "tutorial_start_project");
}

// A new player who let the welcome notice go by without tapping it (it times out) is still asked
// for the studio's name by the first step, with the arrow on the panel's button; the arrow leaves
// the button when the panel closes and comes back when it opens again.
TEST_F(TutorialTest, TheFirstStepAsksForTheNameAndItsArrowFollowsThePanel) {
  auto game = Start();
  Steps(*game, 4);  // the notice times out; the step's delay passes
  ASSERT_EQ(Shown(*game), "tutorial_name_studio");
  Project::NameStudioPanel& naming = *game->projects().new_project.name_studio;
  ASSERT_TRUE(naming._show_hide->shown());
  const tutorial::TutorialArrow& arrow = *game->tutorial().arrow;
  EXPECT_TRUE(arrow.shown());
  naming._show_hide->Hide();
  Steps(*game, 1);
  EXPECT_FALSE(arrow.shown());
  naming._show_hide->Show();
  Steps(*game, 1);
  EXPECT_TRUE(arrow.shown());
}

TEST_F(TutorialTest, APlayerWhoMadeAReleaseAlreadySkipsToTheStepsNotDone) {
  {
    auto game = Start();
    auto& world = game->assets().Get<User::Data::UserDataWorldContainer>("UserDataWorldActive");
    world.data.strings.Set("studio_name", "Old Hands");
    world.data.projects_past.Value().emplace_back();
  }
  auto game = Start();
  for (const char* key : {"tutorial_name_studio", "tutorial_start_project",
                          "tutorial_staff_at_work", "tutorial_editing_prompt", "tutorial_release"})
    EXPECT_TRUE(SavedDone(*game, key)) << key;
  EXPECT_FALSE(SavedDone(*game, "tutorial_marketing"));
  Steps(*game, 4);
  EXPECT_EQ(Shown(*game), "tutorial_marketing");
}

TEST_F(TutorialTest, TheSkipButtonEndsTheWholeTutorial) {
  {
    auto game = Start();
    Steps(*game, 2);
    ASSERT_EQ(Shown(*game), "tutorial_name_studio");
    tutorial::TutorialManager& manager = *game->tutorial().manager;
    // The window lets taps through to the name panel, but its skip button takes them.
    ASSERT_TRUE(testing_support::Press(*game, manager._skip_button));
    EXPECT_EQ(Shown(*game), "");
    EXPECT_TRUE(SavedDone(*game, "tutorial_done"));
    Raise(*game, "OnStudioNamed");
    Steps(*game, 3);
    EXPECT_EQ(Shown(*game), "");
  }
  auto game = Start();
  Steps(*game, 5);
  EXPECT_EQ(Shown(*game), "");
}

// At every UI scale the window stays on the screen, and the highlight frames the arrow's target
// where the target is drawn now.
TEST_F(TutorialTest, TheWindowAndTheHighlightFollowTheScreenAtEveryUiScale) {
  auto game = Start();
  Steps(*game, 2);
  Raise(*game, "OnStudioNamed");
  Steps(*game, 2);
  Raise(*game, "OnProjectStarted");
  Steps(*game, 2);
  ASSERT_EQ(Shown(*game), "tutorial_staff_at_work");
  const glm::vec2 screen{540, 960};
  for (float scale : {1.0f, 1.5f, 2.0f, 1.0f}) {
    game->SetScreen(screen, scale);
    Steps(*game, 0.5f);
    game->LayoutUi();
    const std::vector<engine::ui::Element> shown = engine::ui::VisibleElements(game->host());
    const engine::ui::Element* window =
        engine::ui::FindElementByPath(shown, "Canvas/Tutorial/Window");
    const engine::ui::Element* target =
        engine::ui::FindElementByPath(shown, "Canvas/Bottom Bar/Work Button");
    const engine::ui::Element* frame =
        engine::ui::FindElementByPath(shown, "Canvas/Tutorial Arrow/Highlight/Top");
    ASSERT_NE(window, nullptr) << scale;
    ASSERT_NE(target, nullptr) << scale;
    ASSERT_NE(frame, nullptr) << scale;
    EXPECT_GE(window->rect.x, 0) << scale;
    EXPECT_GE(window->rect.y, 0) << scale;
    EXPECT_LE(window->rect.x + window->rect.width, screen.x + 0.5f) << scale;
    EXPECT_LE(window->rect.y + window->rect.height, screen.y + 0.5f) << scale;
    // The frame sits just around the target, whatever the scale.
    EXPECT_LT(frame->rect.x, target->rect.x) << scale;
    EXPECT_GT(frame->rect.x + frame->rect.width, target->rect.x + target->rect.width) << scale;
    EXPECT_LT(frame->rect.y, target->rect.y) << scale;
    EXPECT_GT(frame->rect.y, target->rect.y - 20 * scale) << scale;
  }
}

}  // namespace
