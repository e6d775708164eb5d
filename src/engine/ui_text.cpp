/*
 * Lays text out into lines and reports what does not fit on a canvas. BreakLines turns text into
 * styled runs and feeds them to AppendWrapped, which fills the last line and opens new ones;
 * MeasureText reduces those lines to a size, and FittedFontSize repeats that measurement at
 * shrinking sizes. FindLayoutProblems drives a Checker, which compares top-level widgets with each
 * other and then walks the tree, using the same measuring functions on each text. Rectangles are
 * scaled from canvas units to pixels before being compared. The only shared state is the pointer
 * to the current measure.
 */
#include "engine/ui_text.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "engine/object.hpp"

namespace engine::ui {
namespace {

const FallbackTextMeasure kFallback;
// Not owned; null selects kFallback, so CurrentTextMeasure can return a reference in either case.
const TextMeasure* current_measure = nullptr;

constexpr float kTolerance = 0.5f;  // pixels a rectangle may be off by rounding

// Counts UTF-8 code points by skipping continuation bytes, whose top two bits are 10. A two-byte
// letter such as "é" therefore counts once.
std::size_t CodePoints(std::string_view text) {
  return static_cast<std::size_t>(std::count_if(text.begin(), text.end(), [](char c) {
    return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  }));
}

// Appends `text` in the style of `run` to the last line, starting new lines at spaces wherever
// the line would grow wider than `max_width` (0: never).
void AppendWrapped(std::vector<TextLine>& lines, const TextRun& run, std::string_view text,
                   float size, float max_width, const TextMeasure& measure) {
  std::size_t begin = 0;
  while (begin < text.size()) {
    // One word with the spaces before it.
    std::size_t end = text.find_first_not_of(' ', begin);
    // Here end is the first character of the word, or npos when only spaces remain; those trailing
    // spaces then form a last piece of their own.
    end = end == std::string_view::npos ? text.size() : text.find(' ', end);
    if (end == std::string_view::npos) end = text.size();
    std::string word(text.substr(begin, end - begin));
    float width = measure.Width(word, size, run.bold);
    TextLine* line = &lines.back();
    // A line of zero width takes any word, however wide, which keeps an oversized word from
    // producing an empty line before it.
    if (max_width > 0 && line->width > 0 && line->width + width > max_width) {
      lines.emplace_back();
      line = &lines.back();
      // The spaces before a wrapped word are dropped so that the new line starts flush. If the
      // piece is only spaces, find_first_not_of gives npos and erase empties it, which is why
      // emptiness is tested below.
      word.erase(0, word.find_first_not_of(' '));
      width = measure.Width(word, size, run.bold);
    }
    if (!word.empty()) {
      // Icon runs are never extended: the sprite test makes text after an icon start a new run.
      if (!line->runs.empty() && line->runs.back().sprite.empty() &&
          line->runs.back().bold == run.bold && line->runs.back().color == run.color) {
        // One run draws as one piece: its width is measured whole again.
        TextRun& last = line->runs.back();
        // Widths do not simply add up. With the fallback at size 10 in bold, "ab" is 12.2 and "
        // cd" is 17.8, 30.0 together, while "ab cd" measured whole is 29.0. The old width is taken
        // off before the text changes, then the new one is added.
        line->width -= measure.Width(last.text, size, last.bold);
        last.text += word;
        line->width += measure.Width(last.text, size, last.bold);
      } else {
        TextRun piece = run;
        piece.text = std::move(word);
        line->runs.push_back(std::move(piece));
        line->width += width;
      }
    }
    begin = end;
  }
}

bool Visible(const SceneObject& object) {
  return object.active_in_hierarchy() && EffectiveAlpha(object) > 0;
}

// A rectangle no thicker than the tolerance in either direction counts as empty and is left out of
// the checks on itself.
bool Empty(const Rect& r) {
  return r.width <= kTolerance || r.height <= kTolerance;
}

// Each edge may stick out by up to half a pixel, so a child ending at 100.4 in a parent ending at
// 100 still passes.
bool Inside(const Rect& inner, const Rect& outer) {
  return inner.x >= outer.x - kTolerance && inner.y >= outer.y - kTolerance &&
         inner.x + inner.width <= outer.x + outer.width + kTolerance &&
         inner.y + inner.height <= outer.y + outer.height + kTolerance;
}

// The shared area must exceed the tolerance on both axes. Widgets spanning 0 to 100 and 100 to 200
// share a width of 0 and merely touch; a negative value is the gap between them.
bool Overlap(const Rect& a, const Rect& b) {
  const float w = std::min(a.x + a.width, b.x + b.width) - std::max(a.x, b.x);
  const float h = std::min(a.y + a.height, b.y + b.height) - std::max(a.y, b.y);
  return w > kTolerance && h > kTolerance;
}

std::string Shown(const Rect& r) {
  return fmt::format("{:.0f},{:.0f} {:.0f}x{:.0f}", r.x, r.y, r.width, r.height);
}

// Builds the path from the object upwards, putting each ancestor in front and stopping before the
// canvas, as in "Menu/Row/Label".
std::string PathOf(const SceneObject& object, const SceneObject& canvas) {
  std::string path = object.name();
  for (const SceneObject* o = object.parent(); o != nullptr && o != &canvas; o = o->parent())
    path = o->name() + "/" + path;
  return path;
}

// Holds references to the canvas and the measure, so it must not outlive the call that supplies
// them. The methods append to problems in the order they find them.
struct Checker {
  SceneObject& canvas;
  float scale;
  const TextMeasure& measure;
  std::vector<std::string> problems;

