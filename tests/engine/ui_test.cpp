/*
 * Checks the interface from layout to input: where widgets land, what is drawn and in which order,
 * what a tap reaches, and how buttons, sliders, input fields and panels react. The tests build
 * widgets below a canvas, lay them out for a given screen and then query or tap by screen
 * position. Drawing and hit tests read the rectangles of the last layout, so widgets have to be
 * laid out before they are queried; one test installs a layout callback that does this on demand.
 * The rich text parser is tested on its own, without a host.
 */
#include "engine/ui.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "support/fixtures.hpp"

namespace engine::ui {

// GoogleTest looks this up by the argument's type, so a failed comparison shows the four numbers.
void PrintTo(const Rect& r, std::ostream* out) {
  *out << "{" << r.x << ", " << r.y << ", " << r.width << ", " << r.height << "}";
}

namespace {

using ::testing::ElementsAre;

// A canvas of 400 × 200 canvas units at scale 1 unless a test says otherwise.
class UiTest : public testing_support::HostTest {
 protected:
  UiTest() : canvas_(CreateCanvas(host(), "Canvas", {0, 0})) {}

  SceneObject& root() { return canvas_.object(); }
  // Runs the layout directly. Changes to placements, padding or child activity show in the
  // rectangles after the next call.
  void Layout(glm::vec2 screen = {400, 200}) { LayoutAll(host(), screen); }

