#include "persistence/json_forms.hpp"

#include <array>

#include "engine/log.hpp"

namespace User {
namespace {

// The letter of JSON's two-character escape for `c`, or 0 when it has none (other control
// characters are written as \u00XX).
char ShortEscape(unsigned char c) {
  switch (c) {
    case '"':
      return '"';
    case '\\':
      return '\\';
    case '\b':
      return 'b';
    case '\t':
      return 't';
    case '\n':
      return 'n';
    case '\f':
      return 'f';
    case '\r':
      return 'r';
    default:
      return 0;
  }
}

}  // namespace

engine::DateTime MinDate() {
  return engine::MakeUtc(1, 1, 1);
}

double ShortestDouble(float value) {
  if (!std::isfinite(value)) return static_cast<double>(value);
  std::array<char, 64> text{};
  const auto written = std::to_chars(text.data(), text.data() + text.size(), value);
  double shortest = 0;
  std::from_chars(text.data(), written.ptr, shortest);
  return shortest;
}

namespace json_detail {
void LogOutOfRange(const JsonIn& j, const std::string& instead) {
  engine::LogWarning("[Saved data] The number " + (j.is_null() ? std::string("null") : Excerpt(j)) +
                     " is out of range here; reading " + instead + " instead");
}
}  // namespace json_detail

void ThrowBadValue(const JsonIn& j, const std::string& what) {
  throw JsonIn::other_error::create(501, what + ", got " + Excerpt(j), &j);
}

namespace {

constexpr std::size_t kExcerptLength = 100;
constexpr int kExcerptDepth = 3;

// Appends the start of `j`'s text, stopping once `out` is past the excerpt's length.
void AppendExcerpt(std::string& out, const JsonIn& j, int depth) {
  if (out.size() > kExcerptLength) return;
  if (j.is_structured()) {
    const bool object = j.is_object();
    out += object ? '{' : '[';
    if (depth >= kExcerptDepth && !j.empty()) {
      out += "…";
    } else {
      bool first = true;
      for (auto it = j.begin(); it != j.end() && out.size() <= kExcerptLength; ++it) {
        if (!first) out += ',';
        first = false;
        if (object) {
          AppendExcerpt(out, JsonIn(it.key()), depth + 1);
          out += ':';
        }
        AppendExcerpt(out, *it, depth + 1);
      }
    }
    out += object ? '}' : ']';
  } else if (j.is_string()) {
    const auto& text = j.get_ref<const std::string&>();
    out += JsonIn(text.substr(0, kExcerptLength + 1))
               .dump(-1, ' ', false, JsonIn::error_handler_t::replace);
  } else {
    out += j.dump();
  }
}

}  // namespace

std::string CutForLog(std::string_view text) {
  constexpr std::size_t kLogLength = 400;
  if (text.size() <= kLogLength) return std::string(text);
  std::size_t cut = kLogLength;
  while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
  return std::string(text.substr(0, cut)) + "…";
}

std::string Excerpt(const JsonIn& j) {
  std::string out;
  AppendExcerpt(out, j, 0);
  if (out.size() > kExcerptLength) {
    // Cut on a character boundary, never inside a UTF-8 sequence.
    std::size_t cut = kExcerptLength;
    while (cut > 0 && (static_cast<unsigned char>(out[cut]) & 0xC0) == 0x80) --cut;
    out.resize(cut);
    out += "…";
  }
  return out;
}

std::string DumpCompact(const Json& j) {
  return j.dump(-1, ' ', false, Json::error_handler_t::replace);
}

void JsonWriter::Number(double value) {
  Separate();
  if (!std::isfinite(value)) {
    out_ += "null";
    return;
  }
  // nlohmann's own number text, so that files keep the form they always had.
  std::array<char, 64> text{};
  const char* end = nlohmann::detail::to_chars(text.data(), text.data() + text.size(), value);
  out_.append(text.data(), static_cast<std::size_t>(end - text.data()));
}

void JsonWriter::Date(engine::DateTime time) {
  Separate();
  out_ += '"';
  engine::AppendIso8601(out_, time);
  out_ += '"';
}

void JsonWriter::DateKey(engine::DateTime time) {
  Date(time);
  out_ += ':';
}

void JsonWriter::Quoted(std::string_view text) {
  // Characters written as they are: printable ASCII but the quote and the backslash.
  static constexpr auto kPlain = [] {
    std::array<bool, 256> plain{};
    for (int c = 0x20; c < 0x80; ++c) plain[c] = c != '"' && c != '\\';
    return plain;
  }();
  const auto byte = [&text](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  std::size_t i = 0;
  while (i < text.size() && kPlain[byte(i)]) ++i;
  out_ += '"';
  if (i == text.size()) {  // most text: nothing to escape
    out_.append(text);
    out_ += '"';
    return;
  }
  for (std::size_t k = i; k < text.size(); ++k) {
    if (byte(k) >= 0x80) {
      // Multi-byte characters need checking, and bytes that are not UTF-8 replacing: nlohmann's
      // string dump does both the way saves always have.
      out_.pop_back();
      out_ += JsonIn(std::string(text)).dump(-1, ' ', false, JsonIn::error_handler_t::replace);
      return;
    }
  }
  std::size_t plain = 0;  // the start of the run of characters that need no escape
  for (; i < text.size(); ++i) {
    const unsigned char c = byte(i);
    if (kPlain[c]) continue;
    out_.append(text.data() + plain, i - plain);
    plain = i + 1;
    if (const char letter = ShortEscape(c)) {
      const char escape[] = {'\\', letter};
      out_.append(escape, sizeof escape);
    } else {
      static constexpr char kHex[] = "0123456789abcdef";
      const char escape[] = {'\\', 'u', '0', '0', kHex[c >> 4], kHex[c & 0xF]};
      out_.append(escape, sizeof escape);
    }
  }
  out_.append(text.data() + plain, text.size() - plain);
  out_ += '"';
}

}  // namespace User
