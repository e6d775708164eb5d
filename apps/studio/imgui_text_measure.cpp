/*
 * Loads the content's regular, bold and icon fonts into an ImGui atlas at a fixed set of sizes,
 * and measures text with them. The constructor settles the sizes and character ranges first,
 * because AddFace reads them for each face it adds. If the regular face cannot be read, ImGui's
 * built-in font takes its place. ImGuiTextMeasure gets its font from Pick and measures at the
 * exact size asked for, which may differ from the rasterised one.
 */
#include "imgui_text_measure.hpp"

#include <stb/stb_truetype.h>

#include <algorithm>
#include <cfloat>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "engine/log.hpp"

namespace studio {
namespace {

// Small sizes gain from rasterising at a finer horizontal step; large ones do not need it and
// would only grow the atlas.
constexpr float kOversampledBelow = 20.0f;

// Whether `file` holds a font stb_truetype can read. ImGui stops the program on a file it
// cannot open or parse, so every file is checked here first.
bool ReadableFont(const std::string& file, std::string_view role) {
  std::error_code error;
  if (file.empty() || !std::filesystem::is_regular_file(file, error)) {
    engine::LogWarningf("[UiFonts] The {} font {} is missing", role, file.empty() ? "(none)" : file);
    return false;
  }
  std::ifstream in(file, std::ios::binary);
  const std::vector<unsigned char> data{std::istreambuf_iterator<char>(in), {}};
  stbtt_fontinfo info;
  // An empty file gets -1 here, so stb_truetype is not handed a pointer to no data.
  const int offset = data.empty() ? -1 : stbtt_GetFontOffsetForIndex(data.data(), 0);
  if (offset < 0 || stbtt_InitFont(&info, data.data(), offset) == 0) {
    engine::LogWarningf("[UiFonts] The {} font {} cannot be read as a font", role, file);
    return false;
  }
  return true;
}

}  // namespace

UiFonts::UiFonts(ImFontAtlas& atlas, const engine::ui::FontSet* fonts,
                 const engine::ui::IconFont* icons)
    : fonts_(fonts) {
  if (fonts == nullptr) {
    engine::LogWarning("[UiFonts] The content names no font set");
  } else if (ReadableFont(fonts->regular, "regular")) {
    sizes_ = fonts->sizes;
    // Pick relies on this order: AddFace fills its list in the order of sizes_, and Pick takes the
    // first one large enough.
    std::sort(sizes_.begin(), sizes_.end());
    for (const auto& [first, last] : fonts->CodepointRanges()) {
      if (last > 0xFFFF) continue;  // ImGui's characters are 16 bits wide
      text_ranges_.push_back(static_cast<ImWchar>(first));
      text_ranges_.push_back(static_cast<ImWchar>(last));
    }
    if (text_ranges_.empty()) {  // ImGui's default: Basic Latin and Latin-1
      text_ranges_ = {0x0020, 0x00FF};
    }
    // ImGui reads ranges as first and last pairs up to a closing zero.
    text_ranges_.push_back(0);

    if (icons != nullptr && ReadableFont(icons->file, "icon")) {
      icons_ = icons;
      std::vector<char32_t> codepoints;
      for (const auto& [name, text] : icons->icons)
        if (const auto codepoint = icons->Codepoint(name); codepoint && *codepoint <= 0xFFFF)
          codepoints.push_back(*codepoint);
      std::sort(codepoints.begin(), codepoints.end());
      // unique only drops neighbours, so the sort has to come first. Two icon names that share a
      // character then give one range.
      codepoints.erase(std::unique(codepoints.begin(), codepoints.end()), codepoints.end());
      for (const char32_t codepoint : codepoints) {
        // A single character is a range that starts and ends at itself, hence the same value
        // twice.
        icon_ranges_.push_back(static_cast<ImWchar>(codepoint));
        icon_ranges_.push_back(static_cast<ImWchar>(codepoint));
      }
      icon_ranges_.push_back(0);
    }
    AddFace(atlas, fonts->regular, regular_);
    loaded_ = true;
    if (fonts->bold.empty()) {
      engine::Log("[UiFonts] No bold face: bold text is drawn twice");
    } else if (ReadableFont(fonts->bold, "bold")) {
      AddFace(atlas, fonts->bold, bold_);
    }
    return;
  }
  engine::LogWarning("[UiFonts] Falling back to the built-in font");
  ImFontConfig config;
  config.SizePixels = kFallbackFontPixels;
  regular_.push_back({kFallbackFontPixels, atlas.AddFontDefault(&config)});
}

void UiFonts::AddFace(ImFontAtlas& atlas, const std::string& file, std::vector<Sized>& out) {
  for (const float pixels : sizes_) {
    ImFontConfig text;
    text.OversampleH = pixels < kOversampledBelow ? 2 : 1;
    text.OversampleV = 1;
    ImFont* font = atlas.AddFontFromFileTTF(file.c_str(), pixels, &text, text_ranges_.data());
    if (font == nullptr) continue;
    // A size of 1 means the list holds nothing but the closing zero, so there is no icon to merge.
    if (icons_ != nullptr && icon_ranges_.size() > 1) {
      ImFontConfig icon;
      // Merging adds the glyphs to the font added just before, so this call must directly follow
      // the one for the text font.
      icon.MergeMode = true;
      icon.PixelSnapH = true;
      icon.OversampleH = text.OversampleH;
      icon.OversampleV = 1;
      icon.GlyphMinAdvanceX = pixels;  // a square, as wide as an inline icon
      atlas.AddFontFromFileTTF(icons_->file.c_str(), pixels, &icon, icon_ranges_.data());
    }
    out.push_back({pixels, font});
  }
}

// With sizes 14, 18 and 24, a request for 16 gets 18 and one for 30 gets 24. Asking for bold
// without a bold face gives the regular one.
const ImFont& UiFonts::Pick(float pixels, bool bold) const {
  const std::vector<Sized>& faces = bold && !bold_.empty() ? bold_ : regular_;
  for (const Sized& sized : faces)
    if (sized.pixels >= pixels) return *sized.font;
  return *faces.back().font;
}

std::optional<char32_t> UiFonts::Icon(std::string_view sprite) const {
  if (icons_ == nullptr) return std::nullopt;
  return icons_->Codepoint(sprite);
}

float ImGuiTextMeasure::Width(std::string_view text, float font_size, bool bold) const {
  if (text.empty()) return 0;
  const ImFont& font = fonts_.Pick(font_size, bold);
  // FLT_MAX and a wrap width of 0 switch off clipping and wrapping, so the full width comes back.
  const float width =
      font.CalcTextSizeA(font_size, FLT_MAX, 0, text.data(), text.data() + text.size()).x;
  return width + (bold && !fonts_.real_bold() ? 1.0f : 0.0f);
}

}  // namespace studio
