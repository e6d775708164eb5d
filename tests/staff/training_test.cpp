// Training on a member of the real office: a bought training from the row's button to the
// collected gains, a training that goes on across two restarts, the row's texts, the unlock rule
// and its saving, and a purchase refused for want of coins or training points.
#include "staff/training.hpp"

#include <gtest/gtest.h>

#include "economy/currency.hpp"
#include "game/game.hpp"
#include "staff/npc_controller.hpp"
#include "staff/npc_details.hpp"
#include "support/fixtures.hpp"
#include "support/game_fixtures.hpp"

namespace {

// The folder outlives each game, so calling Start again after Quit loads what the earlier game
// saved. References from Type(), coins() and npc_data() are taken from the current game, so a test
// that restarts fetches them again.
class TrainingTest : public ::testing::Test {
 protected:
  TrainingTest() { Start(); }
  // A game on the test's data folder and its last member, given `seconds` to settle (a new
  // studio's member sits down in 30).
  void Start(float seconds = 30) {
    // Destroys the old game before the new one is built. Assigning straight from make_unique would
    // construct the second game on the same folder while the first was still alive.
    game.reset();
    game::GameOptions options;
    options.data_folder = folder.path();
    options.seed = 7;
    options.step = 0.25f;
    game = std::make_unique<game::Game>(options);
    // The staff is spawned in this first step, so members() is read only after it.
    game->Step();
    member = game->staff().members().back();
    Seconds(seconds);
  }
  void Seconds(float seconds) {
    // Four quarter-second steps make a second, and a leftover part of a step is dropped: 10.3
    // seconds gives 41 steps, or 10.25 seconds. Zero gives no steps, so Start(0) shows the member
    // as just loaded.
    for (int i = 0; i < static_cast<int>(seconds * 4); ++i) game->Step();
  }
  NPC::TrainingType& Type(const char* name) {
    return const_cast<NPC::TrainingType&>(game->assets().Get<NPC::TrainingType>(name));
  }
  Currency& coins() { return const_cast<Currency&>(game->assets().Get<Currency>("Coins")); }
  template <class T>
  T& Widget(const char* name) {
    return game->host().CreateObject(name).AddComponent<T>();
  }
  // A bare row with none of its widget fields set, enough for tests that call ButtonClicked
  // directly.
  NPC::NPCAssignTrainingPanel& Row() {
    return game->host().CreateObject("Row").AddComponent<NPC::NPCAssignTrainingPanel>();
  }

