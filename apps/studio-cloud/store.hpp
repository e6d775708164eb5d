#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <map>
#include <memory>
#include <mutex>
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

// The service's SQLite database: accounts by device (kept as the hash of the device id, the
// only credential of a login), one session per account (kept as the hash of its token, with the
// time it started), user-data records and player statistics. Failures throw std::runtime_error.
// The file and its journals are readable by their owner alone. A database of the earlier layout,
// which kept device ids as they are, is converted in place when it opens, in one transaction.
//
// The database runs in WAL mode, so readers never wait for the writer nor for each other. Every
// change goes through the one writer connection behind a mutex (SQLite allows one writer at a
// time anyway, and queueing in the process is cheaper than its busy wait); reads borrow a
// connection of their own from a pool that grows to the number of handler threads reading at
// once. Each connection prepares a statement once, on its first use. The server's handler
// threads may call every member freely.
//
// Record writes are committed in groups: the writes that arrive while one commit runs share the
// next one, each inside a savepoint of its own, so a write that fails fails alone. A write
// returns only once its group is committed.
class Store {
 public:
  explicit Store(const std::string& path, const StoreSettings& settings = {});
  ~Store();
  Store(const Store&) = delete;
  Store& operator=(const Store&) = delete;

  // Finds the device's account, or creates it with `new_player_id`.
  Account FindOrCreateAccount(const std::string& device_id, const std::string& new_player_id);
  // Makes `token_hash` the account's one session, ending any earlier one.
  void StartSession(std::int64_t account, const std::string& token_hash);
  // The account of a session that has not expired.
  std::optional<std::int64_t> AccountOfSession(const std::string& token_hash);

  std::map<std::string, std::string> Records(std::int64_t account);
  // Writes all records in one transaction: all of them are kept or none. Throws QuotaExceeded
  // when the player's records would grow past the quota.
  void WriteRecords(std::int64_t account, const std::map<std::string, std::string>& records);
  std::vector<Statistic> Statistics(std::int64_t account);
  // Sets a statistic, raising its version when the value changes (a new one starts at 1).
  void SetStatistic(std::int64_t account, const std::string& name, long long value);
  void SetSocialLinked(std::int64_t account, bool linked);

 private:
  class Connection;
  // A reader connection taken from the pool; it goes back when the lease ends.
  class ReaderLease;

  // One caller's records, waiting for the commit of its group.
  struct PendingWrite {
    std::int64_t account;
    const std::map<std::string, std::string>* records;
    bool done = false;
    std::exception_ptr error;
  };

  ReaderLease BorrowReader();
  // Converts a database of the earlier layout, in one transaction; nothing for a current one.
  void MigrateOldLayout();
  // Writes one caller's records inside the running transaction; throws QuotaExceeded, having
  // written them, when they take the player over the quota (the caller rolls back).
  void WriteWithinQuota(const PendingWrite& write);
  // Writes the group in one transaction; never throws, each write keeps its own error.
  void CommitGroup(const std::vector<PendingWrite*>& group);

  std::string path_;
  StoreSettings settings_;
  std::mutex group_mutex_;
  std::condition_variable group_committed_;
  std::vector<PendingWrite*> next_group_;
  bool committing_ = false;
  std::mutex writer_mutex_;
  std::unique_ptr<Connection> writer_;
  std::mutex readers_mutex_;
  std::vector<std::unique_ptr<Connection>> idle_readers_;
};

}  // namespace cloud