  void CheckText(const SceneObject& object, const Rect& rect) {
    for (const Text* text : object.GetComponents<Text>()) {
      if (!text->is_active_and_enabled() || text->text.empty()) continue;
      // The fitted size is in canvas units and is multiplied by scale again for MeasureText, which
      // works in pixels.
      const float size = FittedFontSize(*text, {rect.width, rect.height}, scale, measure);
      const glm::vec2 needs =
          MeasureText(text->text, text->rich_text, size * scale, rect.width, measure);
      // Since the text is already wrapped to the rectangle, excess width comes from a piece that
      // cannot be broken further, while too many lines show up as excess height.
      if (needs.x > rect.width + kTolerance || needs.y > rect.height + kTolerance)
        problems.push_back(fmt::format("{}: the text \"{}\" needs {:.0f}x{:.0f} but has {}",
                                       PathOf(object, canvas), text->text, needs.x, needs.y,
                                       Shown(rect)));
    }
    for (const InputField* field : object.GetComponents<InputField>()) {
      // The placeholder matters only while the field has no text of its own.
      if (!field->is_active_and_enabled() || !field->text().empty()) continue;
      // Padding is taken from both sides: a 200 pixel field with padding 8 at scale 2 leaves 168.
      // The placeholder is measured as one unwrapped line.
      const float inner = rect.width - 2 * field->padding * scale;
      const float size = field->font_size * scale;
      const float width = measure.Width(field->placeholder, size, false);
      if (width > inner + kTolerance || measure.LineHeight(size) > rect.height + kTolerance)
        problems.push_back(fmt::format("{}: the placeholder \"{}\" needs {:.0f} but has {:.0f}",
                                       PathOf(object, canvas), field->placeholder, width, inner));
    }
  }

  // Checks one object, then its children against its rectangle. An invisible object ends the walk
  // for its whole subtree. An object without a RectTransform passes on the rectangle it was given,
  // so its children are compared with the nearest one above.
  void Walk(const SceneObject& object, const Rect& parent_rect, const SceneObject* parent) {
    if (!Visible(object)) return;
    Rect rect = parent_rect;
    if (const auto* rt = object.GetComponent<RectTransform>()) {
      rect = rt->rect.Scaled(scale);
      if (!Empty(rect)) {
        if (!Inside(rect, parent_rect)) {
          problems.push_back(
              parent == &canvas
                  ? fmt::format("{} at {} lies off the screen {}", PathOf(object, canvas),
                                Shown(rect), Shown(parent_rect))
                  : fmt::format("{} at {} runs out of {} at {}", PathOf(object, canvas),
                                Shown(rect), PathOf(*parent, canvas), Shown(parent_rect)));
        }
        CheckText(object, rect);
      }
    }
    for (const auto& child : object.children()) Walk(*child, rect, &object);
  }

