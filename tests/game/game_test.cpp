#include "game/game.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <stdexcept>
#include <string>

#include "economy/currency.hpp"
#include "engine/ui.hpp"
#include "persistence/encryptor_decryptor.hpp"
#include "support/fixtures.hpp"

namespace {

namespace ui = engine::ui;

class QuitListener : public engine::Component {
 public:
  int* quits = nullptr;
  void OnApplicationQuit() override { ++*quits; }
};

// Games that keep their saves in a folder of their own.
class GameTest : public ::testing::Test {
 protected:
  game::GameOptions Options() {
    game::GameOptions options;
    options.data_folder = folder.path();
    return options;
  }
  testing_support::TempDir folder;
};

TEST_F(GameTest, BuildsTheOfficeWithItsPanel) {
  game::Game game(Options());
  const game::OfficeScene& scene = game.scene();
  ASSERT_NE(scene.camera, nullptr);
  ASSERT_NE(scene.lighting, nullptr);
  ASSERT_NE(scene.office_manager, nullptr);
  EXPECT_EQ(scene.office_manager->office_controllers.size(), 4u);
  ASSERT_NE(scene.date_text, nullptr);
  ASSERT_NE(scene.money_text, nullptr);
  game.Step();
  EXPECT_FALSE(game.staff().members().empty());  // a new studio's staff walk in
  EXPECT_EQ(scene.date_text->text, "1");
  EXPECT_EQ(scene.time_text->text, "09:00 AM");
  EXPECT_EQ(scene.money_text->text, "500");  // a new world starts with its designer coins
  // A day is 144 ticks of sixty frames of the default step, exactly.
  EXPECT_EQ(game.FramesForDays(1), 144 * 60);
  EXPECT_EQ(game.FramesForDays(365), 365 * 144 * 60);
  EXPECT_EQ(game.FramesForDays(0.5), 72 * 60);
  // The camera looks down at the floor from above it.
  EXPECT_GT(scene.camera->object().position().y, 0);
  EXPECT_LT(scene.camera->Forward().y, 0);
}

// Beside the coins, the balance shows the gems and edits; each follows its currency also after
// the world's load, which drops the currencies' listeners.
TEST_F(GameTest, TheBalanceShowsTheGemsAndEditsAfterTheLoad) {
  game::Game game(Options());
  game.Step();  // the first frame loads the player's data
  const engine::SceneObject& balance = game.scene().economy.coin_panel->object();
  for (const char* name : {"Gem Balance", "Edit Balance"}) {
    const auto* panel = balance.FindChild(name)->GetComponent<CurrencyUIPanel>();
    ASSERT_NE(panel, nullptr) << name;
    const_cast<Currency*>(panel->_currency)->Add(1234, true);
    EXPECT_EQ(panel->_text->text, "1.2k") << name;
  }
}

TEST_F(GameTest, TheWorkButtonEarnsMoneyAndTheDaysGoBy) {
  game::GameOptions options = Options();
  options.step = 0.5f;
  game::Game game(options);
  const game::OfficeScene& scene = game.scene();
  game.Step();  // the first frame loads the player's data
  // A tap in the middle of the button, in screen pixels, reaches it.
  game.host().EnsureUiLayout();
  const auto* rect = scene.work_button->object().GetComponent<ui::RectTransform>();
  ASSERT_TRUE(ui::Tap(game.host(), rect->rect.center() * scene.canvas->scale_factor));
  for (std::int64_t i = 0; i < game.FramesForDays(1); ++i) game.Step();
  EXPECT_EQ(scene.date_text->text, "2");
  EXPECT_EQ(scene.time_text->text, "09:00 AM");
  EXPECT_EQ(scene.money_text->text, "525");
  EXPECT_NE(game.Summary().find("Work done: 1 time."), std::string::npos) << game.Summary();
}

TEST_F(GameTest, TheMarketingButtonOpensAndClosesTheCampaigns) {
  game::Game game(Options());
  game.Step();
  const game::ProjectScene& projects = game.projects();
  ASSERT_NE(projects.marketing_button, nullptr);
  const ui::ShowHide& panel = *projects.marketing_panel->_show_hide;
  EXPECT_FALSE(panel.shown());
  game.host().EnsureUiLayout();
  const auto* rect = projects.marketing_button->object().GetComponent<ui::RectTransform>();
  const glm::vec2 at = rect->rect.center() * game.scene().canvas->scale_factor;
  ASSERT_TRUE(ui::Tap(game.host(), at));
  EXPECT_TRUE(panel.shown());

  // With a project running, the open campaigns follow the money, also after the balances are
  // loaded again (which drops the currency's listeners).
  ASSERT_FALSE(projects.marketing_panel->sections.empty());
  const ui::Button& buy = *projects.marketing_panel->sections.front()->_purchase_button;
  auto& coins = game.assets().Get<Currency>("Coins");
  projects.manager->_current_project->SetValue(std::make_shared<Project::Project>(
      Project::ProjectSettings{}, TimeManager::GetDateTimeData(), nullptr, nullptr));
  game.app().asset_loader->Load();
  coins.Set(0);
  EXPECT_FALSE(buy.interactable);
  coins.Set(1e9);
  EXPECT_TRUE(buy.interactable);

  ASSERT_TRUE(ui::Tap(game.host(), at));
  EXPECT_FALSE(panel.shown());
}

// The back key closes the panel on top; with none open it asks the game to quit.
TEST_F(GameTest, EscapeClosesTheCampaignsAndThenQuits) {
  game::Game game(Options());
  game.Step();
  const ui::ShowHide& panel = *game.projects().marketing_panel->_show_hide;
  game.projects().marketing_button->Click();
  ASSERT_TRUE(panel.shown());
  const auto press_escape = [&game] {
    game.input().BeginFrame();
    game.input().PressEscape();
    game.Step();
  };
  press_escape();
  EXPECT_FALSE(panel.shown());
  EXPECT_FALSE(game.quit_requested());
  press_escape();
  EXPECT_TRUE(game.quit_requested());
}

TEST_F(GameTest, AutomaticPlayerTapsThroughTheUserInterface) {
  game::GameOptions options = Options();
  options.autoplay = true;
  options.ui_scale = 1.5f;  // the taps follow the laid-out widgets wherever they are
  game::Game game(options);
  for (int i = 0; i < 60 * 30; ++i) game.Step();
  ASSERT_NE(game.auto_player(), nullptr);
  EXPECT_GE(game.auto_player()->taps(), 4);
  EXPECT_EQ(game.scene().status->work_done(), game.auto_player()->taps());
  EXPECT_NE(game.Summary().find("1800 frames"), std::string::npos) << game.Summary();
}

TEST_F(GameTest, ASaveThatCannotBeWrittenIsReportedWithItsReasonAndFolder) {
  game::Game game(Options());
  game.Step();
  User::Data::UserDataManager& data = *game.app().data_manager;
  ASSERT_TRUE(data.is_user_data_loaded());
  for (User::Data::Loader* loader :
       {data.persistent_loader(), data.server_side_loader(), data.world_loader()}) {
    ASSERT_NE(loader, nullptr);
    loader->loader.before_replace = [](const std::filesystem::path&, const std::filesystem::path&) {
      throw std::runtime_error("the disk is full");
    };
  }
  game.Quit();
  EXPECT_EQ(game.save_error(), "the disk is full");
  const std::string summary = game.Summary();
  EXPECT_NE(summary.find("Saving failed: the disk is full (data folder " + folder.path().string()),
            std::string::npos)
      << summary;
  EXPECT_EQ(summary.find("Saved in"), std::string::npos) << summary;
}

TEST(InGameTime, ReadsAsDaysHoursAndMinutes) {
  const struct {
    std::int64_t minutes;
    const char* text;
  } cases[] = {{0, "0 minutes"},        {1, "1 minute"},
               {60, "1 hour"},          {24 * 60, "1 day"},
               {3 * 24 * 60, "3 days"}, {24 * 60 + 2 * 60 + 10, "1 day 2 hours 10 minutes"}};
  for (const auto& c : cases) EXPECT_EQ(game::FormatInGameTime(c.minutes), c.text) << c.minutes;
  // Whole days, hours and minutes of the calendar's running count.
  EXPECT_EQ(game::InGameMinutes(DateTimeData(2, 1, 1, 9, 30)) -
                game::InGameMinutes(DateTimeData(1, 1, 1, 9, 0)),
            24 * 60 + 30);
}

// The saved files of a folder, unscrambled, with the wall-clock times (save and session stamps)
// blanked: everything else must not depend on when the run happened.
std::map<std::string, std::string> SavedPlainContent(const std::filesystem::path& folder) {
  const std::regex utc(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d(\.\d+)?Z)");
  std::map<std::string, std::string> files;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    if (entry.path().extension() != ".json") continue;
    std::ifstream in(entry.path(), std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    const std::string plain = SimpleXOREncryption::EncryptorDecryptor::EncryptDecrypt(bytes.str());
    files[entry.path().filename().string()] = std::regex_replace(plain, utc, "<utc>");
  }
  return files;
}

// Whether the interface is laid out every frame or only when read changes nothing the game
// saves: a seeded month of the automatic player gives the same files either way.
TEST_F(GameTest, LayingOutOnDemandPlaysLikeLayingOutEveryFrame) {
  std::map<std::string, std::string> saved[2];
  int released = 0;
  for (const bool every_frame : {true, false}) {
    testing_support::TempDir data;
    game::GameOptions options;
    options.data_folder = data.path();
    options.seed = 7;
    options.step = 1.0f;  // a month in few frames; the player's taps go through the layout
    options.autoplay = true;
    options.layout_every_frame = every_frame;
    {
      game::Game game(options);
      for (std::int64_t i = 0, frames = game.FramesForDays(30); i < frames; ++i) game.Step();
      released = game.auto_player()->projects_released();
      EXPECT_GT(game.auto_player()->taps(), 100);
      EXPECT_EQ(game.scene().status->work_done(), game.auto_player()->taps());
    }
    saved[every_frame ? 0 : 1] = SavedPlainContent(data.path());
  }
  EXPECT_GE(released, 1);
  ASSERT_GE(saved[0].size(), 4u);
  EXPECT_EQ(saved[0], saved[1]);
}

TEST_F(GameTest, UiScaleEnlargesTheCanvasAndFollowsTheScreen) {
  game::Game game(Options());
  const ui::Canvas& canvas = *game.scene().canvas;
  EXPECT_FLOAT_EQ(canvas.scale_factor, 1.0f);
  game.SetScreen({1080, 1920}, 1.0f);
  EXPECT_FLOAT_EQ(canvas.scale_factor, 2.0f);
  game.SetScreen({540, 960}, 2.0f);
  EXPECT_FLOAT_EQ(canvas.scale_factor, 2.0f);
  EXPECT_FLOAT_EQ(canvas.size.x, 270.0f);
  EXPECT_EQ(canvas.reference_size, glm::vec2(540, 960));  // the designer's value is kept
}

TEST_F(GameTest, QuitReachesEveryComponentOnce) {
  int quits = 0;
  {
    game::Game game(Options());
    game.host().CreateObject("Listener").AddComponent<QuitListener>().quits = &quits;
    game.Step();
    game.Quit();
    game.Quit();
    EXPECT_EQ(quits, 1);
  }
  EXPECT_EQ(quits, 1);  // destroying the game after Quit does not quit again
}

}  // namespace
