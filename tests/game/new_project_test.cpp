// The new-project flow in the composed game with its real content: the price and the start
// button, the pickers over the panel and the calendar they hold, locked categories, the combo
// hint, the quality rows, the shop, a start that cannot be paid, and the studio's name kept
// across a restart.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>

#include "game/game.hpp"
#include "persistence/encryptor_decryptor.hpp"
#include "support/fixtures.hpp"

namespace {

using Project::ProjectCategory;

// Drives a complete game against a temporary save folder that each test gets for itself. SetUp
// builds the game and steps it once, so every test begins with the saves loaded. The helpers reach
// panels, assets and the calendar through the current game, and tests mix button clicks with
// direct calls to panel methods, the latter to get past a button that would refuse. Start can run
// again on the same folder, which is how a restart is played. A reference taken from one game must
// not be used after that game is reset.
class NewProjectTest : public ::testing::Test {
 protected:
  void SetUp() override { game = Start(); }
  // Returns the game instead of storing it, so a test can quit, reset and start a second one on
  // the same folder. The fixed seed makes random choices repeat between runs.
  std::unique_ptr<game::Game> Start() {
    game::GameOptions options;
    options.data_folder = folder.path();
    options.seed = 11;
    auto started = std::make_unique<game::Game>(options);
    started->Step();  // loads the saves
    return started;
  }
  // Hands out the asset by reference from the running game, so a write through it changes what the
  // panels read.
  template <class T>
  T& Get(const std::string& name) {
    return game->assets().Get<T>(name);
  }
  const game::NewProjectUi& flow() { return game->projects().new_project; }
  Currency& coins() { return Get<Currency>("Coins"); }
  bool paused() { return game->app().calendar->_paused; }