  // Refers to a component inside the host's tree; the host belongs to the base class and therefore
  // outlives this member.
  Canvas& canvas_;
};

TEST_F(UiTest, AnchorsPivotAndPositionGiveRectsWithYDown) {
  struct Case {
    const char* name;
    Placement placement;
    Rect expected;
  };
  // Placements count y upwards while the resulting rectangles count it downwards from the top. The
  // bottom-right case has its corner 10 in from the right and 10 above the bottom, so x = 400 - 10
  // - 100 = 290 and y = 200 - 10 - 50 = 140. With stretched anchors the size is added to the
  // parent's: 400 - 20 = 380 and 200 - 40 = 160, centred by the pivot. A bottom-left pivot at the
  // centre puts the top edge at 100 - 50 = 50.
  const Case cases[] = {
      {"centred", Placement::Centered({100, 50}), {150, 75, 100, 50}},
      {"top-left corner", Placement::At({0, 1}, {10, -20}, {100, 50}), {10, 20, 100, 50}},
      {"bottom-right corner", Placement::At({1, 0}, {-10, 10}, {100, 50}), {290, 140, 100, 50}},
      {"stretched with insets",
       {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-20, -40}},
       {10, 20, 380, 160}},
      {"top strip", {{0, 1}, {1, 1}, {0.5f, 1}, {0, -5}, {0, 30}}, {0, 5, 400, 30}},
      {"pivot bottom-left at the centre",
       {{0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {0, 0}, {100, 50}},
       {200, 50, 100, 50}},
      {"anchored up and right", Placement::Centered({100, 50}, {30, 40}), {180, 35, 100, 50}},
  };
  for (const Case& c : cases) {
    RectTransform& rt = CreateWidget(root(), c.name, c.placement);
    Layout();
    EXPECT_EQ(rt.rect, c.expected) << c.name;
  }

  // A child is placed inside its parent's rectangle, not the canvas's.
  RectTransform& panel = CreateWidget(root(), "Panel", Placement::At({0, 1}, {10, -20}, {100, 50}));
  RectTransform& inner = CreateWidget(panel.object(), "Inner", Placement::Stretch(5));
  Layout();
  // Five units in from each side of the panel's rectangle at (10, 20) with size 100 × 50.
  EXPECT_EQ(inner.rect, (Rect{15, 25, 90, 40}));
}

TEST_F(UiTest, CanvasScaleFactorFromReferenceSizeScalesToPixels) {
  canvas_.reference_size = {540, 960};
  Image& image = CreateImage(root(), "Box", "", Placement::At({0, 1}, {10, -10}, {100, 50}));

  // Both axes give the same factor, 1080 / 540 = 1920 / 960 = 2. Widget rectangles stay in canvas
  // units, and only the draw items are multiplied into pixels.
  Layout({1080, 1920});
  EXPECT_FLOAT_EQ(canvas_.scale_factor, 2.0f);
  EXPECT_EQ(canvas_.size, glm::vec2(540, 960));
  EXPECT_EQ(image.object().GetComponent<RectTransform>()->rect, (Rect{10, 10, 100, 50}));
  const std::vector<DrawItem> items = CollectDrawList(host());
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(items[0].rect, (Rect{20, 20, 200, 100}));
  EXPECT_FLOAT_EQ(items[0].scale, 2.0f);

  // Matching width or height on a screen of another shape.
  Layout({1080, 1440});
  EXPECT_FLOAT_EQ(canvas_.scale_factor, 2.0f);
  // At 0 the width decides, which gave 1080 / 540 = 2; at 1 the height does, 1440 / 960 = 1.5. The
  // canvas then becomes 1080 / 1.5 = 720 units wide.
  canvas_.match_width_or_height = 1;
  Layout({1080, 1440});
  EXPECT_FLOAT_EQ(canvas_.scale_factor, 1.5f);
  EXPECT_EQ(canvas_.size, glm::vec2(720, 960));

  // Without a reference size the scale factor is kept as set.
  canvas_.reference_size = {0, 0};
  canvas_.scale_factor = 4;
  Layout({800, 400});
  // The screen divided by the factor that was set by hand: 800 / 4 and 400 / 4.
  EXPECT_EQ(canvas_.size, glm::vec2(200, 100));
}

TEST_F(UiTest, VerticalLayoutStacksActiveChildrenWithPaddingAndSpacing) {
  RectTransform& list = CreateWidget(root(), "List", Placement::At({0, 1}, {0, 0}, {200, 180}));
  auto& group = list.object().AddComponent<VerticalLayoutGroup>();
  group.padding_left = 10;
  group.padding_right = 20;
  group.padding_top = 5;
  group.padding_bottom = 15;
  group.spacing = 4;
  RectTransform& a = CreateWidget(list.object(), "A", Placement::Centered({50, 40}));
  RectTransform& hidden = CreateWidget(list.object(), "Hidden", Placement::Centered({60, 60}));
  hidden.object().SetActive(false);
  RectTransform& b = CreateWidget(list.object(), "B", Placement::Centered({80, 30}));
  RectTransform& b_child = CreateWidget(b.object(), "Icon", Placement::At({0, 1}, {0, 0}, {8, 8}));

  Layout();
  // The children's own centred placement is replaced by the group; just their sizes count. B
  // starts at 5 + 40 + 4 = 49, so the inactive child takes neither a row nor spacing.
  EXPECT_EQ(a.rect, (Rect{10, 5, 50, 40}));
  EXPECT_EQ(b.rect, (Rect{10, 49, 80, 30}));
  EXPECT_EQ(b_child.rect, (Rect{10, 49, 8, 8}));  // children of a placed child follow it

  // Right edges now meet the padding at 200 - 20 = 180, which puts A at 130 and B at 100. The rows
  // with their gap are 40 + 4 + 30 = 74 high and end at 180 - 15 = 165, so A starts at 91 and B at
  // 91 + 44 = 135.
  group.child_alignment = ChildAlignment::kLowerRight;
  Layout();
  EXPECT_EQ(a.rect, (Rect{130, 91, 50, 40}));
  EXPECT_EQ(b.rect, (Rect{100, 135, 80, 30}));

  // The space inside the padding is shared out equally: 200 - 30 = 170 wide, and (180 - 20 - 4) /
  // 2 = 78 high for each row. The children's own sizes no longer matter, nor does the alignment.
  group.control_child_width = true;
  group.control_child_height = true;
  Layout();
  EXPECT_EQ(a.rect, (Rect{10, 5, 170, 78}));
  EXPECT_EQ(b.rect, (Rect{10, 87, 170, 78}));

  // A list's content grows to hold its rows, downwards from a top pivot.
  list.pivot = {0, 1};
  group.control_child_height = false;
  // The height becomes 5 + 40 + 4 + 30 + 15 = 94. The top pivot holds the upper edge at 0, so the
  // bottom edge moves; the rows have their own heights again but keep the controlled width.
  group.fit_to_content = true;
  Layout();
  EXPECT_EQ(list.rect, (Rect{0, 0, 200, 94}));
  EXPECT_EQ(b.rect, (Rect{10, 49, 170, 30}));
}

TEST_F(UiTest, HorizontalLayoutArrangesLeftToRightWithAlignment) {
  RectTransform& row = CreateWidget(root(), "Row", Placement::At({0, 1}, {0, 0}, {300, 100}));
  auto& group = row.object().AddComponent<HorizontalLayoutGroup>();
  group.SetPadding(10);
  group.spacing = 6;
  group.child_alignment = ChildAlignment::kMiddleCenter;
  RectTransform& a = CreateWidget(row.object(), "A", Placement::Centered({50, 40}));
  CreateWidget(row.object(), "Off", Placement::Centered({50, 40})).object().SetActive(false);
  RectTransform& b = CreateWidget(row.object(), "B", Placement::Centered({70, 20}));

  Layout();
  // The children need 50 + 6 + 70 = 126 of the 280 units inside the padding, so the row starts at
  // 10 + (280 - 126) / 2 = 87. Across the row each is centred by itself: A at 10 + (80 - 40) / 2 =
  // 30 and B at 40.
  EXPECT_EQ(a.rect, (Rect{87, 30, 50, 40}));
  EXPECT_EQ(b.rect, (Rect{143, 40, 70, 20}));

  group.control_child_width = true;
  group.child_alignment = ChildAlignment::kUpperLeft;
  Layout();
  // Each width is (280 - 6) / 2 = 137, and B follows at 10 + 137 + 6 = 153. The heights stay the
  // children's own, because only the width is controlled.
  EXPECT_EQ(a.rect, (Rect{10, 10, 137, 40}));
  EXPECT_EQ(b.rect, (Rect{153, 10, 137, 20}));
}

TEST_F(UiTest, DrawListFollowsTreeOrderWithEffectiveAlpha) {
  Image& back = CreateImage(root(), "Back", "panel", Placement::Stretch());
  auto& group = back.object().AddComponent<CanvasGroup>();
  group.alpha = 0.5f;
  Text& title = CreateText(back.object(), "Title", "Hello", Placement::Centered({100, 20}));
  CreateImage(back.object(), "Gone", "", Placement::Centered({10, 10})).object().SetActive(false);
  Image& off = CreateImage(back.object(), "Off", "", Placement::Centered({10, 10}));
  // Disables the image component while its object stays active, a different route to not being
  // drawn than the inactive "Gone" above.
  off.SetEnabled(false);
  auto& inner = CreateImage(back.object(), "Faded", "", Placement::Centered({10, 10}))
                    .object()
                    .AddComponent<CanvasGroup>();
  inner.alpha = 0.5f;
  Layout();

  std::vector<DrawItem> items = CollectDrawList(host());
  ASSERT_EQ(items.size(), 3u);
  EXPECT_EQ(items[0].widget, &back);
  EXPECT_EQ(items[1].widget, &title);
  EXPECT_EQ(items[1].kind, WidgetKind::kText);
  // Group alphas multiply down the tree, and a group also covers the widget on its own object: the
  // title gets 0.5, and "Faded" gets 0.5 · 0.5 = 0.25.
  EXPECT_FLOAT_EQ(items[1].alpha, 0.5f);
  EXPECT_FLOAT_EQ(items[2].alpha, 0.25f);
  EXPECT_FLOAT_EQ(EffectiveAlpha(inner.object()), 0.25f);

  // A subtree at zero alpha is not drawn; a later canvas draws over an earlier one.
  group.alpha = 0;
  Canvas& overlay = CreateCanvas(host(), "Overlay", {0, 0});
  Image& top = CreateImage(overlay.object(), "Top", "", Placement::Stretch());
  overlay.sort_order = 5;
  // The overlay was created later but has the lower order, so its image comes first in the list
  // and "Late" is drawn over it. "Back" and its subtree are missing from the list because their
  // group is at zero alpha.
  canvas_.sort_order = 10;
  CreateImage(root(), "Late", "", Placement::Stretch());
  Layout();
  items = CollectDrawList(host());
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(items[0].widget, &top);
}

TEST_F(UiTest, HitTestFindsTopmostTargetRespectingGroupsAndActivity) {
  Image& back = CreateImage(root(), "Back", "", Placement::Stretch());
  Image& front = CreateImage(root(), "Front", "", Placement::At({0, 1}, {0, 0}, {100, 100}));
  Text& label = CreateText(front.object(), "Label", "x", Placement::Stretch());
  // The checks below change flags without a new layout: the rectangles remain, and the flags and
  // activity are read at the moment of the hit test.
  Layout();
  const glm::vec2 inside{50, 50};
  const glm::vec2 outside{300, 150};

  EXPECT_EQ(HitTest(host(), inside), &front);  // the text lets the tap through
  EXPECT_EQ(HitTest(host(), outside), &back);
  label.raycast_target = true;
  EXPECT_EQ(HitTest(host(), inside), &label);
  label.raycast_target = false;

  front.raycast_target = false;
  EXPECT_EQ(HitTest(host(), inside), &back);
  front.raycast_target = true;
  front.object().SetActive(false);
  EXPECT_EQ(HitTest(host(), inside), &back);
  front.object().SetActive(true);

  auto& group = front.object().AddComponent<CanvasGroup>();
  // A group that does not block lets the hit pass through everything below it, although the image
  // itself is still a target.
  group.blocks_raycasts = false;
  EXPECT_EQ(HitTest(host(), inside), &back);
  group.blocks_raycasts = true;

  // A higher canvas is hit first, even where the lower one's widgets are drawn later.
  Canvas& popup = CreateCanvas(host(), "Popup", {0, 0});
  popup.sort_order = 1;
  Image& modal = CreateImage(popup.object(), "Modal", "", Placement::Centered({20, 20}));
  Layout();
  EXPECT_EQ(HitTest(host(), {200, 100}), &modal);
  // The popup's canvas is on top, but its image covers just 190 to 210 by 90 to 110, so this point
  // falls through to the lower canvas.
  EXPECT_EQ(HitTest(host(), inside), &front);

  back.object().SetActive(false);
  EXPECT_EQ(HitTest(host(), outside), nullptr);
  EXPECT_FALSE(IsPointerOverUi(host(), outside));
  EXPECT_TRUE(IsPointerOverUi(host(), inside));
}

TEST_F(UiTest, TapClicksButtonOnlyWhenItCanBeUsed) {
  Button& button = CreateButton(root(), "Buy", "Buy", Placement::At({0, 1}, {0, 0}, {100, 40}));
  int clicks = 0;
  button.on_click.Add({this, "Count"}, [&] { ++clicks; });
  Layout();
  // The label is a widget of its own inside the button, so the next tap meets it first.
  ASSERT_NE(ButtonLabel(button), nullptr);
  EXPECT_EQ(ButtonLabel(button)->text, "Buy");

  EXPECT_TRUE(Tap(host(), {50, 20}));  // on the label, which passes the tap to the button
  EXPECT_EQ(clicks, 1);
  EXPECT_FALSE(Tap(host(), {300, 150}));
  EXPECT_EQ(clicks, 1);

  button.interactable = false;
  EXPECT_TRUE(Tap(host(), {50, 20}));  // still over the interface, but no click
  EXPECT_EQ(clicks, 1);
  button.interactable = true;

  auto& group = root().AddComponent<CanvasGroup>();
  // The group sits on the canvas's root object, above the button. It also stops a direct Click(),
  // not just taps.
  group.interactable = false;
  button.Click();
  Tap(host(), {50, 20});
  EXPECT_EQ(clicks, 1);
  group.interactable = true;
  Tap(host(), {50, 20});
  EXPECT_EQ(clicks, 2);
}

TEST_F(UiTest, SliderClampsRoundsAndNotifiesOnChange) {
  Slider& slider =
      CreateSlider(root(), "Speed", Placement::At({0, 1}, {100, 0}, {200, 20}), 1, 5, 0);
  // The initial 0 lies below the range of 1 to 5 and is raised to the minimum.
  EXPECT_FLOAT_EQ(slider.value(), 1);
  std::vector<float> heard;
  slider.on_value_changed.Add({this, "Hear"}, [&](float v) { heard.push_back(v); });

  slider.SetValue(9);
  slider.SetValue(7);  // still the maximum: no change, no call
  slider.SetValue(2.5f);
  slider.SetValueWithoutNotify(3);
  slider.whole_numbers = true;
  slider.SetValue(3.6f);
  // 9 is cut to 5, the silent change to 3 is not heard, and 3.6 is rounded to 4 once whole numbers
  // are on.
  EXPECT_THAT(heard, ElementsAre(5, 2.5f, 4));
  // (4 - 1) / (5 - 1) = 0.75.
  EXPECT_FLOAT_EQ(slider.normalized_value(), 0.75f);

  // A tap sets the value from where it lands along the bar.
  Layout();
  // The bar runs from x = 100 to 300, so 150 is a quarter of the way: 1 + 0.25 · 4 = 2.
  EXPECT_TRUE(Tap(host(), {150, 10}));
  EXPECT_FLOAT_EQ(slider.value(), 2);
  slider.interactable = false;
  // Near the right end; a usable slider would jump to 5 here.
  Tap(host(), {290, 10});
  EXPECT_FLOAT_EQ(slider.value(), 2);
}

TEST_F(UiTest, InputFieldFocusesOnTapKeepsLimitAndEndsEditElsewhere) {
  InputField& field =
      CreateInputField(root(), "Name", "Studio name", Placement::At({0, 1}, {0, 0}, {200, 40}));
  field.character_limit = 5;
  std::vector<std::string> changes, ends;
  field.on_value_changed.Add({this, "Change"}, [&](const std::string& t) { changes.push_back(t); });
  field.on_end_edit.Add({this, "End"}, [&](const std::string& t) { ends.push_back(t); });
  Layout();

  // Leaves no trace in the changes checked below, so typing without focus neither alters the text
  // nor notifies.
  field.Type("ignored");  // not focused yet
  EXPECT_TRUE(Tap(host(), {10, 10}));
  EXPECT_EQ(FocusedInputField(host()), &field);
  field.Type("Ab");
  // The two escapes are one UTF-8 character. Take care when editing the literal: a hex escape
  // swallows following hex digits, so a letter from a to f right after it would change the byte.
  // The limit counts characters, not bytes: "Abc", the accented letter and "x" make five.
  field.Type("c\xC3\xA9xyz");  // five characters fit, the rest is cut
  field.Backspace();
  field.Backspace();  // removes the whole two-byte character
  EXPECT_EQ(field.text(), "Abc");
  // One notification per call, with the text after the cut, not one per typed character.
  EXPECT_THAT(changes, ElementsAre("Ab", "Abc\xC3\xA9x", "Abc\xC3\xA9", "Abc"));

  // Hits no widget, so the tap returns false, yet it still takes the focus away and ends the edit.
  EXPECT_FALSE(Tap(host(), {300, 150}));
  EXPECT_THAT(ends, ElementsAre("Abc"));
  EXPECT_EQ(FocusedInputField(host()), nullptr);
}

// The layout runs only when something reads rectangles, once per change: frames that nobody
// reads lay nothing out, and a tap that opens a panel lets the next reader see it.
TEST_F(UiTest, TheHostLaysOutOnDemandOnlyWhenStale) {
  int layouts = 0;
  // Counts how often the host asks for a layout; the callback then does the real work, so the
  // rectangles are valid for the reader.
  host().SetUiLayout([&] {
    ++layouts;
    Layout();
  });
  Button& open = CreateButton(root(), "Open", "Open", Placement::At({0, 1}, {0, 0}, {100, 50}));
  VerticalLayoutGroup& column =
      CreateWidget(root(), "Column", Placement::At({1, 1}, {0, 0}, {100, 200}))
          .object()
          .AddComponent<VerticalLayoutGroup>();
  // Created before "Extra", so it takes the first row as soon as it becomes active.
  Button& more = CreateButton(column.object(), "More", "More", Placement::Centered({100, 50}));
  Button& extra = CreateButton(column.object(), "Extra", "Extra", Placement::Centered({100, 50}));
  more.object().SetActive(false);
  int extra_clicks = 0;
  extra.on_click.Add({this, "Count"}, [&] { ++extra_clicks; });
  open.on_click.Add({this, "Open"}, [&] { more.object().SetActive(true); });

  StepFrames(100);
  EXPECT_EQ(layouts, 0);
  // Before the tap, "Extra" tops the column; the tap on "Open" pushes it down a row.
  EXPECT_NE(HitTest(host(), {350, 25}), nullptr);
  EXPECT_EQ(HitTest(host(), {350, 75}), nullptr);
  // Two hit tests without a change between them share one layout.
  EXPECT_EQ(layouts, 1);
  EXPECT_TRUE(Tap(host(), {50, 25}));
  // The tap on "Open" used the existing rectangles; the layout that its click makes stale is not
  // run until somebody reads again.
  EXPECT_EQ(layouts, 1);
  // "Extra" now covers the second row, y 50 to 100, where there was nothing before. Reaching it
  // proves that this tap laid the column out first.
  EXPECT_TRUE(Tap(host(), {350, 75}));
  EXPECT_EQ(extra_clicks, 1);
  EXPECT_EQ(layouts, 2);
  CollectDrawList(host());
  IsPointerOverUi(host(), {0, 0});
  EXPECT_EQ(layouts, 3);  // the second tap was handled since
  StepFrames(1);
  CollectDrawList(host());
  CollectDrawList(host());
  // The frame step made the rectangles stale, and the second of the two reads reuses the first
  // one's layout.
  EXPECT_EQ(layouts, 4);
}

TEST_F(UiTest, ShowHideFadesThroughCanvasGroupAndAnnouncesFirst) {
  Image& panel = CreateImage(root(), "Panel", "", Placement::Stretch());
  auto& controller = panel.object().AddComponent<ShowHide>();
  std::vector<std::pair<bool, bool>> heard;  // (announced, shown at that moment)
  controller.on_show_hide.Add({this, "Hear"},
                              [&](bool shown) { heard.emplace_back(shown, controller.shown()); });
  Layout();

  controller.Hide();
  EXPECT_FALSE(controller.shown());
  // Hiding works through the canvas group, so the object stays active although nothing of it is
  // drawn or hit.
  EXPECT_TRUE(panel.object().active_in_hierarchy());
  EXPECT_TRUE(CollectDrawList(host()).empty());
  EXPECT_FALSE(IsPointerOverUi(host(), {10, 10}));

  controller.Show();
  EXPECT_EQ(CollectDrawList(host()).size(), 1u);
  EXPECT_TRUE(IsPointerOverUi(host(), {10, 10}));
  // Each pair holds the announced state and the state still in force. They differ because
  // listeners are called before the panel changes.
  EXPECT_THAT(heard, ElementsAre(std::pair{false, true}, std::pair{true, false}));

  // A close button inside the panel hides it with a tap, from however deep it sits.
  Image& row = CreateImage(panel.object(), "Row", "", Placement::Stretch());
  Button& close = CreateButton(row.object(), "Close", "Close", Placement::At({0, 1}, {0, 0}, {60, 30}));
  close.object().AddComponent<ClosePanelButton>();
  // Without this frame the button would have no panel to close, and the tap below would leave the
  // panel shown.
  StepFrames(1);  // it finds its panel when it starts
  Layout();
  EXPECT_TRUE(Tap(host(), {30, 15}));
  EXPECT_FALSE(controller.shown());
}

// The main panels open one at a time: showing one closes the others that the player could close,
// on every canvas and with their pop-ups, but not a pop-up of its own nor what cannot be closed.
TEST_F(UiTest, AnExclusivePanelClosesTheOpenPanelsOutsideIt) {
  // Creates a full-size image with a ShowHide on the given parent. The returned pointer is to a
  // component in the host's tree, so it is valid only while that object lives.
  const auto panel = [](SceneObject& parent, const char* name, bool closable, bool exclusive) {
    auto& show_hide =
        CreateImage(parent, name, "", Placement::Stretch()).object().AddComponent<ShowHide>();
    show_hide.closable = closable;
    show_hide.exclusive = exclusive;
    return &show_hide;
  };
  ShowHide* office = panel(root(), "Office", true, true);
  ShowHide* staff = panel(root(), "Staff", true, true);
  ShowHide* upgrades = panel(root(), "Upgrades", true, false);  // opened from the staff panel
  ShowHide* hud = panel(root(), "Hud", false, false);
  // A child of the office panel's object; this place in the tree is what makes it the panel's own
  // pop-up.
  ShowHide* own_popup = panel(office->object(), "Confirm", true, false);
  Canvas& other = CreateCanvas(host(), "Other", {0, 0});
  ShowHide* elsewhere = panel(other.object(), "Elsewhere", true, false);

  // Hidden first, so that the later Show() is a real change; the other panels are open at that
  // point.
  office->Hide();
  own_popup->Show();
  office->Show();
  EXPECT_TRUE(office->shown());
  EXPECT_TRUE(own_popup->shown());
  EXPECT_FALSE(staff->shown());
  EXPECT_FALSE(upgrades->shown());
  EXPECT_TRUE(hud->shown());
  EXPECT_FALSE(elsewhere->shown()) << "every canvas counts";

  staff->Show();
  // It sits beside the staff panel in the tree, not inside it. The staff panel stays open because
  // this one is not exclusive.
  upgrades->Show();  // a pop-up over the staff panel leaves it open
  EXPECT_TRUE(staff->shown());
  EXPECT_FALSE(office->shown());
  // Inside the office panel this time, but outside the staff panel that is being shown, so it
  // closes with its owner.
  EXPECT_FALSE(own_popup->shown());
  EXPECT_TRUE(hud->shown());
  host().Destroy(other.object());
}

// What a script sees of the interface: drawn elements with their paths, plain texts, window
// rectangles and whether they can be used; hidden panels are not there.
TEST_F(UiTest, VisibleElementsNameTheirPathsTextsAndRectangles) {
  canvas_.scale_factor = 2.0f;
  SceneObject& bar = CreateWidget(root(), "Bottom Bar", Placement::Stretch()).object();
  Button& work =
      CreateButton(bar, "Work Button", "<b>Work</b>", Placement::At({0, 1}, {10, -10}, {80, 20}));
  CreateText(bar, "Coins", "<color=yellow>120</color> coins",
             Placement::At({1, 1}, {0, 0}, {50, 20}));
  Button& locked = CreateButton(bar, "Locked", "Hire", Placement::At({0, 0}, {0, 0}, {50, 20}));
  locked.interactable = false;
  Image& panel = CreateImage(root(), "Panel", "", Placement::Centered({40, 40}));
  CreateButton(panel.object(), "Close", "Close", Placement::Stretch());
  panel.object().AddComponent<ShowHide>().Hide();
  // With a factor of 2 this window gives the usual canvas of 400 × 200 units.
  Layout({800, 400});

  const std::vector<Element> elements = VisibleElements(host());
  std::vector<std::string> paths;
  for (const Element& e : elements) paths.push_back(e.path);
  // The order is that of drawing, parents before children, and the widgets with nothing to draw,
  // such as the bar itself, are missing.
  EXPECT_THAT(paths, ElementsAre("Canvas/Bottom Bar/Work Button",
                                 "Canvas/Bottom Bar/Work Button/Label", "Canvas/Bottom Bar/Coins",
                                 "Canvas/Bottom Bar/Locked", "Canvas/Bottom Bar/Locked/Label"));

  // The third argument asks for usable elements only. The button carries its label's text as well,
  // so both match "Work" and the topmost one is returned.
  const Element* button = FindElementByText(elements, "Work", true);
  ASSERT_NE(button, nullptr);
  // The label is drawn on top and passes its taps to the button.
  EXPECT_EQ(button->path, "Canvas/Bottom Bar/Work Button/Label");
  // The label fills its button, at (10, 10) with size 80 × 20 in canvas units, and each number is
  // doubled.
  EXPECT_EQ(button->rect, (Rect{20, 20, 160, 40}));  // window pixels at scale 2
  EXPECT_EQ(FindElementByPath(elements, "Canvas/Bottom Bar/Work Button")->object, &work.object());
  EXPECT_EQ(FindElementByPath(elements, "Canvas/Bottom Bar/Work Button")->text, "Work");
  EXPECT_EQ(FindElementByText(elements, "Hire", true), nullptr);  // drawn but not usable
  EXPECT_NE(FindElementByText(elements, "Hire", false), nullptr);
  // The markup is stripped before the comparison, so a script searches for the text as the player
  // reads it.
  EXPECT_NE(FindElementByText(elements, "120 coins", false), nullptr);
  EXPECT_EQ(FindElementByText(elements, "Close", false), nullptr);  // in a hidden panel
  EXPECT_EQ(FindElementByPath(elements, "Canvas/Panel/Close"), nullptr);
  EXPECT_EQ(FindElementByPath(elements, "Canvas/Bottom Bar/Coins")->text, "120 coins");

  // A tap in the middle of the label reaches its button, unless something is drawn over it.
  EXPECT_EQ(TapHandler(host(), button->rect.center()), &work);
  EXPECT_EQ(button->handler, &work);
  // Covers pixels 0 to 200 by 0 to 80, and thus the button's centre at (100, 40). An image handles
  // no taps, but it still keeps them from the button below.
  CreateImage(root(), "Cover", "", Placement::At({0, 1}, {0, 0}, {100, 40}));
  Layout({800, 400});
  EXPECT_EQ(TapHandler(host(), button->rect.center()), nullptr);

  const nlohmann::json dump = nlohmann::json::parse(DumpUi(host()));
  // The dump is taken afresh, while `elements` is the list from before the cover was added.
  ASSERT_EQ(dump["elements"].size(), elements.size() + 1);  // and the cover
  const nlohmann::json& first = dump["elements"][0];
  EXPECT_EQ(first["path"], "Canvas/Bottom Bar/Work Button");
  EXPECT_EQ(first["text"], "Work");
  EXPECT_EQ(first["interactable"], true);
  EXPECT_EQ(first["rect"], (nlohmann::json{{"x", 20}, {"y", 20}, {"width", 160}, {"height", 40}}));
  // Index 3 is "Locked", in the same order as the paths above.
  EXPECT_EQ(dump["elements"][3]["interactable"], false);
}

TEST(RichText, ParsesBoldColoursAndDropsOtherTags) {
  // Captures the log from the start, because the number of warnings is checked at the end.
  engine::LogCapture log;
  const Color red{1, 0, 0, 1};
  const Color blue{0, 0, 1, 1};
  // The last two digits of #00FF0080 are the alpha, hexadecimal 80 = 128 out of 255.
  const Color half_green{0, 1, 0, 128 / 255.0f};
  struct Case {
    const char* input;
    std::vector<TextRun> expected;
  };
  // A run holds its text, boldness, colour and sprite name, and a new one starts only where the
  // look changes: the dropped size and italic tags leave "big it" in one piece. Closing a colour
  // returns to the one around it, so the second "r" is red again. A "<" that opens no tag stays as
  // text, stray closing tags vanish, and unclosed ones last to the end. A sprite is a run of its
  // own with empty text.
  const Case cases[] = {
      {"plain", {{"plain", false, {}, ""}}},
      {"", {}},
      {"a <b>bold</b> c", {{"a ", false, {}, ""}, {"bold", true, {}, ""}, {" c", false, {}, ""}}},
      {"<color=red>r<color=#0000FF>b</color>r</color>",
       {{"r", false, red, ""}, {"b", false, blue, ""}, {"r", false, red, ""}}},
      {"<COLOR=Blue><b>x</b></color>", {{"x", true, blue, ""}}},
      {"<color=#00FF0080>g", {{"g", false, half_green, ""}}},
      {"<size=20>big</size> <i>it</i>", {{"big it", false, {}, ""}}},
      {"1 < 2 <3 <> a<b", {{"1 < 2 <3 <> a<b", false, {}, ""}}},
      {"</b>x</color>y", {{"xy", false, {}, ""}}},
      {"<color=nope>k</color>", {{"k", false, {}, ""}}},
      {"<b>unclosed", {{"unclosed", true, {}, ""}}},
      {"Current <sprite name=\"icon_project\">: <b>P</b>",
       {{"Current ", false, {}, ""},
        {"", false, {}, "icon_project"},
        {": ", false, {}, ""},
        {"P", true, {}, ""}}},
  };
  for (const Case& c : cases) EXPECT_EQ(ParseRichText(c.input), c.expected) << c.input;

  EXPECT_EQ(StripRichText("<b>Animation</b>: <color=blue>+1.5</color> <i>!"), "Animation: +1.5 !");
  EXPECT_EQ(ParseColor("lightblue"), (Color{0xAD / 255.0f, 0xD8 / 255.0f, 0xE6 / 255.0f, 1}));
  // Five digits, and in the next line a letter beyond F: both give no colour and, by the count
  // below, no warning either.
  EXPECT_EQ(ParseColor("#12345"), std::nullopt);
  EXPECT_EQ(ParseColor("#GG0000"), std::nullopt);
  EXPECT_EQ(log.Warnings(), 1);  // the unknown colour name
  EXPECT_TRUE(log.Contains("\"nope\""));
}

}  // namespace
}  // namespace engine::ui
