#pragma once

#include <imgui.h>

#include <optional>
#include <string_view>
#include <vector>

#include "engine/ui_look.hpp"
#include "engine/ui_text.hpp"

namespace studio {

// The size ImGui's built-in font is rasterised at when the content's font cannot be loaded: the
// default font at twice its design size.
inline constexpr float kFallbackFontPixels = 26.0f;

// The window's text font in an ImGui font atlas: the content's regular and bold faces at each of
// their sizes, each with the icon font merged in. A face whose file is missing or unreadable is
// logged and left out: without the regular face the atlas holds ImGui's built-in font, without
// the bold one bold is the regular face drawn twice, without the icon font icons draw as the
// renderer's figures and badges.
class UiFonts {
 public:
  // Adds the fonts to `atlas` (which must then be built before use, and outlive this).
  UiFonts(ImFontAtlas& atlas, const engine::ui::FontSet* fonts, const engine::ui::IconFont* icons);
  UiFonts(const UiFonts&) = delete;
  UiFonts& operator=(const UiFonts&) = delete;

  // The font text of `pixels` is drawn with: the smallest rasterised size at or above it (the
  // largest when none is), bold when asked and loaded.
  const ImFont& Pick(float pixels, bool bold) const;
  const ImFont& regular() const { return Pick(kFallbackFontPixels, false); }
  // Whether the content's faces were loaded (false: ImGui's built-in font stands in).
  bool loaded() const { return loaded_; }
  bool real_bold() const { return !bold_.empty(); }

  // The glyph a sprite draws as, when it is an icon and the icon font is loaded.
  std::optional<char32_t> Icon(std::string_view sprite) const;
  // The height of an icon drawn in an image, as a share of its shorter side.
  float icon_scale() const { return icons_ != nullptr ? icons_->scale : 1.0f; }

 private:
  struct Sized {
    float pixels;
    ImFont* font;
  };
  void AddFace(ImFontAtlas& atlas, const std::string& file, std::vector<Sized>& out);

  const engine::ui::FontSet* fonts_;
  const engine::ui::IconFont* icons_ = nullptr;  // null when its file could not be read
  std::vector<float> sizes_;
  std::vector<ImWchar> text_ranges_;  // kept until the atlas is built: ImGui reads them then
  std::vector<ImWchar> icon_ranges_;
  std::vector<Sized> regular_, bold_;
  bool loaded_ = false;
};

// Text widths from the window's fonts, the way the UI renderer draws them (a bold drawn twice,
// one pixel apart, is one pixel wider).
class ImGuiTextMeasure : public engine::ui::TextMeasure {
 public:
  explicit ImGuiTextMeasure(const UiFonts& fonts) : fonts_(fonts) {}
  float Width(std::string_view text, float font_size, bool bold) const override;

 private:
  const UiFonts& fonts_;
};

}  // namespace studio
