/*
 * Hashes text, tells PostgreSQL locations from SQLite paths, hides passwords in a location and
 * opens the matching store. One test of the URL's scheme decides both which store OpenStore builds
 * and whether RedactedLocation looks for a password, so the two agree on what a PostgreSQL
 * location is. Any other location is taken as an SQLite path and is returned unredacted.
 */
#include "store.hpp"

#include <openssl/evp.h>

#include "postgres_store.hpp"
#include "sqlite_store.hpp"

namespace cloud {

std::string Sha256Hex(const std::string& text) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  if (EVP_Digest(text.data(), text.size(), digest, &length, EVP_sha256(), nullptr) != 1) {
    throw std::runtime_error("SHA-256 failed");
  }
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string hex;
  for (unsigned int i = 0; i < length; ++i) {
    // High half first: the byte 0xa7 gives "a7", and a digest's 32 bytes give 64 characters.
    hex += kDigits[digest[i] >> 4];
    hex += kDigits[digest[i] & 0xf];
  }
  return hex;
}

bool IsPostgresUrl(const std::string& location) {
  return location.starts_with("postgresql://") || location.starts_with("postgres://");
}

std::string RedactedLocation(const std::string& location) {
  if (!IsPostgresUrl(location)) return location;
  std::string redacted = location;
  // user:password@ before the host.
  const std::size_t authority = redacted.find("://") + 3;
  const std::size_t authority_end = redacted.find_first_of("/?", authority);
  // The last '@' before the path or parameters ends the password, so one that holds an '@' is
  // hidden whole: ann:p@w@db becomes ann:***@db.
  const std::size_t at = redacted.rfind('@', authority_end);
  if (at != std::string::npos && at >= authority) {
    const std::size_t colon = redacted.find(':', authority);
    if (colon != std::string::npos && colon < at) {
      redacted.replace(colon + 1, at - colon - 1, "***");
    }
  }
  // password=… among the parameters.
  const std::size_t query = redacted.find('?');
  for (std::size_t at_name = query; at_name != std::string::npos;
       at_name = redacted.find_first_of("?&", at_name + 1)) {
    const std::size_t name = at_name + 1;
    if (redacted.compare(name, 9, "password=") != 0) continue;
    const std::size_t value = name + 9;
    const std::size_t end = redacted.find('&', value);
    redacted.replace(value, (end == std::string::npos ? redacted.size() : end) - value, "***");
  }
  return redacted;
}

std::unique_ptr<Store> OpenStore(const std::string& location, const StoreSettings& settings) {
  if (IsPostgresUrl(location)) return std::make_unique<PostgresStore>(location, settings);
  return std::make_unique<SqliteStore>(location, settings);
}

}  // namespace cloud
