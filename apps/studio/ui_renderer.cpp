#include "ui_renderer.hpp"

#include <algorithm>
#include <glm/gtc/constants.hpp>
#include <string>
#include <vector>

#include "engine/ui.hpp"
#include "engine/ui_text.hpp"
#include "imgui_text_measure.hpp"

namespace studio {
namespace {

namespace ui = engine::ui;

constexpr float kDimmed = 0.55f;  // brightness of widgets that cannot be used

ImU32 ToImColor(ui::Color color, float alpha, bool interactable = true) {
  const float dim = interactable ? 1.0f : kDimmed;
  return ImGui::ColorConvertFloat4ToU32(
      ImVec4(color.r * dim, color.g * dim, color.b * dim, std::clamp(color.a * alpha, 0.0f, 1.0f)));
}

ImVec2 Min(const ui::Rect& r) {
  return {r.x, r.y};
}
ImVec2 Max(const ui::Rect& r) {
  return {r.x + r.width, r.y + r.height};
}

// The front end has no sprite pictures: an image naming a sprite draws as a badge in its colour
// (a disc when it is square, a rounded rectangle otherwise), and the "glow" sprite as a soft halo.
void DrawSprite(ImDrawList& list, const ui::DrawItem& item, const ui::Image& image) {
  const ui::Rect& r = item.rect;
  const glm::vec2 c = r.center();
  const float radius = std::min(r.width, r.height) * 0.5f;
  if (image.sprite == "glow") {
    for (int ring = 6; ring >= 1; --ring) {
      ui::Color halo = image.color;
      halo.a *= 0.12f;
      list.AddCircleFilled({c.x, c.y}, radius * static_cast<float>(ring) / 6.0f,
                           ToImColor(halo, item.alpha, item.interactable), 32);
    }
    return;
  }
  const ImU32 fill = ToImColor(image.color, item.alpha, item.interactable);
  ui::Color edge = image.color * glm::vec4(0.6f, 0.6f, 0.6f, 1.0f);
  const ImU32 rim = ToImColor(edge, item.alpha, item.interactable);
  const float thickness = std::max(1.0f, radius * 0.12f);
  if (std::abs(r.width - r.height) < 1.0f) {
    list.AddCircleFilled({c.x, c.y}, radius, fill, 32);
    list.AddCircle({c.x, c.y}, radius - thickness * 0.5f, rim, 32, thickness);
  } else {
    list.AddRectFilled(Min(r), Max(r), fill, radius * 0.5f);
    list.AddRect(Min(r), Max(r), rim, radius * 0.5f, 0, thickness);
  }
}

void DrawImage(ImDrawList& list, const ui::DrawItem& item) {
  const auto& image = item.as<ui::Image>();
  const float fill = std::clamp(image.fill_amount, 0.0f, 1.0f);
  if (fill <= 0.0f) return;
  if (!image.sprite.empty() && fill >= 1.0f) {
    DrawSprite(list, item, image);
    return;
  }
  const ImU32 color = ToImColor(image.color, item.alpha, item.interactable);
  ui::Rect r = item.rect;
  switch (image.fill_method) {
    case ui::FillMethod::kHorizontal:
      r.width *= fill;
      list.AddRectFilled(Min(r), Max(r), color);
      break;
    case ui::FillMethod::kVertical:
      r.y += r.height * (1.0f - fill);
      r.height *= fill;
      list.AddRectFilled(Min(r), Max(r), color);
      break;
    case ui::FillMethod::kRadial: {
      // A pie clockwise from the top, cut to the rectangle.
      const glm::vec2 c = item.rect.center();
      const float radius = std::max(r.width, r.height);
      const float start = -glm::half_pi<float>();
      list.PushClipRect(Min(r), Max(r), true);
      const int pieces = fill > 0.5f ? 2 : 1;  // each piece stays convex
      for (int piece = 0; piece < pieces; ++piece) {
        const float from = start + glm::pi<float>() * piece;
        const float to = start + glm::two_pi<float>() * std::min(fill, 0.5f * (piece + 1));
        list.PathLineTo({c.x, c.y});
        list.PathArcTo({c.x, c.y}, radius, from, to, 32);
        list.PathFillConvex(color);
      }
      list.PopClipRect();
      break;
    }
  }
}

void DrawRuns(ImDrawList& list, const ImFont& font, float size, const std::string& text, bool rich,
              ui::TextAlign align, const ui::Rect& rect, ui::Color color, float alpha,
              bool interactable, bool wrap) {
  const ImGuiTextMeasure measure(font);
  const std::vector<ui::TextLine> lines =
      ui::BreakLines(text, rich, size, wrap ? rect.width : 0.0f, measure);
  const float line_height = measure.LineHeight(size);
  float y = rect.y + (rect.height - line_height * float(lines.size())) * 0.5f;
  for (const ui::TextLine& line : lines) {
    float x = rect.x;
    if (align == ui::TextAlign::kCenter) x += (rect.width - line.width) * 0.5f;
    if (align == ui::TextAlign::kRight) x += rect.width - line.width;
    for (const ui::TextRun& run : line.runs) {
      const ImU32 ink = ToImColor(run.color.value_or(color), alpha, interactable);
      auto* im_font = const_cast<ImFont*>(&font);
      list.AddText(im_font, size, {x, y}, ink, run.text.c_str());
      if (run.bold) list.AddText(im_font, size, {x + 1, y}, ink, run.text.c_str());
      x += measure.Width(run.text, size, run.bold);
    }
    y += line_height;
  }
}

void DrawText(ImDrawList& list, const ImFont& font, const ui::DrawItem& item) {
  const auto& text = item.as<ui::Text>();
  const float size = ui::FittedFontSize(text, {item.rect.width, item.rect.height}, item.scale,
                                        ImGuiTextMeasure(font));
  DrawRuns(list, font, size * item.scale, text.text, text.rich_text, text.alignment, item.rect,
           text.color, item.alpha, item.interactable, /*wrap=*/true);
}

void DrawSlider(ImDrawList& list, const ui::DrawItem& item) {
  const auto& slider = item.as<ui::Slider>();
  const ui::Rect& r = item.rect;
  const float rounding = r.height * 0.5f;
  list.AddRectFilled(Min(r), Max(r),
                     ToImColor(slider.background_color, item.alpha, item.interactable), rounding);
  ui::Rect filled = r;
  filled.width *= std::clamp(slider.normalized_value(), 0.0f, 1.0f);
  list.AddRectFilled(Min(filled), Max(filled),
                     ToImColor(slider.fill_color, item.alpha, item.interactable), rounding);
  list.AddCircleFilled({filled.x + filled.width, r.y + r.height * 0.5f}, r.height * 0.9f,
                       ToImColor({1, 1, 1, 1}, item.alpha, item.interactable));
}

void DrawInputField(ImDrawList& list, const ImFont& font, const ui::DrawItem& item) {
  const auto& field = item.as<ui::InputField>();
  const ui::Rect& r = item.rect;
  const float rounding = 4.0f * item.scale;
  list.AddRectFilled(Min(r), Max(r), ToImColor({0, 0, 0, 0.3f}, item.alpha), rounding);
  const ui::Color frame =
      field.focused() ? ui::Color(1, 0.85f, 0.4f, 1) : ui::Color(1, 1, 1, 0.35f);
  list.AddRect(Min(r), Max(r), ToImColor(frame, item.alpha, item.interactable), rounding, 0,
               std::max(1.0f, item.scale));

  const float padding = field.padding * item.scale;
  const ui::Rect inner{r.x + padding, r.y, std::max(0.0f, r.width - 2 * padding), r.height};
  const float size = field.font_size * item.scale;
  const bool empty = field.text().empty();
  ui::Color color = field.text_color;
  if (empty) color.a *= 0.5f;
  // What the player types is shown as typed, never as markup, and kept inside the field.
  list.PushClipRect(Min(r), Max(r), true);
  DrawRuns(list, font, size, empty ? field.placeholder : field.text(), false, ui::TextAlign::kLeft,
           inner, color, item.alpha, item.interactable, /*wrap=*/false);
  if (field.focused()) {
    const float x =
        inner.x + (empty ? 0 : font.CalcTextSizeA(size, FLT_MAX, 0, field.text().c_str()).x);
    const float half = size * 0.55f;
    const float middle = r.y + r.height * 0.5f;
    list.AddLine({x + 1, middle - half}, {x + 1, middle + half},
                 ToImColor(field.text_color, item.alpha), std::max(1.0f, item.scale));
  }
  list.PopClipRect();
}

}  // namespace

void DrawUi(engine::Host& host, ImDrawList& list, const ImFont& font) {
  for (const ui::DrawItem& item : ui::CollectDrawList(host)) {
    switch (item.kind) {
      case ui::WidgetKind::kImage:
        DrawImage(list, item);
        break;
      case ui::WidgetKind::kText:
        DrawText(list, font, item);
        break;
      case ui::WidgetKind::kSlider:
        DrawSlider(list, item);
        break;
      case ui::WidgetKind::kInputField:
        DrawInputField(list, font, item);
        break;
    }
  }
}

}  // namespace studio