  // Declared before the game so that it is destroyed after it, and the folder is not deleted under
  // a running game.
  testing_support::TempDir folder;
  std::unique_ptr<game::Game> game;
  NPC::NPCController* member = nullptr;
};

TEST_F(TrainingTest, ABoughtTrainingRunsAtTheSpotAndATapCollectsTheGains) {
  NPC::TrainingType& type = Type("TrainingWorkshop");
  type.training_points_cost_pairing.cost = 0;
  // Equal low and high ends leave no room for chance, so each gain can be checked exactly.
  type.stat_modifiers = {{1, 1}, {2, 2}, {3, 3}, {4, 4}};  // animation, voice, writing, sound
  // The 100 coins on top must be left over, which shows that the price was taken exactly once.
  coins().Set(type.currency_cost_pairings[0].cost + 100);
  NPC::NPCData& data = member->npc_data();
  // A copy, because `data` refers to the live values that collecting changes.
  const NPC::NPCData before = data;

  NPC::NPCAssignTrainingPanel& row = Row();
  row.Setup(
      data, [&] { member->StartTraining(type); }, "Train", {1, 1, 1, 1}, &type);
  row.ButtonClicked(data);
  EXPECT_DOUBLE_EQ(coins().Value(), 100);
  EXPECT_EQ(member->curr_active_training_type, &type);
  EXPECT_EQ(member->current_state, type.state_to_transition_to);
  member->StartTraining(Type("TrainingCourse"));  // one at a time
  EXPECT_EQ(member->curr_active_training_type, &type);

  Seconds(20);  // at the spot, training
  EXPECT_EQ(member->current_state->name(), "StaffTraining");
  // Less than the full length left means the countdown has begun.
  EXPECT_LT(member->training_time_remaining(), static_cast<float>(type.duration_in_seconds));
  EXPECT_FALSE(member->training_complete());
  // A full duration on top of the part already done, so the training surely ends within it.
  Seconds(static_cast<float>(type.duration_in_seconds));
  ASSERT_TRUE(member->training_complete());
  EXPECT_EQ(member->current_state->name(), "StaffTraining");  // waits for the tap
  // Finishing alone adds nothing; the gains arrive with HandleClick below.
  EXPECT_FLOAT_EQ(data.animation, before.animation);

  member->HandleClick();
  EXPECT_FALSE(member->training_complete());
  EXPECT_EQ(member->curr_active_training_type, nullptr);
  EXPECT_FLOAT_EQ(data.animation, before.animation + 1);
  EXPECT_FLOAT_EQ(data.voice_acting, before.voice_acting + 2);
  EXPECT_FLOAT_EQ(data.writing, before.writing + 3);
  EXPECT_FLOAT_EQ(data.sound, before.sound + 4);
  EXPECT_EQ(member->current_state->name(), "StaffBackToDesk");
  member->HandleClick();  // nothing left to collect: the gains are not added twice
  EXPECT_FLOAT_EQ(data.animation, before.animation + 1);
}

// Three games run in turn on one folder: the first quits mid-training, the second with the gains
// uncollected, the third after collecting them. The keys are copied into strings because they are
// compared after the first game is gone.
TEST_F(TrainingTest, ATrainingGoesOnAfterARestartAndItsFinishedGainsWaitForTheTap) {
  const std::string key = member->GetSaveKey();
  NPC::TrainingType& type = Type("TrainingWorkshop");
  const std::string type_key = type.key;
  const float length = static_cast<float>(type.duration_in_seconds);
  member->StartTraining(type);
  Seconds(40);  // at the spot and part-way through
  const float remaining = member->training_time_remaining();
  // These bounds guard the 40 seconds above: the training must have started but not ended, or the
  // restart would test nothing.
  ASSERT_GT(remaining, 0);
  ASSERT_LT(remaining, length);
  game->Quit();

  Start(0);
  // Confirms that the last member is still the same one before its restored training is compared.
  ASSERT_EQ(member->GetSaveKey(), key);
  ASSERT_NE(member->curr_active_training_type, nullptr);
  EXPECT_EQ(member->curr_active_training_type->key, type_key);
  // The one step inside Start must not shorten the time left.
  EXPECT_FLOAT_EQ(member->training_time_remaining(), remaining);
  // The 30 seconds allow for the walk back, during which the training need not advance.
  Seconds(30 + remaining);  // back at the spot and through the rest
  ASSERT_TRUE(member->training_complete());
  const NPC::NPCData before = member->npc_data();
  game->Quit();

  Start(0);
  ASSERT_TRUE(member->training_complete());
  Seconds(20);
  EXPECT_EQ(member->current_state->name(), "StaffTraining");
  member->HandleClick();
  EXPECT_EQ(member->curr_active_training_type, nullptr);
  const auto& mods = Type("TrainingWorkshop").stat_modifiers;
  const float gain = member->npc_data().animation - before.animation;
  // The ranges are left as the assets define them here, so the gain is only known to lie between
  // the two ends.
  EXPECT_GE(gain, mods.animation.value_low);
  EXPECT_LE(gain, mods.animation.value_high);
  game->Quit();

  // Collected: nothing of the training is left in the save.
  Start();
  EXPECT_EQ(member->curr_active_training_type, nullptr);
  EXPECT_FLOAT_EQ(member->npc_data().animation, before.animation + gain);
  const auto& strings = game->app().data_manager->world().strings.Value();
  // The training is saved under the member's key plus "_training", and collecting must remove that
  // entry.
  EXPECT_FALSE(strings.contains(key + "_training"));
}

TEST_F(TrainingTest, APriceBeyondTheCoinsOrThePointsIsRefused) {
  NPC::TrainingType& type = Type("TrainingWorkshop");
  NPC::NPCData& data = member->npc_data();
  const int points = data.level_currency_available();
  struct Case {
    double coins;
    double points_cost;
    bool bought;
  };
  const double price = type.currency_cost_pairings[0].cost;
  // One coin short, then one point short, then exactly enough of both: a price equal to what is
  // held can be paid.
  for (const Case& c : {Case{price - 1, 0, false}, Case{price, points + 1.0, false},
                        Case{price, static_cast<double>(points), true}}) {
    coins().Set(c.coins);
    type.training_points_cost_pairing.cost = c.points_cost;
    const int spent = data.level_currency_spent;
    bool clicked = false;
    NPC::NPCAssignTrainingPanel& row = Row();
    // The callback only records the call, so the coins and points that go are taken by the row
    // itself.
    row.Setup(
        data, [&] { clicked = true; }, "Train", {1, 1, 1, 1}, &type);
    row.ButtonClicked(data);
    EXPECT_EQ(clicked, c.bought) << c.coins << " " << c.points_cost;
    EXPECT_DOUBLE_EQ(coins().Value(), c.bought ? 0 : c.coins);
    EXPECT_EQ(data.level_currency_spent, spent + (c.bought ? points : 0));
    // Gives back the points spent, so each case starts with the same number available.
    data.level_currency_spent = spent;
  }
}

TEST_F(TrainingTest, TheRowShowsTheMembersPointsSkillsAndPriceAndGreysOutWhatItCannotBuy) {
  NPC::NPCAssignTrainingPanel& row = Row();
  row._name = &Widget<engine::ui::Text>("Name");
  row._training_points_text = &Widget<engine::ui::Text>("Points");
  row._button_text = &Widget<engine::ui::Text>("Label");
  row._button = &Widget<engine::ui::Button>("Button");
  std::vector<engine::ui::Text*> labels, values;
  for (int i = 0; i < 6; ++i) {
    auto& panel = Widget<NPC::TrainingStatPanel>("Stat");
    panel._mod_text = &Widget<engine::ui::Text>("Mod");
    panel._value_text = &Widget<engine::ui::Text>("Value");
    labels.push_back(panel._mod_text);
    values.push_back(panel._value_text);
    row._stat_panels.push_back(&panel);
  }
  NPC::TrainingType& type = Type("TrainingWorkshop");
  type.training_points_cost_pairing.cost = 0;
  NPC::NPCData& data = member->npc_data();
  // Shown as "1,234": thousands are grouped and the fraction is dropped.
  data.animation = 1234.4f;
  const engine::ui::Color green{0, 1, 0, 1};

  coins().Set(type.currency_cost_pairings[0].cost);
  row.Setup(
      data, [] {}, "Train", green, &type);
  EXPECT_EQ(row._name->text, data.name);
  EXPECT_EQ(row._training_points_text->text, std::to_string(data.level_currency_available()));
  const std::vector<std::string> expected = {"DMG", "CAP", "SPD", "RNG", "", ""};
  for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(labels[i]->text, expected[i]);
  EXPECT_EQ(values[0]->text, "1,234");
  // The fifth panel stays active with an empty label, while the sixth is switched off.
  EXPECT_TRUE(row._stat_panels[4]->object().active_self());
  EXPECT_FALSE(row._stat_panels[5]->object().active_self());
  EXPECT_TRUE(row._button->interactable);
  EXPECT_EQ(row._button_text->text, "Train");
  EXPECT_EQ(row._button_text->color, green);

  coins().Set(type.currency_cost_pairings[0].cost - 1);
  row.Setup(
      data, [] {}, "Train", green, &type);
  EXPECT_FALSE(row._button->interactable);
  // Red replaces the green passed to Setup when the price cannot be paid.
  EXPECT_EQ(row._button_text->color, (engine::ui::Color{1, 0, 0, 1}));
}

TEST_F(TrainingTest, ATypeUnlocksAtItsLevelAndStaysUnlockedAcrossASave) {
  auto& manager = const_cast<NPC::TrainingManager&>(
      game->assets().Get<NPC::TrainingManager>("TrainingManager"));
  NPC::TrainingType& course = Type("TrainingCourse");
  // With no unlock from the start, only the level decides: 2 is too low and 3 is enough.
  course.start_unlocked = false;
  course.unlocked_at_level = 3;
  manager.UpdateUnlocked(2);
  EXPECT_FALSE(course.unlocked);
  EXPECT_TRUE(Type("TrainingWorkshop").unlocked);  // unlocked from the start
  manager.UpdateUnlocked(3);
  EXPECT_TRUE(course.unlocked);
  manager.Save();
  // Clears the flag in memory, so only the saved state can bring it back in Setup.
  course.unlocked = false;
  manager.Setup();
  EXPECT_TRUE(course.unlocked);

  // The game saves and loads the unlocked states itself; a level nobody reached stays locked.
  game->Quit();
  Start(0);
  EXPECT_TRUE(Type("TrainingCourse").unlocked);
  EXPECT_FALSE(Type("TrainingMasterclass").unlocked);
}

}  // namespace

