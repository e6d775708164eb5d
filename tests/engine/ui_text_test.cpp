/*
 * Checks how UI text is measured, wrapped and shrunk, and how a laid-out canvas is searched for
 * widgets that collide or do not fit. A made-up font with simple arithmetic stands in for real
 * glyph widths, so the expected numbers can be worked out by hand. The text tests pass it straight
 * to the functions. The layout tests build widgets under one canvas, lay them out, then compare
 * the reported problems or the resulting scale.
 */
#include "engine/ui_text.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "support/fixtures.hpp"

namespace engine::ui {
namespace {

using ::testing::HasSubstr;
using ::testing::IsEmpty;

// Every character is 10 pixels wide at font size 20 (half the size), lines are 20 high.
class HalfSize : public TextMeasure {
 public:
  // Bold is ignored, so tagged and plain text of the same length wrap alike.
  float Width(std::string_view text, float font_size, bool) const override {
    return static_cast<float>(text.size()) * font_size * 0.5f;
  }
};

// Joins the runs of each line, which drops styling. An icon's run adds no letters, so its tag
// would show up here if it leaked into the text.
std::vector<std::string> Texts(const std::vector<TextLine>& lines) {
  std::vector<std::string> texts;
  for (const TextLine& line : lines) {
    std::string text;
    for (const TextRun& run : line.runs) text += run.text;
    texts.push_back(text);
  }
  return texts;
}

TEST(TextMetrics, LinesBreakAtSpacesAndNewLinesWithinTheWidth) {
  const HalfSize measure;
  struct Case {
    const char* text;
    float width;
    std::vector<std::string> lines;
  };
  // Width 0 means no wrapping. At 100, "tap work" takes 80, and adding " to" would make 110, so
  // the line breaks there.
  const Case cases[] = {
      {"tap work to earn", 0, {"tap work to earn"}},
      {"tap work to earn", 100, {"tap work", "to earn"}},
      {"tap <b>work</b> to earn", 100, {"tap work", "to earn"}},
      {"unbreakable", 50, {"unbreakable"}},  // a word wider than the line stays whole
      {"one\ntwo", 0, {"one", "two"}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Texts(BreakLines(c.text, true, 20, c.width, measure)), c.lines) << c.text;
  // The widest line gives 80, and two lines of 20 give 40.
  EXPECT_EQ(MeasureText("tap work to earn", true, 20, 100, measure), glm::vec2(80, 40));
}

TEST(TextMetrics, AnInlineIconTakesASquareOfTheFontSizeAndNeverShowsItsTag) {
  const HalfSize measure;
  // Four runs: "Now ", the icon, ": " and the bold "P".
  const auto lines = BreakLines("Now <sprite name=\"icon_project\">: <b>P</b>", true, 20, 0, measure);
  ASSERT_EQ(lines.size(), 1u);
  ASSERT_EQ(lines[0].runs.size(), 4u);
  EXPECT_EQ(lines[0].runs[1].sprite, "icon_project");
  EXPECT_EQ(Texts(lines), std::vector<std::string>{"Now : P"});
  EXPECT_FLOAT_EQ(lines[0].width, 4 * 10 + InlineIconWidth(20) + 2 * 10 + 10);
  // It wraps like a word.
  EXPECT_EQ(BreakLines("abcd <sprite name=\"x\">", true, 20, 60, measure).size(), 2u);
}

TEST(TextMetrics, ATextShrinksToItsMinimumSizeToFit) {
  const HalfSize measure;
  Text text;
  text.text = "12,500";  // 6 characters: 3 × the font size wide
  text.font_size = 30;
  EXPECT_FLOAT_EQ(FittedFontSize(text, {60, 40}, 1, measure), 30);  // no minimum: as authored
  text.min_font_size = 12;
  EXPECT_FLOAT_EQ(FittedFontSize(text, {100, 40}, 1, measure), 30);
  // 60 / 3 = 20, and one line of 20 fits the height of 40.
  EXPECT_FLOAT_EQ(FittedFontSize(text, {60, 40}, 1, measure), 20);
  // The third argument multiplies the text's size: 60 / (3 × 2) = 10 is below the minimum of 12.
  EXPECT_FLOAT_EQ(FittedFontSize(text, {60, 40}, 2, measure), 12);  // the minimum when none fits
  EXPECT_FLOAT_EQ(FittedFontSize(text, {90, 60}, 2, measure), 15);
}

TEST(TextMetrics, TheFallbackIsUsedUntilAMeasureIsSet) {
  const HalfSize measure;
  EXPECT_FLOAT_EQ(CurrentTextMeasure().Width("abcd", 10, false), 4 * 10 * 0.56f);
  SetTextMeasure(&measure);
  EXPECT_FLOAT_EQ(CurrentTextMeasure().Width("abcd", 10, false), 20);
  // Null brings the fallback back. This has to happen before the test ends, because the measure
  // set above is a local.
  SetTextMeasure(nullptr);
  EXPECT_FLOAT_EQ(CurrentTextMeasure().Width("abcd", 10, true), 4 * 10 * 0.56f + 1);
}

class LayoutCheckTest : public testing_support::HostTest {
 protected:
  LayoutCheckTest() : canvas_(CreateCanvas(host(), "Canvas", {0, 0})) {}
  // Lays out again on each call, so a widget just added or hidden counts in the result.
  std::vector<std::string> Problems() {
    LayoutAll(host(), {400, 200});
    return FindLayoutProblems(canvas_.object(), measure_);
  }
  SceneObject& root() { return canvas_.object(); }

  Canvas& canvas_;
  HalfSize measure_;
};

TEST_F(LayoutCheckTest, FindsOverlapsOverflowsAndWidgetsOffScreen) {
  // Left covers x 0 to 200 and Right 200 to 400: touching edges are not an overlap.
  Image& left = CreateImage(root(), "Left", "", Placement::At({0, 1}, {0, 0}, {200, 100}));
  CreateText(left.object(), "Title", "Studio", Placement::Stretch(10), 20);
  CreateImage(root(), "Right", "", Placement::At({1, 1}, {0, 0}, {200, 100}));
  EXPECT_THAT(Problems(), IsEmpty());

  struct Case {
    const char* what;
    std::function<SceneObject&()> add;
    const char* problem;
  };
  const Case cases[] = {
      {"an overlap",
       [&]() -> SceneObject& {
         return CreateImage(root(), "Coins", "", Placement::At({1, 1}, {0, 0}, {150, 50})).object();
       },
       "Right at 200,0 200x100 overlaps Coins at 250,0 150x50"},
      {"a text too wide",
       [&]() -> SceneObject& {
         // 20 characters at 11 each need 220, while the stretched text has its parent's 200.
         return CreateText(left.object(), "Long", "Supercalifragilistic", Placement::Stretch(), 22)
             .object();
       },
       "Left/Long: the text \"Supercalifragilistic\" needs 220x22 but has 0,0 200x100"},
      {"a child out of its panel",
       [&]() -> SceneObject& {
         // The right edge lands at 200 + 20 = 220, 20 past the panel.
         return CreateWidget(left.object(), "Out", Placement::At({1, 1}, {20, 0}, {40, 40}))
             .object();
       },
       "Left/Out at 180,0 40x40 runs out of Left"},
      {"off screen",
       [&]() -> SceneObject& {
         // The offset's y points up, so -20 puts the bottom edge at 220 on a screen 200 high.
         return CreateImage(root(), "Low", "", Placement::At({0, 0}, {0, -20}, {40, 40})).object();
       },
       "Low at 0,180 40x40 lies off the screen"},
      {"a placeholder too wide",
       [&]() -> SceneObject& {
         return CreateInputField(left.object(), "Name", "Studio name here",
                                 Placement::At({0, 0}, {0, 0}, {100, 30}), 20)
             .object();
       },
       "Left/Name: the placeholder \"Studio name here\" needs 160 but has 80"},
  };
  for (const Case& c : cases) {
    // Widgets are created inside the loop, so each one first exists in its own case. Hiding it
    // afterwards lets the next case expect exactly one problem.
    SceneObject& added = c.add();
    const std::vector<std::string> problems = Problems();
    ASSERT_EQ(problems.size(), 1u) << c.what << ": " << ::testing::PrintToString(problems);
    EXPECT_THAT(problems[0], HasSubstr(c.problem)) << c.what;
    // Hidden widgets are not looked at: the check is about what the player sees.
    added.SetActive(false);
    EXPECT_THAT(Problems(), IsEmpty()) << c.what;
  }
}

TEST_F(LayoutCheckTest, AnExpandingCanvasIsNeverSmallerThanItsReference) {
  canvas_.reference_size = {540, 960};
  canvas_.screen_match = ScreenMatch::kExpand;
  struct Case {
    glm::vec2 screen;
    float scale;
  };
  // The smaller of the two ratios wins: 1000x900 gives min(1.85, 0.9375), so the canvas is about
  // 1067x960.
  for (const Case& c : {Case{{540, 960}, 1}, Case{{1080, 960}, 1}, Case{{1000, 900}, 0.9375f},
                        Case{{270, 960}, 0.5f}}) {
    LayoutCanvas(root(), c.screen);
    EXPECT_FLOAT_EQ(canvas_.scale_factor, c.scale) << c.screen.x << "x" << c.screen.y;
    EXPECT_GE(canvas_.size.x, 540 - 1e-3f);
    EXPECT_GE(canvas_.size.y, 960 - 1e-3f);
  }
}

}  // namespace
}  // namespace engine::ui
