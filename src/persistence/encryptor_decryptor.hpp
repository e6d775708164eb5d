#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

namespace SimpleXOREncryption {

// Text that is not valid UTF-8 cannot be scrambled or unscrambled.
struct InvalidTextError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Scrambles save files so that they cannot be edited by hand. Each UTF-16 code unit of the text
// is XORed with `key`; as the key is below 256 only the low byte changes, so every character
// stays in its block and surrogate pairs stay pairs. Applying it twice gives the text back.
class EncryptorDecryptor {
 public:
  static constexpr int key = 43;

  // UTF-8 in, UTF-8 out, same number of code units. Throws InvalidTextError on bad UTF-8.
  static std::string EncryptDecrypt(std::string_view textToEncrypt);
};

}  // namespace SimpleXOREncryption