// The details panel offers one row per unlocked type; a tap on a row's button pays and starts the
// training, after which the panel shows the training and offers none.
TEST_F(TrainingTest, TheDetailsPanelOffersTheUnlockedTypesAndATapStartsOne) {
  NPC::NPCDetailsPanel* details = game->staff_panels().details;
  ASSERT_NE(details, nullptr);
  ASSERT_NE(details->_training_offers, nullptr);
  NPC::TrainingType& type = Type("TrainingWorkshop");
  const double price = type.currency_cost_pairings[0].cost;

  coins().Set(price - 1);  // short of the price: offered, but the button is refused
  details->Show(member);
  std::vector<NPC::NPCAssignTrainingPanel*> rows = details->_training_offers->OfferedRows();
  int unlocked = 0;
  // Counted from the assets, so the test does not depend on how many types begin unlocked.
  for (const NPC::TrainingType* each : game->assets().Get<NPC::Trainings>("Trainings").values)
    unlocked += each->unlocked ? 1 : 0;
  ASSERT_EQ(static_cast<int>(rows.size()), unlocked);
  ASSERT_EQ(rows.front()->training_type(), &type);
  // Press goes through the button's usable state and its place on screen, unlike the direct
  // ButtonClicked calls above.
  EXPECT_FALSE(testing_support::Press(*game, rows.front()->_button));
  EXPECT_EQ(rows.front()->_button_text->color, (engine::ui::Color{1, 0, 0, 1}));

  coins().Set(price);
  details->Show(member);
  // Fetched again after the second Show instead of relying on the earlier row pointers.
  rows = details->_training_offers->OfferedRows();
  ASSERT_TRUE(testing_support::Press(*game, rows.front()->_button));
  EXPECT_DOUBLE_EQ(coins().Value(), 0);
  EXPECT_EQ(member->curr_active_training_type, &type);
  EXPECT_EQ(details->_training_type->text, type.display_name);
  EXPECT_TRUE(details->_training_offers->OfferedRows().empty());
}
