/*
 * Checks the upgrade buttons against working attributes and currencies. The tests build widgets on
 * one canvas, wire them into the component's fields by hand, call Setup and then read texts,
 * sprites and flags back. A click goes through the real button, so payment, level and display are
 * tested as one step. Where a test moves an attribute directly, it calls UpdateDetails before
 * reading the texts, and it steps time to let the periodic checks for clickable buttons run. The
 * last test covers a button that switches a shared time scale.
 */
#include "economy/idle_button.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/shared.hpp"
#include "economy_fixtures.hpp"
#include "engine/ui.hpp"

namespace {

using economy_testing::EconomyTest;
namespace ui = engine::ui;

class ButtonTest : public EconomyTest {
 protected:
  // The canvas is made on the host that EconomyTest provides; the base class is complete before
  // this initialiser runs.
  ButtonTest() : canvas(ui::CreateCanvas(host(), "Canvas").object()) {}

  // Starts with empty text, so any words a test reads back were written by the component under
  // test.
  ui::Text* NewText(const std::string& name) {
    return &ui::CreateText(canvas, name, "", ui::Placement{});
  }
  ui::Image* NewImage(const std::string& name) {
    return &ui::CreateImage(canvas, name, "", ui::Placement{});
  }

  // Leaves _tool_tip_text unset; the test that reads a tooltip assigns it before Setup.
  IdleButton& MakeIdleButton() {
    auto& button = canvas.AddComponent<IdleButton>();
    button._button = &ui::CreateButton(canvas, "Buy", "", ui::Placement{});
    button._bonus_text = NewText("Bonus");
    button._cost_text = NewText("Cost");
    button._value_diff_text = NewText("Diff");
    button._value_curr_text = NewText("Value");
    button._value_label_text = NewText("Label");
    button._value_curr_level_text = NewText("Level");
    button._fill_image = NewImage("Fill");
    button._currency_image = NewImage("CurrencyIcon");
    button._unlock_warning = &canvas.CreateChild("Locked");
    button._tooltip_button = &ui::CreateButton(canvas, "Tip", "", ui::Placement{});
    return button;
  }

  // Each row is a widget of its own, so the combined button can switch a spare row off without
  // touching the others. The texts and icon hang directly on the canvas and are told apart by the
  // name prefix.
  CombinedSubIdleButton& MakeRow(const std::string& name) {
    auto& row = ui::CreateWidget(canvas, name, ui::Placement{})
                    .object()
                    .AddComponent<CombinedSubIdleButton>();
    row._action_text = NewText(name + "Action");
    row._value_diff_text = NewText(name + "Diff");
    row._value_curr_text = NewText(name + "Value");
    row._value_label_text = NewText(name + "Label");
    row._icon_image = NewImage(name + "Icon");
    return row;
  }

  // The order of the rows matters: the first row shows the first companion attribute given to
  // Setup, the second row the second. The button holds only pointers to them.
  CombinedIdleButton& MakeCombined(std::vector<CombinedSubIdleButton*> rows) {
    auto& button = canvas.AddComponent<CombinedIdleButton>();
    button._button = &ui::CreateButton(canvas, "BuyOne", "", ui::Placement{});
    button._button_max = &ui::CreateButton(canvas, "BuyMax", "", ui::Placement{});
    button._cost_text = NewText("Cost");
    button._cost_max_text = NewText("CostMax");
    button._value_curr_level_text = NewText("Level");
    button._value_label_text = NewText("Label");
    button._currency_image = NewImage("Icon");
    button._currency_max_image = NewImage("IconMax");
    button._fill_image = NewImage("Fill");
    button._sub_idle_buttons = std::move(rows);
    return button;
  }

