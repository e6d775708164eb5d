/*
 * Scans marked-up text once from left to right and cuts it into styled runs. ParseRichText asks
 * TagAt at each '<', flushes the plain text before a tag under the style in force, then changes
 * that style, which is a bold depth and a stack of colours. RunBuilder joins neighbouring pieces
 * of equal style, so a dropped tag leaves no seam. Malformed markup never stops the parse; an
 * unknown colour is only logged.
 */
#include "engine/rich_text.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <utility>

#include "engine/log.hpp"

namespace engine::ui {
namespace {

struct NamedColor {
  std::string_view name;
  unsigned rgb;
};

// Names must be lower case, because ParseColor lowers its input before comparing. Values are
// 0xRRGGBB.
constexpr std::array kNamedColors{
    NamedColor{"aqua", 0x00FFFF},      NamedColor{"black", 0x000000},
    NamedColor{"blue", 0x0000FF},      NamedColor{"brown", 0xA52A2A},
    NamedColor{"cyan", 0x00FFFF},      NamedColor{"darkblue", 0x0000A0},
    NamedColor{"fuchsia", 0xFF00FF},   NamedColor{"gray", 0x808080},
    NamedColor{"green", 0x008000},     NamedColor{"grey", 0x808080},
    NamedColor{"lightblue", 0xADD8E6}, NamedColor{"lime", 0x00FF00},
    NamedColor{"magenta", 0xFF00FF},   NamedColor{"maroon", 0x800000},
    NamedColor{"navy", 0x000080},      NamedColor{"olive", 0x808000},
    NamedColor{"orange", 0xFFA500},    NamedColor{"purple", 0x800080},
    NamedColor{"red", 0xFF0000},       NamedColor{"silver", 0xC0C0C0},
    NamedColor{"teal", 0x008080},      NamedColor{"white", 0xFFFFFF},
    NamedColor{"yellow", 0xFFFF00},
};

std::string Lower(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return lower;
}

std::string_view Unquote(std::string_view text) {
  if (text.size() >= 2 && (text.front() == '"' || text.front() == '\'') &&
      text.back() == text.front())
    return text.substr(1, text.size() - 2);
  return text;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
}

// A tag is '<', an optional '/', a letter, then anything up to the next '>' without another '<'.
// Returns the tag's inside and its length with the brackets, or nothing for a plain '<'.
std::optional<std::pair<std::string_view, std::size_t>> TagAt(std::string_view text,
                                                              std::size_t at) {
  // Stopping at either bracket keeps a stray '<' from swallowing a real tag: in "a < b <b>" the
  // first one meets another '<' and stays plain text.
  const std::size_t end = text.find_first_of("<>", at + 1);
  if (end == std::string_view::npos || text[end] != '>') return std::nullopt;
  const std::string_view inside = text.substr(at + 1, end - at - 1);
  const std::string_view name = inside.starts_with('/') ? inside.substr(1) : inside;
  if (name.empty() || !std::isalpha(static_cast<unsigned char>(name.front()))) return std::nullopt;
  return std::pair{inside, end - at + 1};
}

// The value after "key=" in a tag's inside ("sprite name=\"icon\"" → icon), or nothing.
std::optional<std::string_view> Attribute(std::string_view inside, std::string_view key) {
  // Only the search uses the lowered copy. Lowering keeps the length, so the position also fits
  // the original, whose value keeps its case.
  const std::string lower = Lower(inside);
  const std::size_t at = lower.find(std::string(key) + "=");
  if (at == std::string::npos) return std::nullopt;
  std::string_view value = inside.substr(at + key.size() + 1);
  if (!value.empty() && (value.front() == '"' || value.front() == '\'')) {
    const std::size_t close = value.find(value.front(), 1);
    // Without a closing quote, the rest of the tag is the value.
    return close == std::string_view::npos ? value.substr(1) : value.substr(1, close - 1);
  }
  return value.substr(0, value.find(' '));
}

class RunBuilder {
 public:
  void Append(std::string_view text, bool bold, const std::optional<Color>& color) {
    if (text.empty()) return;
    // A sprite run must stay free of text, so text after an icon opens a new run even when the
    // style is unchanged.
    if (runs_.empty() || !runs_.back().sprite.empty() || runs_.back().bold != bold ||
        runs_.back().color != color)
      runs_.push_back({"", bold, color, ""});
    runs_.back().text += text;
  }
  void AppendSprite(std::string_view sprite) {
    runs_.push_back({"", false, {}, std::string(sprite)});
  }
  std::vector<TextRun> Take() { return std::move(runs_); }

