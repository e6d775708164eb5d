#pragma once

#include <glm/glm.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "engine/rich_text.hpp"
#include "engine/ui.hpp"

// Text metrics for the user-interface model. The engine cannot see the front end's font, so the
// front end hands it a TextMeasure; without one (headless runs, tests) a fixed-advance fallback
// stands in. Line breaking lives here so that what the renderer draws and what layout checks
// measure are the same lines.
namespace engine::ui {

// The widths of plain strings in one font, in pixels.
class TextMeasure {
 public:
  virtual ~TextMeasure() = default;
  // The width of one line of `text` (no markup, no line breaks) at `font_size` pixels.
  virtual float Width(std::string_view text, float font_size, bool bold) const = 0;
  // The distance from one line to the next at `font_size` pixels.
  virtual float LineHeight(float font_size) const { return font_size; }
};

// Every code point advances the same share of the font size; bold adds a pixel. Deterministic,
// and wider than the window's font for mixed-case text, so that a layout it passes fits on
// screen (a run of capitals alone can be narrower than the window draws it).
class FallbackTextMeasure : public TextMeasure {
 public:
  static constexpr float kAdvance = 0.56f;  // of the font size, per code point
  float Width(std::string_view text, float font_size, bool bold) const override;
};

// The measure that layout checks and the renderer use: the one set last, or the fallback. The
// measure set must outlive its use; null goes back to the fallback.
void SetTextMeasure(const TextMeasure* measure);
const TextMeasure& CurrentTextMeasure();

// The width of an inline icon (<sprite name="...">) in text of this size: a square.
inline float InlineIconWidth(float font_size) {
  return font_size;
}

// One line of broken text: its styled runs and its width in pixels.
struct TextLine {
  std::vector<TextRun> runs;
  float width = 0;
};

// Breaks `text` (rich text when `rich`) into lines at '\n' and, when max_width is above zero,
// at spaces wherever a line would grow wider than max_width pixels; a word wider than a line
// stays whole on its own line. An inline icon is a run of its own, InlineIconWidth wide (the
// front end draws it as its icon glyph, or as a badge when it has none).
std::vector<TextLine> BreakLines(std::string_view text, bool rich, float font_size, float max_width,
                                 const TextMeasure& measure);

// The width and height in pixels that `text` takes when broken as above.
glm::vec2 MeasureText(std::string_view text, bool rich, float font_size, float max_width,
                      const TextMeasure& measure);

// The font size (canvas units) a Text is drawn at in a rectangle of `rect_pixels` on a canvas of
// `scale`: its font size, or, when it has a minimum size, the largest whole size from its font
// size down to that minimum at which the wrapped text fits (the minimum when none does).
float FittedFontSize(const Text& text, glm::vec2 rect_pixels, float scale,
                     const TextMeasure& measure);

// What is wrong with the last layout of a canvas, in words, measured with `measure`:
//   - two visible top-level widgets (the canvas's children) that overlap;
//   - a visible widget that lies partly off the canvas, or partly outside its parent's rectangle;
//   - a visible text (or input field placeholder) that does not fit its rectangle.
// Visible means active, enabled and not faded out by a canvas group; empty rectangles are left
// out. Empty when the layout is sound.
std::vector<std::string> FindLayoutProblems(SceneObject& canvas_object, const TextMeasure& measure);

}  // namespace engine::ui
