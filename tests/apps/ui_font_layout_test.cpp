// The office screen measured with the window's own font: at every UI scale and window size no two
// top-level widgets overlap, every text fits its rectangle and everything lies on screen.
#include <gtest/gtest.h>
#include <imgui.h>

#include "engine/ui_text.hpp"
#include "imgui_text_measure.hpp"
#include "support/office_layout.hpp"

namespace {

// The window's font atlas, built without a window or a GL context.
class WindowFont : public ::testing::Test {
 protected:
  WindowFont() : atlas_(), font_(studio::AddUiFont(atlas_)) { atlas_.Build(); }

  ImFontAtlas atlas_;
  ImFont* font_;
};

TEST_F(WindowFont, EveryScaleAndWindowLaysOutWithoutOverlapOrOverflow) {
  ASSERT_NE(font_, nullptr);
  const studio::ImGuiTextMeasure measure(*font_);
  // The check sees the font: a word is as wide as the window will draw it.
  EXPECT_GT(measure.Width("Marketing", 20, false), measure.Width("Work", 20, false));
  engine::ui::SetTextMeasure(&measure);  // what the renderer would shrink texts with
  for (const testing_support::ScreenCase& screen : testing_support::kScreenCases) {
    for (const std::string& problem : testing_support::OfficeLayoutProblems(screen, measure))
      ADD_FAILURE() << screen.name << ": " << problem;
  }
  engine::ui::SetTextMeasure(nullptr);
}

}  // namespace