 private:
  std::vector<TextRun> runs_;
};

}  // namespace

std::optional<Color> ParseColor(std::string_view text) {
  text = Unquote(text);
  if (text.starts_with('#')) {
    const std::string_view hex = text.substr(1);
    if (hex.size() != 6 && hex.size() != 8) return std::nullopt;
    // Alpha starts at 1 and stays there for six digits; eight digits overwrite it in the fourth
    // round.
    Color color{0, 0, 0, 1};
    for (std::size_t i = 0; i < hex.size(); i += 2) {
      const int hi = HexDigit(hex[i]);
      const int lo = HexDigit(hex[i + 1]);
      if (hi < 0 || lo < 0) return std::nullopt;
      // Each pair of digits fills one channel: in "#FF8000" the pair at i = 2 is 128, so green
      // becomes 128 / 255, about 0.5.
      color[static_cast<int>(i / 2)] = static_cast<float>(hi * 16 + lo) / 255.0f;
    }
    return color;
  }
  const std::string name = Lower(text);
  for (const NamedColor& named : kNamedColors) {
    if (named.name == name) {
      return Color{static_cast<float>((named.rgb >> 16) & 0xFF) / 255.0f,
                   static_cast<float>((named.rgb >> 8) & 0xFF) / 255.0f,
                   static_cast<float>(named.rgb & 0xFF) / 255.0f, 1.0f};
    }
  }
  return std::nullopt;
}

std::vector<TextRun> ParseRichText(std::string_view text) {
  RunBuilder runs;
  // A depth, not a flag, so that in "<b>a<b>b</b>c</b>" the c is still bold. A surplus closing tag
  // leaves it at 0.
  int bold = 0;
  std::vector<std::optional<Color>> colors;  // open <color> tags, innermost last
  const auto current_color = [&] { return colors.empty() ? std::nullopt : colors.back(); };

  std::size_t plain_start = 0;
  std::size_t i = 0;
  while (i < text.size()) {
    const auto tag = text[i] == '<' ? TagAt(text, i) : std::nullopt;
    if (!tag) {
      ++i;
      continue;
    }
    // Must come before the tag is handled, as this text still belongs to the old style.
    runs.Append(text.substr(plain_start, i - plain_start), bold > 0, current_color());
    const auto [inside, length] = *tag;
    const std::string lower = Lower(inside);
    if (lower == "b") {
      ++bold;
    } else if (lower == "/b") {
      bold = std::max(0, bold - 1);
    } else if (lower.starts_with("color=")) {
      std::optional<Color> color = ParseColor(inside.substr(6));
      if (!color) {
        LogWarningf("Rich text: unknown colour \"{0}\" in \"{1}\", keeping the current colour",
                    inside.substr(6), text);
        // An entry is pushed even for an unknown colour, so that its closing tag pops this one and
        // not the enclosing colour.
        color = current_color();
      }
      colors.push_back(color);
    } else if (lower == "/color") {
      if (!colors.empty()) colors.pop_back();
    } else if (lower.starts_with("sprite")) {
      const auto name = Attribute(inside, "name");
      // A sprite tag with no name, or an empty one, adds nothing.
      if (name && !name->empty()) runs.AppendSprite(*name);
    }
    i += length;
    plain_start = i;
  }
  // The text after the last tag, or the whole text if there was none. Tags left open apply up to
  // the end.
  runs.Append(text.substr(plain_start), bold > 0, current_color());
  return runs.Take();
}

std::string StripRichText(std::string_view text) {
  std::string plain;
  for (const TextRun& run : ParseRichText(text)) plain += run.text;
  return plain;
}

}  // namespace engine::ui
