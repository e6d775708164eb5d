#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "store.hpp"

namespace cloud {

// The service's store in a PostgreSQL database, reached through libpq at a connection URL
// (postgresql://user@host:port/dbname; a password comes from the URL or the usual PGPASSWORD and
// ~/.pgpass, and is never logged). Several services may share the database: the tables are
// created on first use, in one transaction under an advisory lock, and every change is one
// transaction of its own, so concurrent writers never lose a write. A record write locks its
// player's account row first, which makes the quota check hold across services. Session times
// come from the database's clock, the one clock every service shares. Record keys and values
// are kept as bytes, exactly as they came.
//
// Handler threads borrow a connection from a pool that grows to
// StoreSettings::database_connections; beyond that they wait for one to come back. A connection
// that broke is dropped when it comes back, and the next borrower opens a new one.
class PostgresStore : public Store {
 public:
  PostgresStore(const std::string& url, const StoreSettings& settings = {});
  ~PostgresStore() override;
  PostgresStore(const PostgresStore&) = delete;
  PostgresStore& operator=(const PostgresStore&) = delete;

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
  // A connection taken from the pool; it goes back (or, broken, away) when the lease ends.
  class Lease;

  Lease Borrow();
  void CreateSchema();

  std::string url_;
  StoreSettings settings_;
  std::mutex pool_mutex_;
  std::condition_variable connection_returned_;
  std::vector<std::unique_ptr<Connection>> idle_;
  std::size_t open_ = 0;  // idle and lent together
};

}  // namespace cloud
