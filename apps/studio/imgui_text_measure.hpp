#pragma once

#include <imgui.h>

#include <string_view>

#include "engine/ui_text.hpp"

namespace studio {

// The size of the window's font atlas: the default font at twice its design size stays crisp.
inline constexpr float kFontPixels = 26.0f;

// Adds the window's user-interface font to an ImGui font atlas and returns it.
ImFont* AddUiFont(ImFontAtlas& atlas);

// Text widths from an ImGui font, the way the UI renderer draws them (bold is drawn twice, one
// pixel apart, so it is one pixel wider).
class ImGuiTextMeasure : public engine::ui::TextMeasure {
 public:
  explicit ImGuiTextMeasure(const ImFont& font) : font_(font) {}
  float Width(std::string_view text, float font_size, bool bold) const override;

 private:
  const ImFont& font_;
};

}  // namespace studio
