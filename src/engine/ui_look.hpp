#pragma once

// The look and sound of the window as designer content: the font files the interface is drawn
// with, the icon font and the names of its icons, and the sound effects the window plays. The
// engine only holds the values; the front end loads the files.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/asset.hpp"

namespace engine {
class AssetRegistry;
}

namespace engine::ui {

// A code point written as hex digits ("f155", "U+F155"); empty when it is not one.
std::optional<char32_t> ParseCodepoint(std::string_view text);

// The interface's text font: a regular and a bold face, rasterised at each of `sizes` pixels so
// that every text size is drawn from a size near it, and the character ranges the atlas holds
// ("0020-00ff": first-last, or one code point).
class FontSet : public Asset {
 public:
  static constexpr std::string_view kTypeName = "FontSet";
  template <class Table>
  static void Describe(Table& t) {
    t.Field("regular", &FontSet::regular);
    t.Field("bold", &FontSet::bold);
    t.Field("sizes", &FontSet::sizes);
    t.Field("ranges", &FontSet::ranges);
  }
  void Validate() const override;

  std::string regular;  // a TTF or OTF file
  std::string bold;     // empty: bold is the regular face drawn twice
  std::vector<float> sizes;
  std::vector<std::string> ranges;

  // The ranges as pairs of code points, first and last.
  std::vector<std::pair<char32_t, char32_t>> CodepointRanges() const;
};

// The icon font merged into the text font, and its icons by sprite name ("coin": "f155"). A
// sprite or an inline <sprite name=...> whose name is here draws as that glyph.
class IconFont : public Asset {
 public:
  static constexpr std::string_view kTypeName = "IconFont";
  template <class Table>
  static void Describe(Table& t) {
    t.Field("file", &IconFont::file);
    t.Field("scale", &IconFont::scale);
    t.Field("icons", &IconFont::icons);
  }
  void Validate() const override;

  std::string file;
  float scale = 0.8f;  // of an image's shorter side, the height of the glyph drawn in it
  std::map<std::string, std::string> icons;

  // The glyph of a sprite name; empty when the name is not an icon.
  std::optional<char32_t> Codepoint(std::string_view sprite) const;
};

// One sound effect: the OGG file, its volume (0 to 1) and the channels whose raise plays it.
struct SoundEffect {
  std::string file;
  float volume = 1.0f;
  std::vector<std::string> channels;

  template <class Table>
  static void Describe(Table& t) {
    t.Field("file", &SoundEffect::file);
    t.Field("volume", &SoundEffect::volume);
    t.Field("channels", &SoundEffect::channels);
  }
};

// The window's sound effects by event name ("tap", "coins", "level_up", ...).
class SoundTable : public Asset {
 public:
  static constexpr std::string_view kTypeName = "SoundTable";
  template <class Table>
  static void Describe(Table& t) {
    t.Field("sounds", &SoundTable::sounds);
  }
  void Validate() const override;

  std::map<std::string, SoundEffect> sounds;

  const SoundEffect* Find(std::string_view name) const;
};

// Lets content files hold the look's assets.
void RegisterLookAssets(AssetRegistry& registry);

}  // namespace engine::ui
