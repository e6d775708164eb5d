#pragma once

#include <glm/glm.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Inline markup in UI texts: <b>…</b>, <color=NAME>…</color>, <color=#RRGGBB[AA]>…</color> and
// <sprite name="icon"> (an inline icon). Tags nest; any other tag (<size=20>, <i>, …) is dropped
// while its content stays; a '<' that does not open a tag is plain text.
namespace engine::ui {

using Color = glm::vec4;  // linear RGBA, 0..1

// A stretch of text with one style. A run with a sprite name is an inline icon and has no text.
struct TextRun {
  std::string text;
  bool bold = false;
  std::optional<Color> color;  // empty: the Text widget's own colour
  std::string sprite;

  friend bool operator==(const TextRun&, const TextRun&) = default;
};

// Adjacent pieces with the same style are merged into one run; empty runs are left out.
std::vector<TextRun> ParseRichText(std::string_view text);
// The text without its markup (inline icons are left out).
std::string StripRichText(std::string_view text);

// "red", "lightblue", "#FF8000", "#FF800080" (names are case-insensitive); empty when unknown.
std::optional<Color> ParseColor(std::string_view text);

}  // namespace engine::ui
