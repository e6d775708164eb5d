/*
 * Checks how a JSON layout is applied to a tree of UI widgets. The test builds a small canvas by
 * hand, applies one layout whose keys are widget paths below that canvas, and reads the results
 * back from the components and the log. A second layout, with a value of the wrong type, must
 * throw instead of being logged.
 */
#include "game/ui_layout.hpp"

#include <gtest/gtest.h>

#include "engine/ui.hpp"
#include "support/fixtures.hpp"

namespace {

namespace ui = engine::ui;

class UiLayoutTest : public testing_support::HostTest {
 protected:
  // Stays empty, since the layouts here name no asset.
  engine::AssetRegistry assets;
};

TEST_F(UiLayoutTest, PathsWithWildcardsGiveEveryMatchingWidgetItsValues) {
  engine::SceneObject& canvas = ui::CreateCanvas(host(), "Canvas").object();
  engine::SceneObject& row = ui::CreateWidget(canvas, "Row", {}).object();
  ui::Text& first = ui::CreateText(ui::CreateWidget(row, "A", {}).object(), "Label", "a", {});
  ui::Text& second = ui::CreateText(ui::CreateWidget(row, "B", {}).object(), "Label", "b", {});
  const auto widgets = nlohmann::json::parse(R"({
    "": {"canvas": {"screen_match": "Expand"}},
    "Row": {"rect": {"anchor_min": [0, 1], "size_delta": [-16, 40]},
            "horizontal_layout": {"spacing": 4, "control_child_width": true}},
    "Row/*/Label": {"text": {"font_size": 18, "min_font_size": 9, "alignment": "Left"}},
    "Row/Missing": {"rect": {"size_delta": [1, 1]}},
    "Row/A": {"text": {"font_size": 3}}
  })");
  game::ApplyUiLayout(canvas, widgets, assets, "office_scene.json Canvas/Layout");

  EXPECT_EQ(canvas.GetComponent<ui::Canvas>()->screen_match, ui::ScreenMatch::kExpand);
  const auto& rect = *row.GetComponent<ui::RectTransform>();
  EXPECT_EQ(rect.anchor_min, glm::vec2(0, 1));
  EXPECT_EQ(rect.size_delta, glm::vec2(-16, 40));
  ASSERT_NE(row.GetComponent<ui::HorizontalLayoutGroup>(), nullptr);  // added from content
  EXPECT_FLOAT_EQ(row.GetComponent<ui::HorizontalLayoutGroup>()->spacing, 4);
  for (const ui::Text* label : {&first, &second}) {
    EXPECT_FLOAT_EQ(label->font_size, 18);
    EXPECT_FLOAT_EQ(label->min_font_size, 9);
    EXPECT_EQ(label->alignment, ui::TextAlign::kLeft);
  }
  // A path that finds nothing and a part the widget lacks are logged and skipped.
  EXPECT_TRUE(log().Contains("\"Row/Missing\": no such widget"));
  // Row/A is only the parent of a text, and no text is created for it, whereas the missing
  // horizontal_layout on Row was.
  EXPECT_TRUE(log().Contains("\"Row/A\" text: the object has no such part"));

  // A bad value names where it came from.
  EXPECT_THROW(
      game::ApplyUiLayout(canvas, nlohmann::json::parse(R"({"Row": {"rect": {"pivot": "up"}}})"),
                          assets, "office_scene.json Canvas/Layout"),
      engine::ContentError);
}

}  // namespace
