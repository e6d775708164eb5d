#include "persistence/encryptor_decryptor.hpp"

#include <cstdint>

namespace SimpleXOREncryption {
namespace {

// Below 128 the key also keeps ASCII in ASCII, so every character keeps its UTF-8 length.
static_assert(EncryptorDecryptor::key > 0 && EncryptorDecryptor::key < 128);

[[noreturn]] void Invalid(std::size_t at) {
  throw InvalidTextError("the text is not valid UTF-8 (byte " + std::to_string(at) + ")");
}

// Reads one code point starting at text[i] and moves i past it; rejects overlong forms,
// surrogates and values above U+10FFFF.
char32_t Decode(std::string_view text, std::size_t& i) {
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
  const unsigned char lead = byte(i);
  int length = 0;
  char32_t cp = 0;
  char32_t minimum = 0;
  if (lead < 0x80) {
    ++i;
    return lead;
  } else if ((lead & 0xE0) == 0xC0) {
    length = 2, cp = lead & 0x1F, minimum = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3, cp = lead & 0x0F, minimum = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4, cp = lead & 0x07, minimum = 0x10000;
  } else {
    Invalid(i);
  }
  if (i + length > text.size()) Invalid(i);
  for (int k = 1; k < length; ++k) {
    const unsigned char next = byte(i + k);
    if ((next & 0xC0) != 0x80) Invalid(i + k);
    cp = (cp << 6) | (next & 0x3F);
  }
  if (cp < minimum || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) Invalid(i);
  i += length;
  return cp;
}

// Writes the code point's UTF-8 form at `out`; returns its length.
std::size_t Encode(char32_t cp, char* out) {
  if (cp < 0x80) {
    out[0] = static_cast<char>(cp);
    return 1;
  }
  if (cp < 0x800) {
    out[0] = static_cast<char>(0xC0 | (cp >> 6));
    out[1] = static_cast<char>(0x80 | (cp & 0x3F));
    return 2;
  }
  if (cp < 0x10000) {
    out[0] = static_cast<char>(0xE0 | (cp >> 12));
    out[1] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out[2] = static_cast<char>(0x80 | (cp & 0x3F));
    return 3;
  }
  out[0] = static_cast<char>(0xF0 | (cp >> 18));
  out[1] = static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
  out[2] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
  out[3] = static_cast<char>(0x80 | (cp & 0x3F));
  return 4;
}

}  // namespace

std::string EncryptorDecryptor::EncryptDecrypt(std::string_view textToEncrypt) {
  constexpr char32_t k = key;
  // Every character keeps its UTF-8 length, so the result has the input's size.
  std::string out(textToEncrypt.size(), '\0');
  std::size_t i = 0;
  while (i < textToEncrypt.size()) {
    const std::size_t at = i;
    const auto byte = static_cast<unsigned char>(textToEncrypt[i]);
    if (byte < 0x80) {  // the common case: ASCII stays ASCII
      out[i++] = static_cast<char>(byte ^ k);
      continue;
    }
    const char32_t cp = Decode(textToEncrypt, i);
    if (cp < 0x10000) {
      Encode(cp ^ k, &out[at]);  // one unit; a non-surrogate stays a non-surrogate
    } else {
      // Two units: the pair's high and low halves, each XORed, form another valid pair.
      const char32_t v = cp - 0x10000;
      const char32_t high = (0xD800 | (v >> 10)) ^ k;
      const char32_t low = (0xDC00 | (v & 0x3FF)) ^ k;
      Encode(0x10000 + ((high - 0xD800) << 10) + (low - 0xDC00), &out[at]);
    }
  }
  return out;
}

}  // namespace SimpleXOREncryption