  engine::SceneObject& canvas;
};

TEST_F(ButtonTest, IdleButtonShowsValueGainPriceAndLevel) {
  auto& coins = MakeCurrency("Coins", 1000);
  // One tier of 5 levels: first price 100, price factor 1.5, value 20 plus 4.75 per level. The
  // values therefore run 20, 24.75, 29.5.
  auto& attribute = MakeAttribute("speed", {{5, 100, 1.5f, 20, 4.75f}}, &coins);
  attribute.display_name = "Speed";
  attribute.display_units = "wpm";
  attribute.unlock_description = "Reach level 3";
  auto& button = MakeIdleButton();
  int taps = 0;
  button.Setup([&] { ++taps; }, &attribute);
  EXPECT_EQ(button._value_label_text->text, "Speed");
  EXPECT_EQ(button._value_curr_text->text, "20.00");  // below 30: two decimals
  EXPECT_EQ(button._value_diff_text->text, "+4.75");
  EXPECT_EQ(button._cost_text->text, "100");
  // Levels count from 0 here, so five levels end at index 4.
  EXPECT_EQ(button._value_curr_level_text->text, "t0 (0 / 4)");
  EXPECT_EQ(button._bonus_text->text, "");
  EXPECT_EQ(button._currency_image->sprite, "icon_Coins");
  EXPECT_FALSE(button._tooltip_button->object().active_self());  // no description
  EXPECT_FALSE(button._unlock_warning->active_self());

  button._button->Click();  // pays 100, levels up, refreshes, then the owner's action
  EXPECT_EQ(taps, 1);
  EXPECT_EQ(coins.Value(), 900);
  EXPECT_EQ(button._value_curr_text->text, "24.75");
  // Level 1 of a top index of 4 fills a quarter.
  EXPECT_FLOAT_EQ(button._fill_image->fill_amount, 0.25f);

  button._button->Click();  // 29.5: still two decimals
  EXPECT_EQ(button._value_curr_text->text, "29.50");
  // 20 + 2 * 5 = 30 sits exactly on the threshold, where the decimals are dropped.
  attribute.tier_attributes[0].value.secondary_value = 5;  // 30 at level 2
  button.UpdateDetails();
  EXPECT_EQ(button._value_curr_text->text, "30");
  // 1200 + 2 * 5 = 1210, which also brings in the thousands separator.
  attribute.tier_attributes[0].value.base_value = 1200;
  button.UpdateDetails();
  EXPECT_EQ(button._value_curr_text->text, "1,210");
}

TEST_F(ButtonTest, TopLevelShowsMaxAndBuffsScaleTheNumbers) {
  auto& coins = MakeCurrency("Coins", 1e6);
  auto& attribute = MakeAttribute("desks", {{3, 100, 1.5f, 40, 10}}, &coins);
  // The buff's value of 25 is read as a percentage: 40 * 1.25 = 50 for the value and 10 * 1.25 =
  // 12.5 for the gain.
  auto& buff = MakeAttribute("bonus", {{1, 1, 1, 25, 0}});
  attribute.buff_attribute = &buff;
  attribute.is_locked = true;
  attribute.description = "More desks";
  auto& button = MakeIdleButton();
  button._tool_tip_text = NewText("Tip");
  button.Setup({}, &attribute);
  EXPECT_EQ(button._bonus_text->text, " +25.0%");
  EXPECT_EQ(button._value_curr_text->text, "50");
  EXPECT_EQ(button._value_diff_text->text, "+13");  // 12.5 shown whole, as the value is
  EXPECT_TRUE(button._unlock_warning->active_self());
  EXPECT_EQ(button._tool_tip_text->text, "More desks");

  // Three levels, so index 2 is the last one: there is no next price or gain left to show.
  attribute.Load(0, 2);
  button.UpdateDetails();
  EXPECT_EQ(button._cost_text->text, "MAX");
  EXPECT_EQ(button._value_diff_text->text, "--");
  EXPECT_FALSE(button._currency_image->enabled());

  button.SetActive(true);  // checked every 0.25 s
  StepSeconds(0.3);
  // The balance of 1e6 would cover any price on this track; being at the top level is what
  // disables the button.
  EXPECT_FALSE(button._button->interactable);
  attribute.Load(0, 1);
  StepSeconds(0.3);
  EXPECT_TRUE(button._button->interactable);
  button.SetActive(false);
  // Back at the top level, where a running check would disable the button. The 0.6 s below would
  // hold two such checks.
  attribute.Load(0, 2);
  StepSeconds(0.6);
  EXPECT_TRUE(button._button->interactable);  // stopped: no longer refreshed
}

TEST_F(ButtonTest, UpgradeMaxBuysWhatTheBalancePaysForAndLevelsCompanions) {
  // Prices grow as 100, 150, 225 and 337.5, the last rounded to 338. The balance of 812 pays for
  // three and leaves 337.
  auto& coins = MakeCurrency("Coins", 100 + 150 + 225 + 337);  // one short of the fourth
  auto& level = MakeAttribute("office", {{10, 100}}, &coins);
  auto& desks = MakeAttribute("desks", {{10, 1, 1.5f, 1, 1}});
  auto& comfort = MakeAttribute("comfort", {{10, 1, 1.5f, 2.5f, 0.5f}});
  auto& row_a = MakeRow("A");
  auto& row_b = MakeRow("B");
  auto& row_c = MakeRow("C");
  // Three rows for two companions: the spare third row has to be switched off by Setup.
  auto& button = MakeCombined({&row_a, &row_b, &row_c});
  int upgrades = 0;
  // The last argument, 5, is the limit under which row values keep one decimal.
  button.Setup([&] { ++upgrades; }, &level, {&desks, &comfort}, 5);
  EXPECT_EQ(button._value_label_text->text, "Stats");
  EXPECT_FALSE(row_c.object().active_self());
  EXPECT_EQ(row_b._value_curr_text->text, "2.5");  // below the threshold: one decimal
  EXPECT_EQ(row_b._value_diff_text->text, "+0.5");
  EXPECT_EQ(row_a._value_label_text->text, "");

  // Enabled by hand because no time has been stepped yet, so the click does not depend on a
  // periodic check.
  button._button_max->interactable = true;
  button._button_max->Click();
  // Three levels were bought, but the owner's action runs once per tap, not once per level.
  EXPECT_EQ(upgrades, 1);
  // The pair holds the number of levels bought and the price paid for each, in order of purchase.
  const auto [count, costs] = button.GetLastUpgradeInfo();
  EXPECT_EQ(count, 3);
  EXPECT_EQ(costs, (std::vector<double>{100, 150, 225}));
  EXPECT_EQ(coins.Value(), 337);
  EXPECT_EQ(desks.curr_tier_curr_level(), 3);
  EXPECT_EQ(comfort.curr_tier_curr_level(), 3);
  // The companion rose by the same three levels: 1 + 3 * 1 = 4, still under the limit of 5.
  EXPECT_EQ(row_a._value_curr_text->text, "4.0");
  // This button counts from 1, so index 3 reads as 4, unlike the single button above.
  EXPECT_EQ(button._value_curr_level_text->text, "4 / 10");
  EXPECT_EQ(button._cost_text->text, "338");
  EXPECT_FALSE(button._button->interactable);  // the tap re-checked both buttons
  EXPECT_FALSE(button._button_max->interactable);

  // 337 + 1 matches the price of 338 exactly, which has to count as enough.
  coins.Add(1, true);
  StepSeconds(1.05);  // the periodic check finds the money
  EXPECT_TRUE(button._button->interactable);
  button._button->Click();
  // The info describes the latest tap only; the three earlier purchases are replaced, not added
  // to.
  EXPECT_EQ(button.GetLastUpgradeInfo().first, 1);
  EXPECT_EQ(button.GetLastUpgradeInfo().second, (std::vector<double>{338}));
  EXPECT_EQ(desks.curr_tier_curr_level(), 4);
}

TEST_F(ButtonTest, OwnerCriteriaGateOnlyTheMainButton) {
  auto& coins = MakeCurrency("Coins", 1e9);
  // Two tiers of 3 and 4 levels, shown together as 7.
  auto& level = MakeAttribute("office", {{3, 100}, {4, 1000}}, &coins);
  auto& button = MakeCombined({});
  button.Setup({}, &level, {}, 10);
  bool office_open = false;
  int asked = 0;
  button.AddInteractableCriterion([&] { return office_open; });
  // This criterion is true whenever it is asked, so its counter shows whether the false one before
  // it ended the search.
  button.AddInteractableCriterion([&] { return ++asked > 0; });
  EXPECT_FALSE(button.UpdateButtonActiveState());
  EXPECT_EQ(asked, 0);  // criteria after a false one are not asked
  // The office is still closed here, yet the max button is available: the owner's criteria do not
  // reach it.
  EXPECT_TRUE(button.UpdateButtonMaxActiveState());
  office_open = true;
  EXPECT_TRUE(button.UpdateButtonActiveState());

  // A cascade position counts through the tiers: 5 lies past the 3 levels of the first tier, at
  // index 2 of the second, and is shown as 6 of 7. Position 6 is the last.
  level.LoadCascade(5);
  button.UpdateDetails();
  EXPECT_EQ(button._value_curr_level_text->text, "6 / 7");
  level.LoadCascade(6);
  button.UpdateDetails();
  EXPECT_EQ(button._cost_text->text, "MAX");
  EXPECT_EQ(button._cost_max_text->text, "MAX");
  EXPECT_FALSE(button._currency_image->enabled());
  EXPECT_EQ(button._currency_image->sprite, "");
  EXPECT_FLOAT_EQ(button._fill_image->fill_amount, 1.0f);
  EXPECT_FALSE(button.UpdateButtonActiveState());
  EXPECT_FALSE(button.UpdateButtonMaxActiveState());
}

TEST_F(ButtonTest, SpeedUpTogglesTheSharedTimeScale) {
  auto& scale = assets.Create<Utilities::Generic::SharedFloat>("TimeScale");
  auto& settings = assets.Create<SpeedUpSettings>("SpeedUp");
  settings._speed = 3;
  settings._time_scale = &scale;
  settings._alt_sprite = "fast";
  auto& speed = canvas.AddComponent<SpeedUpButton>();
  speed._image = NewImage("SpeedIcon");
  // The icon's own sprite stands for normal speed; the second click has to bring it back.
  speed._image->sprite = "normal";
  speed._button = &ui::CreateButton(canvas, "Speed", "", ui::Placement{});
  speed.Apply(settings);
  // A leftover value in the shared asset must not survive the first frame, which puts the scale
  // back to 1.
  scale.set_value(7);
  StepFrames(1);
  EXPECT_EQ(scale.value(), 1);
  speed._button->Click();
  EXPECT_EQ(scale.value(), 3);
  EXPECT_EQ(speed._image->sprite, "fast");
  EXPECT_TRUE(log().Contains("Speed UpdateTimeScale True") ||
              log().Contains("UpdateTimeScale True"));
  // Reloading must not toggle: the scale stays 3 while sped up and, further down, 1 after
  // switching back.
  speed.ReloadTimeScale();
  EXPECT_EQ(scale.value(), 3);
  speed._button->Click();
  EXPECT_EQ(scale.value(), 1);
  EXPECT_EQ(speed._image->sprite, "normal");
  speed.ReloadTimeScale();
  EXPECT_EQ(scale.value(), 1);
}

}  // namespace