  void CheckTopLevel() {
    std::vector<std::pair<const SceneObject*, Rect>> widgets;
    for (const auto& child : canvas.children()) {
      const auto* rt = child->GetComponent<RectTransform>();
      if (rt == nullptr || !Visible(*child)) continue;
      const Rect rect = rt->rect.Scaled(scale);
      if (!Empty(rect)) widgets.emplace_back(child.get(), rect);
    }
    // Starting j after i compares each pair once, so an overlap is reported a single time.
    for (std::size_t i = 0; i < widgets.size(); ++i)
      for (std::size_t j = i + 1; j < widgets.size(); ++j)
        if (Overlap(widgets[i].second, widgets[j].second))
          problems.push_back(fmt::format("{} at {} overlaps {} at {}", widgets[i].first->name(),
                                         Shown(widgets[i].second), widgets[j].first->name(),
                                         Shown(widgets[j].second)));
  }
};

}  // namespace

// "Play" at size 20 gives 4 * 20 * 0.56 = 44.8, or 45.8 in bold. Empty text returns early so that
// bold does not give it a pixel of width.
float FallbackTextMeasure::Width(std::string_view text, float font_size, bool bold) const {
  if (text.empty()) return 0;
  return static_cast<float>(CodePoints(text)) * font_size * kAdvance + (bold ? 1.0f : 0.0f);
}

void SetTextMeasure(const TextMeasure* measure) {
  current_measure = measure;
}

const TextMeasure& CurrentTextMeasure() {
  return current_measure != nullptr ? *current_measure : kFallback;
}

std::vector<TextLine> BreakLines(std::string_view text, bool rich, float font_size, float max_width,
                                 const TextMeasure& measure) {
  std::vector<TextRun> runs;
  if (rich) {
    runs = ParseRichText(text);
  } else {
    runs.emplace_back().text = std::string(text);
  }
  // Starting with one line keeps lines.back() valid throughout and makes empty text one line high.
  std::vector<TextLine> lines(1);
  for (const TextRun& run : runs) {
    if (!run.sprite.empty()) {
      // An inline icon takes a square of the font size and wraps like a word.
      TextLine* line = &lines.back();
      const float width = InlineIconWidth(font_size);
      if (max_width > 0 && line->width > 0 && line->width + width > max_width) {
        lines.emplace_back();
        line = &lines.back();
      }
      line->runs.push_back(run);
      line->width += width;
      continue;
    }
    std::size_t begin = 0;
    // Each '\n' closes the current line, even with nothing after it: "a\n" yields the pieces "a"
    // and "", hence two lines. The last piece leaves the line open for the next run to continue.
    while (true) {
      const std::size_t end = run.text.find('\n', begin);
      const std::string_view piece = std::string_view(run.text).substr(
          begin, end == std::string::npos ? std::string::npos : end - begin);
      AppendWrapped(lines, run, piece, font_size, max_width, measure);
      if (end == std::string::npos) break;
      lines.emplace_back();
      begin = end + 1;
    }
  }
  return lines;
}

glm::vec2 MeasureText(std::string_view text, bool rich, float font_size, float max_width,
                      const TextMeasure& measure) {
  const std::vector<TextLine> lines = BreakLines(text, rich, font_size, max_width, measure);
  float width = 0;
  for (const TextLine& line : lines) width = std::max(width, line.width);
  return {width, measure.LineHeight(font_size) * static_cast<float>(lines.size())};
}

float FittedFontSize(const Text& text, glm::vec2 rect_pixels, float scale,
                     const TextMeasure& measure) {
  const float largest = text.font_size;
  // Capping the minimum at the font size means a larger minimum never enlarges the text.
  const float smallest = std::min(text.min_font_size, largest);
  if (!(smallest > 0) || text.text.empty()) return largest;
  const auto fits = [&](float size) {
    const glm::vec2 needs =
        MeasureText(text.text, text.rich_text, size * scale, rect_pixels.x, measure);
    return needs.x <= rect_pixels.x + kTolerance && needs.y <= rect_pixels.y + kTolerance;
  };
  if (fits(largest)) return largest;
  // Tries whole sizes downwards. From 17.5 with a minimum of 12 it tests 17.5, then 17 down to 13,
  // and returns 12 untested. The size < largest test skips a whole starting size that has already
  // failed.
  for (float size = std::floor(largest); size > smallest; size -= 1.0f)
    if (size < largest && fits(size)) return size;
  return smallest;
}

std::vector<std::string> FindLayoutProblems(SceneObject& canvas_object,
                                            const TextMeasure& measure) {
  const auto* canvas = canvas_object.GetComponent<Canvas>();
  const float scale = canvas != nullptr ? canvas->scale_factor : 1.0f;
  Checker checker{canvas_object, scale, measure, {}};
  if (!Visible(canvas_object)) return {};
  const auto* rt = canvas_object.GetComponent<RectTransform>();
  // Without a RectTransform the screen starts at the origin and takes the canvas size times the
  // scale.
  const Rect screen = rt != nullptr ? rt->rect.Scaled(scale)
                                    : Rect{0, 0, canvas != nullptr ? canvas->size.x * scale : 0,
                                           canvas != nullptr ? canvas->size.y * scale : 0};
  checker.CheckTopLevel();
  for (const auto& child : canvas_object.children()) checker.Walk(*child, screen, &canvas_object);
  return checker.problems;
}

}  // namespace engine::ui
