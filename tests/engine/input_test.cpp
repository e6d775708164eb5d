/*
 * Checks how input events turn into the state that a frame reads. Events are written first and can
 * be read at once; BeginFrame then moves on to the next frame. It drops press and release edges,
 * wheel movement, the escape press, touch movement and ended touches, while held buttons, the
 * pointer and running touches stay.
 */
#include "engine/input.hpp"

#include <gtest/gtest.h>

namespace {

using engine::Input;
using engine::TouchPhase;

TEST(Input, ButtonsReportPressAndReleaseForOneFrame) {
  Input input;
  input.SetButton(0, true);
  EXPECT_TRUE(input.GetButtonDown(0));
  EXPECT_TRUE(input.GetButton(0));
  input.SetButton(0, true);  // a repeated press is no new press
  input.BeginFrame();
  EXPECT_FALSE(input.GetButtonDown(0));
  EXPECT_TRUE(input.GetButton(0));
  // Release follows the same rule as press: the edge shows until the next BeginFrame, while the
  // held state is already false.
  input.SetButton(0, false);
  EXPECT_TRUE(input.GetButtonUp(0));
  EXPECT_FALSE(input.GetButton(0));
  input.BeginFrame();
  EXPECT_FALSE(input.GetButtonUp(0));
  // Buttons out of range are never down and are ignored when written.
  input.SetButton(7, true);
  EXPECT_FALSE(input.GetButton(7) || input.GetButton(-1));
}

TEST(Input, WheelAndEscapeLastOneFrameWhileThePointerStays) {
  Input input;
  input.SetPointerPosition({10, 20});
  input.AddWheel(1.5f);
  input.AddWheel(-0.5f);
  input.PressEscape();
  input.SetPointerOverUi(true);
  // Wheel steps within a frame add up: 1.5 - 0.5 = 1.
  EXPECT_FLOAT_EQ(input.wheel_delta(), 1.0f);
  EXPECT_TRUE(input.escape_pressed());
  input.BeginFrame();
  EXPECT_FLOAT_EQ(input.wheel_delta(), 0.0f);
  EXPECT_FALSE(input.escape_pressed());
  EXPECT_EQ(input.pointer_position(), glm::vec2(10, 20));
  EXPECT_TRUE(input.pointer_over_ui());
}

TEST(Input, TouchesMoveThroughTheirPhases) {
  Input input;
  input.UpdateTouch(4, {1, 1}, TouchPhase::kBegan);
  input.UpdateTouch(4, {2, 2}, TouchPhase::kMoved);  // moved in the frame it began: still began
  ASSERT_NE(input.FindTouch(4), nullptr);
  EXPECT_EQ(input.FindTouch(4)->phase, TouchPhase::kBegan);
  EXPECT_EQ(input.FindTouch(4)->position, glm::vec2(2, 2));

  input.BeginFrame();
  // A touch that gets no update in the new frame counts as resting, whatever its phase was before.
  EXPECT_EQ(input.FindTouch(4)->phase, TouchPhase::kStationary);
  input.UpdateTouch(4, {3, 3}, TouchPhase::kMoved);
  EXPECT_EQ(input.FindTouch(4)->phase, TouchPhase::kMoved);
  input.UpdateTouch(4, {3, 3}, TouchPhase::kEnded);
  EXPECT_EQ(input.touches().size(), 1u);  // an ended touch is seen for one frame
  input.BeginFrame();
  EXPECT_TRUE(input.touches().empty());
}

TEST(Input, TouchesAddUpTheirMovementAndKnowWhetherTheyAreOverTheInterface) {
  Input input;
  input.UpdateTouch(1, {10, 10}, TouchPhase::kBegan);
  input.SetTouchOverUi(1, true);
  EXPECT_EQ(input.FindTouch(1)->delta_position, glm::vec2(0, 0));
  EXPECT_TRUE(input.IsPointerOverUi(1));
  EXPECT_FALSE(input.IsPointerOverUi(2));  // no such finger
  input.BeginFrame();
  input.UpdateTouch(1, {13, 10}, TouchPhase::kMoved);
  input.UpdateTouch(1, {15, 6}, TouchPhase::kMoved);
  // Measured over the whole frame, not from the last update: (3, 0) plus (2, -4) gives (5, -4).
  EXPECT_EQ(input.FindTouch(1)->delta_position, glm::vec2(5, -4));
  input.BeginFrame();
  EXPECT_EQ(input.FindTouch(1)->delta_position, glm::vec2(0, 0));
  EXPECT_EQ(input.touch_count(), 1);
}

TEST(Input, TheScrollWheelIsTheMouseScrollWheelAxisAndTheScreenSurvivesAClear) {
  Input input;
  input.SetScreenSize({320, 480});
  input.AddWheel(-2);
  EXPECT_FLOAT_EQ(input.GetAxis("Mouse ScrollWheel"), -2.0f);
  // An axis other than the scroll wheel reads as zero here, even with wheel movement pending.
  EXPECT_FLOAT_EQ(input.GetAxis("Horizontal"), 0.0f);
  input.Clear();
  EXPECT_FLOAT_EQ(input.GetAxis(Input::kScrollWheelAxis), 0.0f);
  EXPECT_EQ(input.screen_size(), glm::vec2(320, 480));
}

}  // namespace
