#pragma once

#include <condition_variable>
#include <cstdint>
#include <exception>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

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
// of its token), user-data records and player statistics. Failures throw std::runtime_error.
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
  // Writes all records in one transaction: all of them are kept or none.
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
  // Writes the group in one transaction; never throws, each write keeps its own error.
  void CommitGroup(const std::vector<PendingWrite*>& group);

  std::string path_;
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
