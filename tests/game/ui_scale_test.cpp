// The office screen lays out at every UI scale and window size without overlaps or overflowing
// texts, with the headless text measure (the window's own font is checked in tests/apps).
#include <gtest/gtest.h>

#include "engine/ui_text.hpp"
#include "support/office_layout.hpp"

namespace {

TEST(OfficeLayout, EveryScaleAndWindowLaysOutWithoutOverlapOrOverflow) {
  const engine::ui::FallbackTextMeasure measure;
  for (const testing_support::ScreenCase& screen : testing_support::kScreenCases) {
    for (const std::string& problem : testing_support::OfficeLayoutProblems(screen, measure))
      ADD_FAILURE() << screen.name << ": " << problem;
  }
}

}  // namespace
