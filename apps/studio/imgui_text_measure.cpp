#include "imgui_text_measure.hpp"

#include <cfloat>

namespace studio {

ImFont* AddUiFont(ImFontAtlas& atlas) {
  ImFontConfig font;
  font.SizePixels = kFontPixels;
  return atlas.AddFontDefault(&font);
}

float ImGuiTextMeasure::Width(std::string_view text, float font_size, bool bold) const {
  if (text.empty()) return 0;
  const float width =
      font_.CalcTextSizeA(font_size, FLT_MAX, 0, text.data(), text.data() + text.size()).x;
  return width + (bold ? 1.0f : 0.0f);
}

}  // namespace studio
