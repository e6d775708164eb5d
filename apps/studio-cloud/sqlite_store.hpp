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

#include "store.hpp"

namespace cloud {

// The service's store in an SQLite database file, the embedded default. The file and its journals
// are readable by their owner alone. A database of the earlier layout, which kept device ids as
// they are, is converted in place when it opens, in one transaction.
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
class SqliteStore : public Store {
 public:
  explicit SqliteStore(const std::string& path, const StoreSettings& settings = {});
  ~SqliteStore() override;
  SqliteStore(const SqliteStore&) = delete;
  SqliteStore& operator=(const SqliteStore&) = delete;

  Account FindOrCreateAccount(const std::string& device_id,
                              const std::string& new_player_id) override;
  void StartSession(std::int64_t account, const std::string& token_hash) override;
  std::optional<std::int64_t> AccountOfSession(const std::string& token_hash) override;
  std::map<std::string, std::string> Records(std::int64_t account) override;
  void WriteRecords(std::int64_t account,
                    const std::map<std::string, std::string>& records) override;
  std::vector<Statistic> Statistics(std::int64_t account) override;
  void SetStatistic(std::int64_t account, const std::string& name, long long value) override;
  void SetSocialLinked(std::int64_t account, bool linked) override;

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