  // Declared before the game because members are destroyed in reverse order: the game goes first,
  // while its data folder still exists.
  testing_support::TempDir folder;
  std::unique_ptr<game::Game> game;
};

// The price is the sum of the picks times the quality's multiplier: (100 + 50) * 1.5 = 225. The
// two balances sit on either side of the limit, so 224 is refused and exactly 225 is enough.
TEST_F(NewProjectTest, ThePriceDecidesTheStartButtonAndTheCostColour) {
  Project::NewProjectPanel& panel = *flow().panel;
  Get<ProjectCategory>("CategoryComedy").cost = 100;
  Get<ProjectCategory>("GenreSlapstick").cost = 50;
  Get<Project::SharedProjectQuality>("ChosenQuality")
      .SetValue(&Get<Project::ProjectQuality>("QualityPolished"));  // 1.5x
  EXPECT_FLOAT_EQ(panel.GetCost(), 225);
  EXPECT_EQ(panel._quality_text->text, "Polished (1.5x)");
  EXPECT_EQ(panel._cost_text->text, " 225");
  const struct {
    double money;
    bool can_start;
  } cases[] = {{224, false}, {225, true}};
  for (const auto& c : cases) {
    // Only the balance changes here; the panel is not told to refresh, so the button and the
    // colour have to follow the coins by themselves.
    coins().Set(c.money);
    EXPECT_EQ(panel._start_button->interactable, c.can_start) << c.money;
    EXPECT_EQ(panel._cost_text->color, c.can_start ? panel._enough_color : panel._not_enough_color)
        << c.money;
  }
}

// Two panels hold the calendar at once. Closing the picker gives up one hold and the calendar
// stays paused; it runs again only when the panel beneath closes too.
TEST_F(NewProjectTest, TheCalendarWaitsUntilTheLastPanelOverItCloses) {
  ASSERT_FALSE(paused());
  flow().new_project_button->Click();
  EXPECT_TRUE(flow().panel->_show_hide->shown());
  EXPECT_TRUE(paused());
  flow().panel->_category_button->Click();  // the picker opens over the panel
  ASSERT_TRUE(flow().category_selection->_show_hide->shown());
  flow().category_selection->ConfirmSelection();
  EXPECT_FALSE(flow().category_selection->_show_hide->shown());
  EXPECT_TRUE(paused()) << "the new-project panel is still open";
  // The project manager's own pause and resume (the editing prompt) leave the panel's hold alone.
  game->app().calendar->Pause(true);
  game->app().calendar->Pause(false);
  EXPECT_TRUE(paused());
  EXPECT_TRUE(engine::ui::CloseTopPanel(game->host()));  // Escape
  EXPECT_FALSE(flow().panel->_show_hide->shown());
  EXPECT_FALSE(paused());
}

TEST_F(NewProjectTest, ALockedCategoryIsHiddenAndCannotBePicked) {
  Project::ProjectCategorySelectionPanel& picker = *flow().category_selection;
  auto& chosen = Get<Project::SharedProjectCategory>("ChosenCategory");
  auto& locked = Get<ProjectCategory>("CategoryAdventure");
  ASSERT_FALSE(locked.discovered());
  picker._show_hide->Show();
  Project::ProjectCategorySelectionItem* row = picker.ItemFor(&locked);
  ASSERT_NE(row, nullptr);
  EXPECT_FALSE(row->object().active_self());
  EXPECT_TRUE(picker.ItemFor(&Get<ProjectCategory>("CategoryFantasy"))->object().active_self());
  // Called directly because a hidden row cannot be clicked: the picker itself must refuse a locked
  // category, whatever the row shows. The confirm then leaves the starting choice, comedy, in
  // place.
  picker.SelectItem(row);
  picker.ConfirmSelection();
  EXPECT_EQ(chosen.Value(), &Get<ProjectCategory>("CategoryComedy"));
}

TEST_F(NewProjectTest, TheComboHintFollowsTheHighlightedRowBeforeConfirming) {
  Project::ProjectCategorySelectionPanel& picker = *flow().category_selection;
  // Marked before the picker opens, so the first hint it draws already shows the rating and not
  // the text for an undiscovered combo.
  Get<Project::ProjectCategoryCombo>("ComboComedySlapstick").discovered = true;
  picker._show_hide->Show();
  EXPECT_EQ(picker._combo_label_text->text, "Combo with <color=blue>Slapstick</color>:");
  EXPECT_EQ(picker._combo_outcome_text->text,
            Project::ComboRatingName(Get<Project::ProjectCategoryCombo>("ComboComedySlapstick").rating));
  // Fantasy with Slapstick has not been discovered, so the hint changes to the new-combo text
  // while the shared choice still holds comedy.
  picker.SelectItem(picker.ItemFor(&Get<ProjectCategory>("CategoryFantasy")));
  EXPECT_EQ(picker._combo_outcome_text->text, "<color=red>New Combo</color>");
  EXPECT_EQ(Get<Project::SharedProjectCategory>("ChosenCategory").Value(),
            &Get<ProjectCategory>("CategoryComedy"))
      << "nothing changes before the confirm";
}

TEST_F(NewProjectTest, AQualityRowShowsItsMultiplierAndDays) {
  const Project::ProjectQualitySelectionItem* row =
      flow().quality_selection->ItemFor(&Get<Project::ProjectQuality>("QualityPolished"));
  ASSERT_NE(row, nullptr);
  EXPECT_EQ(row->_cost_text->text, "150%");
  EXPECT_EQ(row->_duration_text->text, "8 Days");
}

TEST_F(NewProjectTest, TheShopUnlocksWhatCanBePaidAndThePickerShowsIt) {
  auto& adventure = Get<ProjectCategory>("CategoryAdventure");
  flow().new_project_button->Click();
  flow().panel->_category_button->Click();
  flow().category_selection->_shop_button->Click();
  Project::ProjectCategoryPurchasePanel& shop = *flow().shop;
  ASSERT_TRUE(shop._show_hide->shown());
  EXPECT_EQ(shop._title_text->text, "Categories Shop");
  // Sections are matched by the category's address, as each asset is a single shared object.
  const auto section = std::find_if(shop.sections.begin(), shop.sections.end(),
                                    [&](auto* row) { return row->category == &adventure; });
  ASSERT_NE(section, shop.sections.end());

  // One coin short. The button is disabled, and the direct Purchase call below shows that the
  // method checks the balance too: neither the coins nor the category change.
  coins().Set(adventure.unlock_cost.cost - 1);
  EXPECT_FALSE((*section)->_purchase_button->interactable);
  (*section)->Purchase();
  EXPECT_FALSE(adventure.discovered());
  EXPECT_EQ(coins().Value(), adventure.unlock_cost.cost - 1);

  // The exact cost is enough and leaves a balance of zero.
  coins().Set(adventure.unlock_cost.cost);
  EXPECT_TRUE((*section)->_purchase_button->interactable);
  (*section)->_purchase_button->Click();
  EXPECT_TRUE(adventure.discovered());
  EXPECT_EQ(coins().Value(), 0);
  EXPECT_EQ((*section)->_cost_text->text, "Purchased");
  EXPECT_FALSE((*section)->_purchase_button->interactable);
  // The new-category channel refreshed the picker's rows.
  EXPECT_TRUE(flow().category_selection->ItemFor(&adventure)->object().active_self());
}

// Tries both refusals, one coin short and then an empty staff list with enough money, by calling
// StartNewProject past the button. Each must leave the coins and the current project as they were.
TEST_F(NewProjectTest, AStartThatCannotBePaidOrStaffedTouchesNothing) {
  Project::NewProjectPanel& panel = *flow().panel;
  flow().new_project_button->Click();
  coins().Set(panel.GetCost() - 1);
  panel.StartNewProject();
  EXPECT_EQ(game->projects().manager->current_project(), nullptr);
  EXPECT_EQ(coins().Value(), panel.GetCost() - 1);

  // The panel keeps a plain pointer to this local list, so it has to be cleared before the test
  // ends. A null list does not count as an empty one: the start further down succeeds with it.
  Project::SharedStaffList nobody;
  panel._staff = &nobody;
  coins().Set(panel.GetCost());
  panel.SetActive(true);
  EXPECT_FALSE(panel._start_button->interactable);
  panel.StartNewProject();
  EXPECT_EQ(game->projects().manager->current_project(), nullptr);
  EXPECT_EQ(coins().Value(), panel.GetCost());
  panel._staff = nullptr;  // staff hired: the panel, opened again, can start

  // Closed and opened again so that the button is worked out anew without the empty list. The
  // refused start took nothing, so the coins still match the price and end at zero.
  panel._show_hide->Hide();
  flow().new_project_button->Click();
  panel._start_button->Click();
  const Project::Project* started = game->projects().manager->current_project();
  ASSERT_NE(started, nullptr);
  EXPECT_EQ(started->settings.name, panel._title_input_field->text());
  EXPECT_EQ(coins().Value(), 0);
  EXPECT_FALSE(panel._show_hide->shown());
  game->Step();
  EXPECT_FALSE(flow().new_project_button->object().active_self());  // offered again on release
}

TEST_F(NewProjectTest, TheStudioNameIsAskedForSavedAndShownAfterARestart) {
  EXPECT_FALSE(flow().name_studio->_show_hide->shown());
  // The naming panel waits behind the welcome notice and opens once that is confirmed.
  game->scene().economy.alert_panel->_confirm_button->Click();  // the welcome notice goes
  Project::NameStudioPanel& naming = *flow().name_studio;
  ASSERT_TRUE(naming._show_hide->shown());
  EXPECT_FALSE(naming._studio_name_input_field->text().empty());  // a suggestion
  EXPECT_TRUE(paused());
  naming._studio_name_input_field->SetText("Harbor Lights");
  naming._finalize_button->Click();
  EXPECT_FALSE(paused());
  EXPECT_EQ(engine::ui::ButtonLabel(*flow().studio_name_button)->text, "Harbor Lights");
  // Quit writes the save, and the reset destroys the old game before the file is read and a second
  // game opens the same folder.
  game->Quit();
  game.reset();

  // Read in binary mode because the scrambled bytes may include line-end characters that text mode
  // could alter. XOR undoes itself, so the same call that scrambles the text restores it.
  std::ifstream file(folder.path() / "velk_world_1.json", std::ios::binary);
  const std::string scrambled{std::istreambuf_iterator<char>(file), {}};
  const auto saved = nlohmann::json::parse(
      SimpleXOREncryption::EncryptorDecryptor::EncryptDecrypt(scrambled));
  EXPECT_EQ(saved["strings"]["Value"]["studio_name"], "Harbor Lights");

  game = Start();
  EXPECT_EQ(engine::ui::ButtonLabel(*flow().studio_name_button)->text, "Harbor Lights");
  // The same click opened the naming panel on the first run, so its absence now shows that the
  // saved name was found.
  game->scene().economy.alert_panel->_confirm_button->Click();
  EXPECT_FALSE(flow().name_studio->_show_hide->shown()) << "a named studio is not asked again";
  flow().studio_name_button->Click();  // renaming
  EXPECT_TRUE(flow().name_studio->_show_hide->shown());
}

}  // namespace
