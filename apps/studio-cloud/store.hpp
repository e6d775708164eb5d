#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace cloud {

struct Account {
  std::int64_t id = 0;  // the database's own key; never leaves the server
  std::string player_id;
  bool social_linked = false;
  bool created = false;  // this call made the account
};

// The SHA-256 digest of `text`, as lower-case hex.
std::string Sha256Hex(const std::string& text);

struct StoreSettings {
  // The most bytes of record keys and values one player may keep.
  std::size_t quota_bytes = 8 << 20;
  // How long a session lasts after its login.
  std::int64_t session_lifetime_seconds = 30LL * 24 * 60 * 60;
  // The most connections a PostgreSQL store keeps open to its server; a handler thread that
  // finds them all busy waits for one.
  std::size_t database_connections = 16;
};

// A record write refused because it would take the player over the quota; nothing was written.
class QuotaExceeded : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct Statistic {
  std::string name;
  long long value = 0;
  long long version = 0;
};

// What the service keeps: accounts by device (kept as the hash of the device id, the only
// credential of a login), one session per account (kept as the hash of its token, with the time
// it started), user-data records and player statistics. Failures throw std::runtime_error. The
// server's handler threads may call every member freely, and several services may share one
// database: no write of one is lost to a write of another.
class Store {
 public:
  virtual ~Store() = default;

  // Finds the device's account, or creates it with `new_player_id`.
  virtual Account FindOrCreateAccount(const std::string& device_id,
                                      const std::string& new_player_id) = 0;
  // Makes `token_hash` the account's one session, ending any earlier one.
  virtual void StartSession(std::int64_t account, const std::string& token_hash) = 0;
  // The account of a session that has not expired.
  virtual std::optional<std::int64_t> AccountOfSession(const std::string& token_hash) = 0;

  virtual std::map<std::string, std::string> Records(std::int64_t account) = 0;
  // Writes all records in one transaction: all of them are kept or none. Throws QuotaExceeded
  // when the player's records would grow past the quota.
  virtual void WriteRecords(std::int64_t account,
                            const std::map<std::string, std::string>& records) = 0;
  virtual std::vector<Statistic> Statistics(std::int64_t account) = 0;
  // Sets a statistic, raising its version when the value changes (a new one starts at 1).
  virtual void SetStatistic(std::int64_t account, const std::string& name, long long value) = 0;
  virtual void SetSocialLinked(std::int64_t account, bool linked) = 0;
};

// True for a PostgreSQL connection URL (postgresql://… or postgres://…).
bool IsPostgresUrl(const std::string& location);
// `location` with any password in it replaced by "***", fit for a log.
std::string RedactedLocation(const std::string& location);

// The store at `location`: a PostgreSQL database for a postgresql:// or postgres:// URL, else
// the SQLite database file of that path.
std::unique_ptr<Store> OpenStore(const std::string& location, const StoreSettings& settings = {});

}  // namespace cloud
