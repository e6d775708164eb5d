/*
 * Drives the input manager through simulated frames and compares the ordered event log from
 * heard() with the expected list of presses, selections, taps, drags, zooms and blocked hits.
 * Tests feed pointer, button, touch, wheel or Escape state into frames, through Frame directly or
 * through Press, Hold and Release, then check the log, the manager's flags or the interface.
 * Because whole lists are compared, an extra, missing or reordered event fails too. Tests with two
 * phases clear the log in between, so the second list starts empty.
 */
#include <gtest/gtest.h>

#include "engine/ui.hpp"
#include "input/player_input_manager.hpp"
#include "input_fixtures.hpp"

namespace input_test {
namespace {

using Lines = std::vector<std::string>;
namespace ui = engine::ui;

// How the press ends: released after `held` seconds, having moved `moved` floor units to +x.
struct TapCase {
  const char* story;
  bool on_staff;
  double held;
  float moved;
  Lines heard;
};

// GoogleTest finds this by argument-dependent lookup, so a failing case is shown by its story
// instead of as raw bytes.
void PrintTo(const TapCase& c, std::ostream* out) { *out << c.story; }

class Taps : public InputTest, public ::testing::WithParamInterface<TapCase> {};

TEST_P(Taps, ThePressEndsAsItsCaseSays) {
  const TapCase& c = GetParam();
  const glm::vec2 start = c.on_staff ? StaffPoint() : FloorPointAt(5, 5);
  // The offset is added in the world before projecting to the screen, so moved counts floor units,
  // not pixels.
  const glm::vec2 end = c.on_staff ? ScreenOf(staff_->position() + glm::vec3(c.moved, 0, 0))
                                   : FloorPointAt(5 + c.moved, 5);
  Press(start);
  Hold(end, c.held);
  Release(end);
  Frame([&](engine::Input& in) { in.SetPointerPosition(end); });  // the frames after: nothing
  EXPECT_EQ(heard(), c.heard) << c.story;
  // Both flags must be clear even when the press ended itself before Release, as in the 1.5 second
  // case.
  EXPECT_FALSE(manager_->_is_down);
  EXPECT_FALSE(manager_->_is_dragging);
}

// The cases lie on both sides of two limits. A hold of 0.3 seconds gives a short tap, 1.0 and more
// a long one. A move of 0.1 floor units is still a tap, while 3.0 becomes a drag whose 2.0 seconds
// then give no long tap. On the floor a short tap adds no line of its own, but a long one reports
// "none" as its target.
INSTANTIATE_TEST_SUITE_P(
    PlayerInput, Taps,
    ::testing::Values(
        TapCase{"a quick tap on a staff member is a short tap", true, 0.3, 0,
                {"down", "selected Staff", "up", "short Staff", "collider short"}},
        TapCase{"held exactly the threshold it is a long tap on release", true, 1.0, 0,
                {"down", "selected Staff", "up", "long Staff", "collider long"}},
        TapCase{"held past the threshold it ends itself while the finger is down", true, 1.5, 0,
                {"down", "selected Staff", "up", "long Staff", "collider long"}},
        TapCase{"a short tap on the floor raises only the press and the release", false, 0.3, 0,
                {"down", "up"}},
        TapCase{"a long tap on the floor has no target and calls no collider", false, 1.2, 0,
                {"down", "up", "long none"}},
        TapCase{"moving a little is still a tap", true, 0.3, 0.1f,
                {"down", "selected Staff", "up", "short Staff", "collider short"}},
        TapCase{"a drag is never a tap, however long", true, 2.0, 3.0f,
                {"down", "selected Staff", "dragging", "drag", "up"}}));

TEST_F(InputTest, ALongPressReleasesItselfOnlyAfterTheThreshold) {
  Press(StaffPoint());
  Hold(StaffPoint(), 1.0);
  EXPECT_TRUE(manager_->_is_down);  // exactly the threshold: not yet
  // This brings the hold to 1.05 seconds. Release is not called here, so the "up" in the list
  // below comes from the manager ending the press itself.
  Hold(StaffPoint(), 0.05);
  EXPECT_FALSE(manager_->_is_down);
  EXPECT_EQ(heard(), (Lines{"down", "selected Staff", "up", "long Staff", "collider long"}));
}

TEST_F(InputTest, ADragReportsTheFloorMovedSinceThePress) {
  Press(FloorPointAt(0, 0));
  EXPECT_NEAR(down_position_.Value().x, 0.0f, 1e-3f);
  EXPECT_NEAR(down_position_.Value().y, 0.0f, 1e-3f);
  Hold(FloorPointAt(2, -1), 0.1);
  Hold(FloorPointAt(4, -2), 0.1);
  // Each Hold adds one entry to drags_, yet the log checked below lists "drag" once, so the number
  // of reports has to be read from drags_.
  ASSERT_EQ(drags_.size(), 2u);
  // The floor under the press minus the floor under the finger: the way the view must go.
  EXPECT_NEAR(drags_[1].x, -4.0f, 1e-3f);
  // Pressed at z 0 with the finger now at z -2, so 0 - (-2) = 2; likewise x gives 0 - 4 = -4. The
  // total is measured from the press, not from the previous frame.
  EXPECT_NEAR(drags_[1].z, 2.0f, 1e-3f);
  EXPECT_EQ(heard(), (Lines{"down", "selected Staff", "dragging", "drag"}));
}

TEST_F(InputTest, APressOverTheInterfaceNeverReachesTheWorld) {
  // A panel with a close button lies over the staff member; tapping the button closes the panel,
  // so the office is visible under the pointer by the time the frame runs.
  ui::Canvas& canvas = ui::CreateCanvas(host(), "Canvas", kScreen);
  ui::Image& panel = ui::CreateImage(canvas.object(), "Panel", "", ui::Placement::Stretch());
  auto& show_hide = panel.object().AddComponent<ui::ShowHide>();
  ui::Button& close = ui::CreateButton(panel.object(), "Close", "X", ui::Placement::Stretch());
  close.on_click.Add({nullptr, "close"}, [&] { show_hide.Hide(); });
  host().InvalidateUiLayout();
  host().SetUiLayout([&] { ui::LayoutAll(host(), kScreen); });

  const glm::vec2 at = StaffPoint();
  Frame([&](engine::Input& in) {
    in.SetPointerPosition(at);
    in.SetButton(0, true);
    // Tap runs the close handler, which hides the panel, but its result still says the interface
    // was hit. Asking again after the tap would give false, as the check below shows, and the
    // press would pass through to the staff member.
    in.SetPointerOverUi(ui::Tap(host(), at));  // judged where the press landed
  });
  EXPECT_FALSE(show_hide.shown());
  EXPECT_FALSE(ui::IsPointerOverUi(host(), at));
  // Long enough for a long tap in the world, so the lone "down" proves that the press stayed
  // ignored after the panel had gone.
  Hold(at, 1.5);
  Release(at);
  EXPECT_EQ(heard(), (Lines{"down"}));

  // A finger that begins on the interface counts as over it too.
  heard().clear();
  show_hide.Show();
  Frame([&](engine::Input& in) {
    in.UpdateTouch(3, at, engine::TouchPhase::kBegan);
    in.SetTouchOverUi(3, ui::IsPointerOverUi(host(), at));
    in.SetPointerOverUi(false);  // only the finger knows
    in.SetPointerPosition(at);
    in.SetButton(0, true);
  });
  Release(at);
  EXPECT_EQ(heard(), (Lines{"down"}));
  host().SetUiLayout(nullptr);
  host().Destroy(canvas.object());
}

TEST_F(InputTest, ABlockingLayerStopsThePressUnlessAPermissiveOneIsAlsoHit) {
  engine::SceneObject& wall = host().CreateObject("Glass");
  wall.set_layer(kWallLayer);
  wall.set_position({0, 5, 0});
  wall.AddComponent<engine::BoxCollider>().size = {4, 0.2f, 4};
  // The wall hangs above the staff member, in the way of the camera's ray. With this layer alone
  // the press logs "blocked" and selects nothing; once the staff layer is permissive as well, the
  // same press goes through despite the wall.
  manager_->_blocking_layers = {engine::LayerBit(kWallLayer)};
  StepFrames(1);

  Press(StaffPoint());
  Release(StaffPoint());
  EXPECT_EQ(heard(), (Lines{"down", "blocked", "up"}));
  EXPECT_TRUE(log().Contains("Main Camera Input hit a blocked layer"));

  heard().clear();
  manager_->_permissive_layers = {engine::LayerBit(kStaffLayer)};
  Press(StaffPoint());
  Release(StaffPoint());
  EXPECT_EQ(heard(), (Lines{"down", "selected Staff", "up", "short Staff", "collider short"}));
}

TEST_F(InputTest, TheWheelAndPinchesZoomAndHideAPressOfTheSameFrame) {
  Frame([&](engine::Input& in) {
    in.AddWheel(0.5f);
    in.SetPointerPosition(StaffPoint());
    in.SetButton(0, true);
  });
  // No "down" is logged although the button was pressed, because zooming takes the frame.
  EXPECT_EQ(heard(), (Lines{"zoom 0.500000"}));
  EXPECT_FALSE(manager_->_is_down);

  heard().clear();
  Frame([&](engine::Input& in) {
    in.SetButton(0, false);
    in.UpdateTouch(1, {80, 100}, engine::TouchPhase::kBegan);
    in.UpdateTouch(2, {120, 100}, engine::TouchPhase::kBegan);
  });
  Frame([&](engine::Input& in) {  // the fingers spread from 40 to 60 pixels apart
    in.UpdateTouch(1, {70, 100}, engine::TouchPhase::kMoved);
    in.UpdateTouch(2, {130, 100}, engine::TouchPhase::kMoved);
  });
  // The first frame with two fingers has no earlier distance to compare with, so it reports 0. The
  // next one reports 0.2 for the 20 pixels gained.
  EXPECT_EQ(heard(), (Lines{"zoom 0.000000", "zoom 0.200000"}));
}

TEST_F(InputTest, EscapeClosesTheTopPanelAndQuitsWhenNoneIsOpen) {
  // Two canvases: the one drawn later holds the top panel; a panel that cannot be closed and
  // one inside a hidden panel do not count.
  ui::Canvas& back = ui::CreateCanvas(host(), "Back", kScreen);
  ui::Canvas& front = ui::CreateCanvas(host(), "Front", kScreen);
  front.sort_order = 1;
  const auto panel = [](ui::Canvas& canvas, const char* name, bool closable) -> ui::ShowHide& {
    auto& show_hide = ui::CreateWidget(canvas.object(), name, ui::Placement::Stretch())
                          .object()
                          .AddComponent<ui::ShowHide>();
    show_hide.closable = closable;
    return show_hide;
  };
  ui::ShowHide& settings = panel(back, "Settings", true);
  ui::ShowHide& details = panel(front, "Details", true);
  ui::ShowHide& hud = panel(front, "Hud", false);
  ui::ShowHide& hidden = panel(front, "Hidden", true);
  auto& inner = ui::CreateWidget(hidden.object(), "Inner", ui::Placement::Stretch())
                    .object()
                    .AddComponent<ui::ShowHide>();
  inner.closable = true;
  hidden.Hide();

  // Each call is one frame with one Escape, which closes at most one panel: first Details on the
  // front canvas, then Settings behind it. The third finds only panels that do not count, so it
  // requests quitting.
  const auto escape = [&] { Frame([](engine::Input& in) { in.PressEscape(); }); };
  escape();
  EXPECT_FALSE(details.shown());
  EXPECT_TRUE(settings.shown());
  escape();
  EXPECT_FALSE(settings.shown());
  EXPECT_TRUE(hud.shown());
  EXPECT_FALSE(host().quit_requested());
  escape();
  EXPECT_TRUE(host().quit_requested());
  host().Destroy(back.object());
  host().Destroy(front.object());
}

TEST_F(InputTest, ATargetDestroyedDuringThePressIsNoLongerTapped) {
  const glm::vec2 at = StaffPoint();
  Press(at);
  host().Destroy(*staff_);
  Release(at);
  // The release is still reported, but neither a short tap nor a collider call follows for the
  // destroyed object.
  EXPECT_EQ(heard(), (Lines{"down", "selected Staff", "up"}));
}

TEST_F(InputTest, WithoutACameraPressesFindNothingAndWarnOnce) {
  manager_->_main_camera = nullptr;
  Press(StaffPoint());
  Release(StaffPoint());
  Press(StaffPoint());
  Release(StaffPoint());
  EXPECT_EQ(heard(), (Lines{"down", "up", "down", "up"}));
  EXPECT_EQ(log().Count("has no camera"), 1);
  // With no camera to cast from, the reported position is this fixed value, not a point on the
  // floor.
  EXPECT_EQ(down_position_.Value(), glm::vec3(0, 0, -1));
}

}  // namespace
}  // namespace input_test
