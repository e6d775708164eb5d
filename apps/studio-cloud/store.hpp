#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

struct sqlite3;

namespace cloud {

struct Account {
  std::int64_t id = 0;  // the database's own key; never leaves the server
  std::string player_id;
  bool social_linked = false;
  bool created = false;  // this call made the account
};

struct Statistic {
  std::string name;
  long long value = 0;
  long long version = 0;
};

// The service's SQLite database: accounts by device, one session per account (kept as the hash
// of its token), user-data records and player statistics. One connection in WAL mode behind a
// mutex, so the server's handler threads may call it freely. Failures throw std::runtime_error.
class Store {
 public:
  explicit Store(const std::string& path);
  ~Store();
  Store(const Store&) = delete;
  Store& operator=(const Store&) = delete;

  // Finds the device's account, or creates it with `new_player_id`.
  Account FindOrCreateAccount(const std::string& device_id, const std::string& new_player_id);
  // Makes `token_hash` the account's one session, ending any earlier one.
  void StartSession(std::int64_t account, const std::string& token_hash);
  std::optional<std::int64_t> AccountOfSession(const std::string& token_hash);

  std::map<std::string, std::string> Records(std::int64_t account);
  void WriteRecords(std::int64_t account, const std::map<std::string, std::string>& records);
  std::vector<Statistic> Statistics(std::int64_t account);
  // Sets a statistic, raising its version when the value changes (a new one starts at 1).
  void SetStatistic(std::int64_t account, const std::string& name, long long value);
  void SetSocialLinked(std::int64_t account, bool linked);

 private:
  void Execute(const char* sql);

  std::mutex mutex_;
  sqlite3* db_ = nullptr;
};

}  // namespace cloud
