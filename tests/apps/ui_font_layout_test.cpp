// The window's fonts: the faces and icons the content names, loaded into an ImGui atlas without a
// window or a GL context; what happens when a file is missing; and the office screen measured
// with them: at every UI scale and window size no two top-level widgets overlap, every text fits
// its rectangle and everything lies on screen.
#include <gtest/gtest.h>
#include <imgui.h>

#include <filesystem>
#include <fstream>
#include <memory>

#include "engine/asset.hpp"
#include "engine/log.hpp"
#include "engine/ui_look.hpp"
#include "engine/ui_text.hpp"
#include "imgui_text_measure.hpp"
#include "support/fixtures.hpp"
#include "support/office_layout.hpp"

namespace {

namespace ui = engine::ui;

// The content's look: its font set and its icon font.
class ContentLook {
 public:
  ContentLook() {
    ui::RegisterLookAssets(registry_);
    registry_.LoadFile(engine::DefaultContentDir() / "ui" / "fonts.json");
    registry_.LoadFile(engine::DefaultContentDir() / "ui" / "icons.json");
    registry_.Finish();
  }
  ui::FontSet& fonts() const { return *registry_.All<ui::FontSet>().front(); }
  ui::IconFont& icons() const { return *registry_.All<ui::IconFont>().front(); }

 private:
  engine::AssetRegistry registry_;
};

// An atlas with the window's fonts, built.
struct WindowFonts {
  WindowFonts(const ui::FontSet* set, const ui::IconFont* icons)
      : fonts(std::make_unique<studio::UiFonts>(atlas, set, icons)) {
    atlas.Build();
  }
  ImFontAtlas atlas;
  std::unique_ptr<studio::UiFonts> fonts;
};

TEST(WindowFonts, TheContentsFacesAndIconsLoad) {
  const ContentLook look;
  const WindowFonts window(&look.fonts(), &look.icons());
  const studio::UiFonts& fonts = *window.fonts;
  EXPECT_TRUE(fonts.loaded());
  EXPECT_TRUE(fonts.real_bold());
  EXPECT_NE(&fonts.Pick(16, true), &fonts.Pick(16, false));

  // Every icon the content names is a glyph in every size of the atlas.
  for (const auto& [name, hex] : look.icons().icons) {
    const std::optional<char32_t> icon = fonts.Icon(name);
    ASSERT_TRUE(icon.has_value()) << name;
    for (const float size : look.fonts().sizes)
      EXPECT_NE(fonts.Pick(size, false).FindGlyphNoFallback(ImWchar(*icon)), nullptr)
          << name << " " << hex << " at " << size;
  }
  EXPECT_EQ(fonts.Icon("coin"), char32_t(0xF155));
  EXPECT_EQ(fonts.Icon("portrait_1"), char32_t(0xF007));  // portraits are person icons

  // Text between two rasterised sizes measures between their widths: one scale for every size.
  const studio::ImGuiTextMeasure measure(fonts);
  const float small = measure.Width("Marketing", 16, false);
  const float middle = measure.Width("Marketing", 18, false);
  const float large = measure.Width("Marketing", 21, false);
  EXPECT_LT(small, middle);
  EXPECT_LT(middle, large);
  EXPECT_NEAR(middle / small, 18.0f / 16.0f, 0.05f);
  EXPECT_GT(measure.Width("Marketing", 16, true), small);  // the bold face is wider
}

TEST(WindowFonts, AMissingOrUnreadableFileFallsBackAndSaysSo) {
  const ContentLook look;
  testing_support::TempDir folder;
  const std::filesystem::path not_a_font = folder.path() / "notes.ttf";
  std::ofstream(not_a_font) << "not a font";
  struct Case {
    const char* name;
    std::string regular, bold, icons;
    bool loaded, real_bold, has_icons;
    const char* logged;
  };
  const ui::FontSet& content = look.fonts();
  const Case cases[] = {
      {"no regular face", "/nonexistent/Regular.otf", content.bold, look.icons().file, false,
       false, false, "The regular font /nonexistent/Regular.otf is missing"},
      {"an unreadable regular face", not_a_font.string(), content.bold, look.icons().file, false,
       false, false, "cannot be read as a font"},
      {"no bold face", content.regular, "/nonexistent/Bold.otf", look.icons().file, true, false,
       true, "The bold font /nonexistent/Bold.otf is missing"},
      {"no icon font", content.regular, content.bold, "/nonexistent/icons.ttf", true, true, false,
       "The icon font /nonexistent/icons.ttf is missing"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ui::FontSet set = content;
    set.regular = c.regular;
    set.bold = c.bold;
    ui::IconFont icons = look.icons();
    icons.file = c.icons;
    engine::LogCapture log;
    const WindowFonts window(&set, &icons);
    EXPECT_EQ(window.fonts->loaded(), c.loaded);
    EXPECT_EQ(window.fonts->real_bold(), c.real_bold);
    EXPECT_EQ(window.fonts->Icon("coin").has_value(), c.has_icons);
    EXPECT_TRUE(log.Contains(c.logged));
    // Whatever is missing, text still measures.
    EXPECT_GT(studio::ImGuiTextMeasure(*window.fonts).Width("Work", 20, true), 0.0f);
  }
}

TEST(WindowFonts, EveryScaleAndWindowLaysOutWithoutOverlapOrOverflow) {
  const ContentLook look;
  const WindowFonts window(&look.fonts(), &look.icons());
  const studio::ImGuiTextMeasure measure(*window.fonts);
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
