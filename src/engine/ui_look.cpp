/*
 * Turns the hex text in look assets into code points and checks the assets' fields. ParseCodepoint
 * is the one parser underneath: the range parser, both font validators and the lookups go through
 * it, so what validation accepts is what the lookups can read. Validators throw AssetProblem at
 * the first bad field, with its path, while the lookups report failure by an empty or null result.
 */
#include "engine/ui_look.hpp"

#include <charconv>

#include "engine/asset.hpp"

namespace engine::ui {
namespace {

// The highest code point Unicode has.
constexpr char32_t kLastCodepoint = 0x10FFFF;

// "0020-00ff" or "00e9" as a range; empty when it is neither.
std::optional<std::pair<char32_t, char32_t>> ParseRange(std::string_view text) {
  const std::size_t dash = text.find('-');
  const auto first = ParseCodepoint(text.substr(0, dash));
  if (!first) return std::nullopt;
  // Without a dash, substr(0, npos) took the whole text, so "00e9" becomes the pair e9, e9.
  if (dash == std::string_view::npos) return std::pair{*first, *first};
  const auto last = ParseCodepoint(text.substr(dash + 1));
  if (!last || *last < *first) return std::nullopt;
  return std::pair{*first, *last};
}

}  // namespace

std::optional<char32_t> ParseCodepoint(std::string_view text) {
  if (text.starts_with("U+") || text.starts_with("u+")) text.remove_prefix(2);
  // Counted after the prefix is gone. Six hex digits reach at most FFFFFF, so the value cannot
  // overflow 32 bits, but "0000020" is refused for its length.
  if (text.empty() || text.size() > 6) return std::nullopt;
  std::uint32_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, 16);
  // from_chars stops at the first non-hex character without an error, so the end check is what
  // refuses "0x41" or "20-7e".
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  if (value == 0 || value > kLastCodepoint) return std::nullopt;
  return static_cast<char32_t>(value);
}

void FontSet::Validate() const {
  if (regular.empty()) throw AssetProblem("regular", "names no font file");
  if (sizes.empty()) throw AssetProblem("sizes", "lists no size");
  // The negated test also refuses NaN, which `<= 0` would let through.
  for (std::size_t i = 0; i < sizes.size(); ++i)
    if (!(sizes[i] > 0)) throw AssetProblem("sizes[" + std::to_string(i) + "]", "is not above 0");
  for (std::size_t i = 0; i < ranges.size(); ++i)
    if (!ParseRange(ranges[i]))
      throw AssetProblem("ranges[" + std::to_string(i) + "]",
                         "is not a code point or a range of them (\"0020-00ff\")");
}

std::vector<std::pair<char32_t, char32_t>> FontSet::CodepointRanges() const {
  std::vector<std::pair<char32_t, char32_t>> out;
  // Keeps the listed order, merges no overlaps, and skips unreadable entries silently.
  for (const std::string& range : ranges)
    if (const auto parsed = ParseRange(range)) out.push_back(*parsed);
  return out;
}

void IconFont::Validate() const {
  if (!(scale > 0)) throw AssetProblem("scale", "is not above 0");
  for (const auto& [name, codepoint] : icons)
    if (!ParseCodepoint(codepoint))
      throw AssetProblem("icons." + name, "is not a code point in hex (\"f155\")");
}

std::optional<char32_t> IconFont::Codepoint(std::string_view sprite) const {
  const auto it = icons.find(std::string(sprite));
  if (it == icons.end()) return std::nullopt;
  return ParseCodepoint(it->second);
}

void SoundTable::Validate() const {
  for (const auto& [name, sound] : sounds) {
    if (sound.file.empty()) throw AssetProblem("sounds." + name + ".file", "names no file");
    if (!(sound.volume >= 0 && sound.volume <= 1))
      throw AssetProblem("sounds." + name + ".volume", "is not between 0 and 1");
  }
}

const SoundEffect* SoundTable::Find(std::string_view name) const {
  const auto it = sounds.find(std::string(name));
  // Points into the map, so it dangles once that entry is erased or the table is destroyed.
  return it != sounds.end() ? &it->second : nullptr;
}

void RegisterLookAssets(AssetRegistry& registry) {
  registry.RegisterType<FontSet>();
  registry.RegisterType<IconFont>();
  registry.RegisterType<SoundTable>();
}

}  // namespace engine::ui
