/*
 * Paints the host's user interface into a Dear ImGui draw list, keeping nothing between calls.
 * DrawUi walks the collected draw items in order and hands each to the painter for its widget
 * kind, so later items cover earlier ones. Colours pass through ToImColor, which applies the
 * item's fade and, where asked, the dimming of unusable widgets. Widget text and input fields
 * share DrawRuns, which breaks and places lines with the same measure it advances by. Sprites
 * become an icon glyph, a small vector figure, a halo or a badge, tried in that order.
 */
#include "ui_renderer.hpp"

#include <algorithm>
#include <cmath>
#include <glm/gtc/constants.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "engine/ui.hpp"
#include "engine/ui_text.hpp"
#include "imgui_text_measure.hpp"

namespace studio {
namespace {

namespace ui = engine::ui;

constexpr float kDimmed = 0.55f;  // brightness of widgets that cannot be used

// Dimming scales red, green and blue but not alpha, so a disabled widget gets darker without
// becoming see-through. `interactable` defaults to true, so callers that leave it out are never
// dimmed.
ImU32 ToImColor(ui::Color color, float alpha, bool interactable = true) {
  const float dim = interactable ? 1.0f : kDimmed;
  return ImGui::ColorConvertFloat4ToU32(
      ImVec4(color.r * dim, color.g * dim, color.b * dim, std::clamp(color.a * alpha, 0.0f, 1.0f)));
}

// ImGui takes two opposite corners where ui::Rect holds a corner and a size. Y grows downwards, so
// this is the top left and Max the bottom right.
ImVec2 Min(const ui::Rect& r) {
  return {r.x, r.y};
}
ImVec2 Max(const ui::Rect& r) {
  return {r.x + r.width, r.y + r.height};
}

// The pictures the front end draws for sprites it knows: a figure in a colour, drawn inside the
// image's rectangle (the image's own colour tints it and its alpha fades it).
enum class Figure {
  kBubble,     // a speech bubble: a disc with a tail
  kFlame,      // on fire
  kSleep,      // slacking off: "Zz"
  kBattery,    // stamina low: an almost empty battery
  kThought,    // thinking: three dots
  kBulb,       // a bright idea
  kCheck,      // training complete
  kLaptop,     // working
  kForbidden,  // no contribution: a barred circle
  kPlay,       // animation
  kPage,       // story
  kStar,       // creativity
  kNote,       // sound
  kCross,      // a blocker (editing)
};

// `color` is multiplied by the image's own colour, so a white image shows it unchanged.
struct SpriteFigure {
  std::string_view sprite;
  Figure figure;
  ui::Color color;
};

// Names must match exactly. A sprite that also has an icon glyph still takes its colour from this
// table.
const SpriteFigure kSpriteFigures[] = {
    {"chat_bubble", Figure::kBubble, {1.0f, 1.0f, 1.0f, 1.0f}},
    {"icon_on_fire", Figure::kFlame, {1.0f, 0.45f, 0.1f, 1.0f}},
    {"icon_slacking_off", Figure::kSleep, {0.45f, 0.55f, 0.95f, 1.0f}},
    {"icon_stamina_low", Figure::kBattery, {0.9f, 0.2f, 0.2f, 1.0f}},
    {"icon_thinking", Figure::kThought, {0.35f, 0.4f, 0.5f, 1.0f}},
    {"icon_thinking_bonus", Figure::kBulb, {1.0f, 0.8f, 0.15f, 1.0f}},
    {"icon_training_complete", Figure::kCheck, {0.2f, 0.75f, 0.3f, 1.0f}},
    {"icon_working", Figure::kLaptop, {0.3f, 0.45f, 0.65f, 1.0f}},
    {"icon_no_contribution", Figure::kForbidden, {0.55f, 0.55f, 0.6f, 1.0f}},
    {"icon_animation", Figure::kPlay, {0.7f, 0.35f, 0.85f, 1.0f}},
    {"icon_story", Figure::kPage, {0.15f, 0.6f, 0.6f, 1.0f}},
    {"icon_creativity", Figure::kStar, {1.0f, 0.65f, 0.1f, 1.0f}},
    {"icon_sound", Figure::kNote, {0.9f, 0.35f, 0.55f, 1.0f}},
    {"icon_editing", Figure::kCross, {0.85f, 0.2f, 0.2f, 1.0f}},
};

// Returns null for an unknown sprite; otherwise the pointer is into the static table and stays
// valid.
const SpriteFigure* FigureOf(std::string_view sprite) {
  for (const SpriteFigure& known : kSpriteFigures)
    if (known.sprite == sprite) return &known;
  return nullptr;
}

void DrawStar(ImDrawList& list, ImVec2 c, float outer, float inner, ImU32 ink) {
  ImVec2 points[10];
  for (int i = 0; i < 10; ++i) {
    // Starts straight up and steps 36 degrees at a time, so even indices are the tips at `outer`
    // and odd ones the notches at `inner`.
    const float angle = -glm::half_pi<float>() + glm::pi<float>() * 0.2f * static_cast<float>(i);
    const float radius = i % 2 == 0 ? outer : inner;
    points[i] = {c.x + std::cos(angle) * radius, c.y + std::sin(angle) * radius};
  }
  // Each tip forms a triangle with the notches on both sides; for tip 0 the one before it wraps
  // round to index 9.
  for (int i = 0; i < 10; i += 2)  // the points, then the middle
    list.AddTriangleFilled(points[(i + 9) % 10], points[i], points[i + 1], ink);
  // The star as a whole is not convex and cannot be filled in one call, but the pentagon of its
  // five notches can.
  const ImVec2 middle[5] = {points[1], points[3], points[5], points[7], points[9]};
  list.AddConvexPolyFilled(middle, 5, ink);
}

// One figure in a square of half-size u around c.
void DrawFigure(ImDrawList& list, const ImFont& font, Figure figure, ImVec2 c, float u, ImU32 ink,
                ImU32 light) {
  // The stroke grows with the figure but never falls below one pixel, so small icons keep their
  // outlines.
  const float line = std::max(1.0f, u * 0.18f);
  // Figures are described in units of u from the centre, with y downwards: for c = (50, 50) and u
  // = 20, at(0.5, -0.5) is (60, 40).
  const auto at = [&](float x, float y) { return ImVec2{c.x + x * u, c.y + y * u}; };
  switch (figure) {
    case Figure::kBubble:
      list.AddCircleFilled(at(0, -0.08f), u * 0.9f, ink, 32);
      list.AddTriangleFilled(at(-0.35f, 0.6f), at(0.1f, 0.7f), at(-0.45f, 1.0f), ink);
      break;
    case Figure::kFlame:
      list.AddCircleFilled(at(0, 0.3f), u * 0.55f, ink, 24);
      list.AddTriangleFilled(at(-0.52f, 0.15f), at(0.52f, 0.15f), at(0.05f, -0.95f), ink);
      // The light core comes after the outer flame, since later shapes cover earlier ones.
      list.AddCircleFilled(at(0, 0.45f), u * 0.28f, light, 16);
      list.AddTriangleFilled(at(-0.26f, 0.38f), at(0.26f, 0.38f), at(0.02f, -0.2f), light);
      break;
    case Figure::kSleep: {
      auto* im_font = const_cast<ImFont*>(&font);
      list.AddText(im_font, u * 1.3f, at(-0.85f, -0.45f), ink, "Z");
      list.AddText(im_font, u * 0.9f, at(0.05f, -0.85f), ink, "z");
      list.AddText(im_font, u * 1.3f, at(-0.82f, -0.45f), ink, "Z");  // bold
      break;
    }
    case Figure::kBattery:
      list.AddRect(at(-0.8f, -0.4f), at(0.65f, 0.4f), ink, u * 0.1f, 0, line);
      list.AddRectFilled(at(0.65f, -0.18f), at(0.85f, 0.18f), ink);
      list.AddRectFilled(at(-0.62f, -0.22f), at(-0.35f, 0.22f), ink);
      break;
    case Figure::kThought:
      for (const float x : {-0.55f, 0.0f, 0.55f}) list.AddCircleFilled(at(x, 0), u * 0.2f, ink, 12);
      break;
    case Figure::kBulb:
      list.AddCircleFilled(at(0, -0.25f), u * 0.55f, ink, 24);
      list.AddRectFilled(at(-0.25f, 0.2f), at(0.25f, 0.55f), ink);
      list.AddRectFilled(at(-0.22f, 0.62f), at(0.22f, 0.8f), light);
      break;
    case Figure::kCheck: {
      const ImVec2 points[] = {at(-0.65f, 0.0f), at(-0.2f, 0.5f), at(0.7f, -0.55f)};
      list.AddPolyline(points, 3, ink, ImDrawFlags_None, line * 1.6f);
      break;
    }
    case Figure::kLaptop:
      list.AddRectFilled(at(-0.6f, -0.6f), at(0.6f, 0.25f), ink, u * 0.08f);
      // The screen is painted over the lid, leaving a rim of 0.13 u around it.
      list.AddRectFilled(at(-0.47f, -0.47f), at(0.47f, 0.12f), light);
      list.AddRectFilled(at(-0.85f, 0.35f), at(0.85f, 0.55f), ink, u * 0.08f);
      break;
    case Figure::kForbidden:
      list.AddCircle(c, u * 0.7f, ink, 24, line);
      list.AddLine(at(-0.5f, 0.5f), at(0.5f, -0.5f), ink, line);
      break;
    case Figure::kPlay:
      list.AddTriangleFilled(at(-0.45f, -0.65f), at(0.7f, 0.0f), at(-0.45f, 0.65f), ink);
      break;
    case Figure::kPage:
      list.AddRectFilled(at(-0.55f, -0.75f), at(0.55f, 0.75f), ink, u * 0.08f);
      for (const float y : {-0.4f, -0.05f, 0.3f})
        list.AddLine(at(-0.35f, y), at(0.35f, y), light, std::max(1.0f, line * 0.7f));
      break;
    case Figure::kStar:
      DrawStar(list, c, u * 0.85f, u * 0.36f, ink);
      break;
    case Figure::kNote:
      list.AddCircleFilled(at(-0.25f, 0.5f), u * 0.28f, ink, 16);
      list.AddLine(at(0.0f, 0.5f), at(0.0f, -0.7f), ink, line);
      list.AddTriangleFilled(at(0.0f, -0.7f), at(0.55f, -0.35f), at(0.0f, -0.3f), ink);
      break;
    case Figure::kCross:
      list.AddLine(at(-0.55f, -0.55f), at(0.55f, 0.55f), ink, line * 1.4f);
      list.AddLine(at(-0.55f, 0.55f), at(0.55f, -0.55f), ink, line * 1.4f);
      break;
  }
}

// One icon glyph `height` pixels tall, its drawn shape centred on c.
void DrawIcon(ImDrawList& list, const UiFonts& fonts, char32_t icon, ImVec2 c, float height,
              ImU32 ink) {
  // Picks a font for the height first, because the glyph's box and the scale below both depend on
  // that font's own size.
  const ImFont& font = fonts.Pick(height, false);
  const ImFontGlyph* glyph = font.FindGlyphNoFallback(static_cast<ImWchar>(icon));
  // The lookup has no fallback, so a glyph this font lacks draws nothing instead of a replacement
  // character.
  if (glyph == nullptr) return;
  const float scale = height / font.FontSize;
  // Centres the visible box of the glyph, not its advance width: with X0 = 2, X1 = 18 and a scale
  // of 2, the origin lies 20 pixels left of the centre.
  const ImVec2 at{c.x - (glyph->X0 + glyph->X1) * 0.5f * scale,
                  c.y - (glyph->Y0 + glyph->Y1) * 0.5f * scale};
  font.RenderChar(&list, height, at, ink, static_cast<ImWchar>(icon));
}

// The front end has no sprite pictures: a sprite that is an icon draws as its glyph (in its
// figure's colour when it has one), a sprite with a figure as that figure, the "glow" sprite as a
// soft halo, and any other as a badge in the image's colour (a disc when it is square, a rounded
// rectangle otherwise).
void DrawSprite(ImDrawList& list, const UiFonts& fonts, const ui::DrawItem& item,
                const ui::Image& image) {
  const ui::Rect& r = item.rect;
  const glm::vec2 c = r.center();
  // Half the shorter side, so round drawings fit inside a rectangle that is not square.
  const float radius = std::min(r.width, r.height) * 0.5f;
  const SpriteFigure* known = FigureOf(image.sprite);
  // Tried before the figure, so a sprite that has both draws its glyph and borrows only the
  // figure's colour.
  if (const auto icon = fonts.Icon(image.sprite)) {
    const ui::Color tint = known != nullptr ? known->color * image.color : image.color;
    DrawIcon(list, fonts, *icon, {c.x, c.y}, radius * 2.0f * fonts.icon_scale(),
             ToImColor(tint, item.alpha, item.interactable));
    return;
  }
  if (known != nullptr) {
    const ui::Color tint = known->color * image.color;
    // The second colour for inner details: the image's colour made slightly yellow, then moved a
    // quarter of the way to the figure's tint so that the two belong together.
    ui::Color light = image.color * glm::vec4(1.0f, 1.0f, 0.85f, 1.0f);
    light = glm::mix(light, tint, 0.25f);
    DrawFigure(list, fonts.regular(), known->figure, {c.x, c.y}, radius,
               ToImColor(tint, item.alpha, item.interactable),
               ToImColor(light, item.alpha, item.interactable));
    return;
  }
  if (image.sprite == "glow") {
    // Rings that follow the rectangle's shape, each a little smaller and so a little brighter
    // where they overlap: a disc for a square, a soft pill behind a wide button.
    for (int ring = 6; ring >= 1; --ring) {
      // Six layers of 12 percent add up towards the middle: where all overlap, an opaque image
      // covers 1 - 0.88^6, about 54 percent.
      ui::Color halo = image.color;
      halo.a *= 0.12f;
      // Ring 6 fills the whole rectangle and ring 1 is inset by 5/6 of the radius. Taking the
      // inset off the corner rounding too keeps the outlines parallel.
      const float inset = radius * (1.0f - static_cast<float>(ring) / 6.0f);
      const ImVec2 low{r.x + inset, r.y + inset};
      const ImVec2 high{r.x + r.width - inset, r.y + r.height - inset};
      list.AddRectFilled(low, high, ToImColor(halo, item.alpha, item.interactable), radius - inset);
    }
    return;
  }
  const ImU32 fill = ToImColor(image.color, item.alpha, item.interactable);
  // The rim is the fill at 60 percent brightness, with the same alpha.
  ui::Color edge = image.color * glm::vec4(0.6f, 0.6f, 0.6f, 1.0f);
  const ImU32 rim = ToImColor(edge, item.alpha, item.interactable);
  const float thickness = std::max(1.0f, radius * 0.12f);
  // Layout can leave fractions of a pixel, so sides that differ by less than one still count as
  // square.
  if (std::abs(r.width - r.height) < 1.0f) {
    list.AddCircleFilled({c.x, c.y}, radius, fill, 32);
    // A stroke is centred on its path, so the path is drawn in by half the thickness to keep the
    // rim inside the disc.
    list.AddCircle({c.x, c.y}, radius - thickness * 0.5f, rim, 32, thickness);
  } else {
    list.AddRectFilled(Min(r), Max(r), fill, radius * 0.5f);
    list.AddRect(Min(r), Max(r), rim, radius * 0.5f, 0, thickness);
  }
}

void DrawImage(ImDrawList& list, const UiFonts& fonts, const ui::DrawItem& item) {
  const auto& image = item.as<ui::Image>();
  const float fill = std::clamp(image.fill_amount, 0.0f, 1.0f);
  // An empty fill draws nothing at all, not even a background.
  if (fill <= 0.0f) return;
  // Sprites are drawn only whole. An image that is partly filled, or has no sprite name, becomes a
  // plain coloured area cut by its fill method.
  if (!image.sprite.empty() && fill >= 1.0f) {
    DrawSprite(list, fonts, item, image);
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
      // Fills from the bottom up, so the top edge moves down: a height of 100 at 0.25 starts 75
      // lower and is 25 tall.
      r.y += r.height * (1.0f - fill);
      r.height *= fill;
      list.AddRectFilled(Min(r), Max(r), color);
      break;
    case ui::FillMethod::kRadial: {
      // A pie clockwise from the top, cut to the rectangle.
      const glm::vec2 c = item.rect.center();
      // The longer side is more than the distance from the centre to a corner, so the pie covers
      // the corners and the clip gives it its rectangular edge.
      const float radius = std::max(r.width, r.height);
      const float start = -glm::half_pi<float>();
      list.PushClipRect(Min(r), Max(r), true);
      const int pieces = fill > 0.5f ? 2 : 1;  // each piece stays convex
      for (int piece = 0; piece < pieces; ++piece) {
        // The second piece begins half a turn on, where the first one ends. A fill of 0.75 gives
        // one piece from -90 to 90 degrees and another from 90 to 180.
        const float from = start + glm::pi<float>() * piece;
        const float to = start + glm::two_pi<float>() * std::min(fill, 0.5f * (piece + 1));
        // The centre comes first, then the arc. PathFillConvex closes the outline and empties the
        // path, so the next piece starts afresh.
        list.PathLineTo({c.x, c.y});
        list.PathArcTo({c.x, c.y}, radius, from, to, 32);
        list.PathFillConvex(color);
      }
      list.PopClipRect();
      break;
    }
  }
}

// `size` is in final pixels, so callers apply the item's scale beforehand. Without `wrap` the line
// breaker receives a width of 0 in place of the rectangle's.
void DrawRuns(ImDrawList& list, const UiFonts& fonts, float size, const std::string& text, bool rich,
              ui::TextAlign align, const ui::Rect& rect, ui::Color color, float alpha,
              bool interactable, bool wrap) {
  const ImGuiTextMeasure measure(fonts);
  const std::vector<ui::TextLine> lines =
      ui::BreakLines(text, rich, size, wrap ? rect.width : 0.0f, measure);
  const float line_height = measure.LineHeight(size);
  // Centres the block of lines vertically. Text taller than the rectangle spills out equally at
  // both ends: three lines of 20 in a height of 40 start 10 above it.
  float y = rect.y + (rect.height - line_height * float(lines.size())) * 0.5f;
  for (const ui::TextLine& line : lines) {
    // Alignment is worked out for each line from its own width, so the lines of a centred
    // paragraph start at different places.
    float x = rect.x;
    if (align == ui::TextAlign::kCenter) x += (rect.width - line.width) * 0.5f;
    if (align == ui::TextAlign::kRight) x += rect.width - line.width;
    for (const ui::TextRun& run : line.runs) {
      // A run's own colour replaces the widget's, alpha included, but the item's fade and dimming
      // still apply to it.
      const ImU32 ink = ToImColor(run.color.value_or(color), alpha, interactable);
      if (!run.sprite.empty()) {
        // An inline icon: its glyph in the text's colour, or a small badge when it has none.
        const float width = ui::InlineIconWidth(size);
        const ImVec2 middle{x + width * 0.5f, y + line_height * 0.5f};
        if (const auto icon = fonts.Icon(run.sprite)) {
          DrawIcon(list, fonts, *icon, middle, size * fonts.icon_scale(), ink);
        } else {
          list.AddCircleFilled(middle, width * 0.32f, ink, 16);
        }
        // The advance is the same for a glyph and a badge, so a missing icon does not shift the
        // text after it.
        x += width;
        continue;
      }
      const ImFont& font = fonts.Pick(size, run.bold);
      list.AddText(&font, size, {x, y}, ink, run.text.c_str());
      // Without a real bold font, a second copy one pixel to the right thickens the strokes. The
      // advance below does not count that extra pixel.
      if (run.bold && !fonts.real_bold()) list.AddText(&font, size, {x + 1, y}, ink, run.text.c_str());
      x += measure.Width(run.text, size, run.bold);
    }
    y += line_height;
  }
}

void DrawText(ImDrawList& list, const UiFonts& fonts, const ui::DrawItem& item) {
  const auto& text = item.as<ui::Text>();
  // The fitted size is still in unscaled units although the rectangle is in pixels, which is why
  // item.scale is passed in here and multiplied in again for drawing.
  const float size = ui::FittedFontSize(text, {item.rect.width, item.rect.height}, item.scale,
                                        ImGuiTextMeasure(fonts));
  DrawRuns(list, fonts, size * item.scale, text.text, text.rich_text, text.alignment, item.rect,
           text.color, item.alpha, item.interactable, /*wrap=*/true);
}

void DrawSlider(ImDrawList& list, const ui::DrawItem& item) {
  const auto& slider = item.as<ui::Slider>();
  const ui::Rect& r = item.rect;
  const float rounding = r.height * 0.5f;
  list.AddRectFilled(Min(r), Max(r),
                     ToImColor(slider.background_color, item.alpha, item.interactable), rounding);
  ui::Rect filled = r;
  // Clamped so that a value outside the slider's limits cannot push the fill or the knob off the
  // bar.
  filled.width *= std::clamp(slider.normalized_value(), 0.0f, 1.0f);
  list.AddRectFilled(Min(filled), Max(filled),
                     ToImColor(slider.fill_color, item.alpha, item.interactable), rounding);
  // The knob's centre follows the end of the fill. Its radius is 0.9 of the bar's height, so a bar
  // 10 high has a knob 18 across, which reaches past the bar's ends at 0 and 1.
  list.AddCircleFilled({filled.x + filled.width, r.y + r.height * 0.5f}, r.height * 0.9f,
                       ToImColor({1, 1, 1, 1}, item.alpha, item.interactable));
}

void DrawInputField(ImDrawList& list, const UiFonts& fonts, const ui::DrawItem& item) {
  const auto& field = item.as<ui::InputField>();
  const ui::Rect& r = item.rect;
  const float rounding = 4.0f * item.scale;
  // The backing is not dimmed for a disabled field; the frame and the text show that state.
  list.AddRectFilled(Min(r), Max(r), ToImColor({0, 0, 0, 0.3f}, item.alpha), rounding);
  const ui::Color frame =
      field.focused() ? ui::Color(1, 0.85f, 0.4f, 1) : ui::Color(1, 1, 1, 0.35f);
  list.AddRect(Min(r), Max(r), ToImColor(frame, item.alpha, item.interactable), rounding, 0,
               std::max(1.0f, item.scale));

  const float padding = field.padding * item.scale;
  // Padding applies to the sides only, since DrawRuns centres the line vertically. The lower limit
  // keeps a very narrow field from getting a negative width.
  const ui::Rect inner{r.x + padding, r.y, std::max(0.0f, r.width - 2 * padding), r.height};
  const float size = field.font_size * item.scale;
  const bool empty = field.text().empty();
  ui::Color color = field.text_color;
  // The placeholder takes the text's colour at half its alpha, which sets it apart from typed
  // text.
  if (empty) color.a *= 0.5f;
  // What the player types is shown as typed, never as markup, and kept inside the field.
  list.PushClipRect(Min(r), Max(r), true);
  DrawRuns(list, fonts, size, empty ? field.placeholder : field.text(), false, ui::TextAlign::kLeft,
           inner, color, item.alpha, item.interactable, /*wrap=*/false);
  if (field.focused()) {
    // The caret stands after the typed text, or at the start while the placeholder shows, because
    // the placeholder's width must not count. The width is measured as DrawRuns measures it, so
    // the two line up.
    const float x =
        inner.x + (empty ? 0 : ImGuiTextMeasure(fonts).Width(field.text(), size, false));
    const float half = size * 0.55f;
    const float middle = r.y + r.height * 0.5f;
    list.AddLine({x + 1, middle - half}, {x + 1, middle + half},
                 ToImColor(field.text_color, item.alpha), std::max(1.0f, item.scale));
  }
  // Comes after the caret so that it is clipped too, and balances the push above; an extra clip
  // rectangle would also cut the widgets that follow.
  list.PopClipRect();
}

// Axes on the plot's left and bottom edges, the labels beside them, then the line through the
// points (kept inside the plot) and a dot on each point.
void DrawLineGraph(ImDrawList& list, const UiFonts& fonts, const ui::DrawItem& item) {
  const auto& graph = item.as<ui::LineGraph>();
  // Axes, labels and points all use this inner area in pixels; ToPlot maps graph values into it.
  const ui::Rect plot = graph.PlotArea(item.rect, item.scale);
  const float thickness = std::max(1.0f, graph.line_width * item.scale);
  const ImU32 axis = ToImColor(graph.axis_color, item.alpha);
  // The bottom left corner, because y grows downwards.
  const ImVec2 origin{plot.x, plot.y + plot.height};
  list.AddLine({plot.x, plot.y}, origin, axis, std::max(1.0f, item.scale));
  list.AddLine(origin, {plot.x + plot.width, origin.y}, axis, std::max(1.0f, item.scale));

  const ImGuiTextMeasure measure(fonts);
  const float size = graph.font_size * item.scale;
  const float gap = 3.0f * item.scale;
  const ImFont* im_font = &fonts.Pick(size, false);
  const ImU32 ink = ToImColor(graph.label_color, item.alpha);
  for (const ui::LineGraph::Label& label : graph.x_labels) {
    // Only x matters here; the lower end of the y range merely completes the point. The y labels
    // below do the same with the x range.
    const glm::vec2 at = graph.ToPlot({label.value, graph.y_range.x}, plot);
    // Labels outside the range are dropped. Half a pixel of tolerance keeps the ones at the very
    // ends from being lost to rounding.
    if (at.x < plot.x - 0.5f || at.x > plot.x + plot.width + 0.5f) continue;
    const float width = measure.Width(label.text, size, false);
    list.AddLine({at.x, origin.y}, {at.x, origin.y + gap}, axis);
    list.AddText(im_font, size, {at.x - width * 0.5f, origin.y + gap}, ink, label.text.c_str());
  }
  for (const ui::LineGraph::Label& label : graph.y_labels) {
    const glm::vec2 at = graph.ToPlot({graph.x_range.x, label.value}, plot);
    if (at.y < plot.y - 0.5f || at.y > plot.y + plot.height + 0.5f) continue;
    const float width = measure.Width(label.text, size, false);
    list.AddLine({plot.x - gap, at.y}, {plot.x, at.y}, axis);
    // Right-aligned against the tick and centred on it vertically, so labels of different lengths
    // end at the same distance from the axis.
    list.AddText(im_font, size, {plot.x - gap - width, at.y - measure.LineHeight(size) * 0.5f},
                 ink, label.text.c_str());
  }

  // Axes and labels are already drawn, so a graph without data still shows its frame.
  if (graph.points.empty()) return;
  std::vector<ImVec2> path;
  path.reserve(graph.points.size());
  // Points are joined in the order given, without sorting by x.
  for (const glm::vec2& point : graph.points) {
    const glm::vec2 at = graph.ToPlot(point, plot);
    path.push_back({at.x, at.y});
  }
  list.PushClipRect(Min(plot), Max(plot), true);
  // One point makes no line and shows only as its dot.
  if (path.size() > 1)
    list.AddPolyline(path.data(), static_cast<int>(path.size()),
                     ToImColor(graph.line_color, item.alpha), ImDrawFlags_None, thickness);
  const float radius = std::max(1.0f, graph.point_radius * item.scale);
  // Dots follow the line so that they cover it. They are clipped as well, so one on the plot's
  // edge is cut in half.
  for (const ImVec2& at : path)
    list.AddCircleFilled(at, radius, ToImColor(graph.point_color, item.alpha), 16);
  list.PopClipRect();
}

}  // namespace

// Appends to `list` without clearing it, so the widgets land above anything already there. Fonts
// and list are only borrowed for the call. A new widget kind needs its own case here, since an
// unlisted one is passed over silently.
void DrawUi(engine::Host& host, ImDrawList& list, const UiFonts& fonts) {
  for (const ui::DrawItem& item : ui::CollectDrawList(host)) {
    switch (item.kind) {
      case ui::WidgetKind::kImage:
        DrawImage(list, fonts, item);
        break;
      case ui::WidgetKind::kText:
        DrawText(list, fonts, item);
        break;
      case ui::WidgetKind::kSlider:
        DrawSlider(list, item);
        break;
      case ui::WidgetKind::kInputField:
        DrawInputField(list, fonts, item);
        break;
      case ui::WidgetKind::kLineGraph:
        DrawLineGraph(list, fonts, item);
        break;
    }
  }
}

}  // namespace studio
