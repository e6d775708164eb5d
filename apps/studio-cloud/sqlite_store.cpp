#include "sqlite_store.hpp"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <iostream>
#include <stdexcept>
#include <unordered_map>
#include <utility>

namespace cloud {
namespace {

// How long a connection waits for a lock held by another process (an admin run, a checkpoint)
// before it gives up with "database is locked".
constexpr int kBusyTimeoutMs = 5000;

constexpr const char* kSchema = R"sql(
CREATE TABLE IF NOT EXISTS accounts (
  id INTEGER PRIMARY KEY,
  device_hash TEXT NOT NULL UNIQUE,
  player_id TEXT NOT NULL UNIQUE,
  social_linked INTEGER NOT NULL DEFAULT 0
);
CREATE TABLE IF NOT EXISTS sessions (
  token_hash TEXT PRIMARY KEY,
  account_id INTEGER NOT NULL UNIQUE REFERENCES accounts(id),
  started_at INTEGER NOT NULL
);
CREATE TABLE IF NOT EXISTS records (
  account_id INTEGER NOT NULL REFERENCES accounts(id),
  key TEXT NOT NULL,
  value TEXT NOT NULL,
  PRIMARY KEY (account_id, key)
);
CREATE TABLE IF NOT EXISTS statistics (
  account_id INTEGER NOT NULL REFERENCES accounts(id),
  name TEXT NOT NULL,
  value INTEGER NOT NULL,
  version INTEGER NOT NULL,
  PRIMARY KEY (account_id, name)
);
)sql";

// The earlier layout kept device ids as they are and sessions without their start. Its tables
// are rebuilt: the new ones are filled, the old ones dropped and the new ones take their names.
constexpr const char* kHasOldLayout =
    "SELECT 1 FROM pragma_table_info('accounts') WHERE name = 'device_id'";
constexpr const char* kMigrationTables = R"sql(
CREATE TABLE accounts_hashed (
  id INTEGER PRIMARY KEY,
  device_hash TEXT NOT NULL UNIQUE,
  player_id TEXT NOT NULL UNIQUE,
  social_linked INTEGER NOT NULL DEFAULT 0
);
CREATE TABLE sessions_timed (
  token_hash TEXT PRIMARY KEY,
  account_id INTEGER NOT NULL UNIQUE REFERENCES accounts(id),
  started_at INTEGER NOT NULL
);
)sql";
constexpr const char* kOldAccounts = "SELECT id, device_id, player_id, social_linked FROM accounts";
constexpr const char* kInsertHashedAccount =
    "INSERT INTO accounts_hashed (id, device_hash, player_id, social_linked) VALUES (?, ?, ?, ?)";
// Sessions of the old layout count as started now, so none ends early.
constexpr const char* kCopySessions =
    "INSERT INTO sessions_timed (token_hash, account_id, started_at) "
    "SELECT token_hash, account_id, ? FROM sessions";
constexpr const char* kSwapTables = R"sql(
DROP TABLE sessions;
DROP TABLE accounts;
ALTER TABLE accounts_hashed RENAME TO accounts;
ALTER TABLE sessions_timed RENAME TO sessions;
)sql";

// The statements, each prepared at most once per connection (the cache is keyed by these
// pointers, so every query names one of them).
constexpr const char* kBegin = "BEGIN IMMEDIATE";
constexpr const char* kCommit = "COMMIT";
constexpr const char* kRollback = "ROLLBACK";
constexpr const char* kSavepoint = "SAVEPOINT one_write";
constexpr const char* kReleaseSavepoint = "RELEASE one_write";
constexpr const char* kRollbackToSavepoint = "ROLLBACK TO one_write";
constexpr const char* kInsertAccount =
    "INSERT INTO accounts (device_hash, player_id) VALUES (?, ?) "
    "ON CONFLICT (device_hash) DO NOTHING";
constexpr const char* kFindAccount =
    "SELECT id, player_id, social_linked FROM accounts WHERE device_hash = ?";
// The account's earlier session goes: account_id is unique, so REPLACE removes its row.
constexpr const char* kReplaceSession =
    "INSERT OR REPLACE INTO sessions (token_hash, account_id, started_at) VALUES (?, ?, ?)";
constexpr const char* kFindSession =
    "SELECT account_id FROM sessions WHERE token_hash = ? AND started_at > ?";
// Bytes, not characters: a text's length counts characters.
constexpr const char* kStoredBytes =
    "SELECT COALESCE(SUM(length(CAST(key AS BLOB)) + length(CAST(value AS BLOB))), 0) "
    "FROM records WHERE account_id = ?";
constexpr const char* kSelectRecords = "SELECT key, value FROM records WHERE account_id = ?";
constexpr const char* kUpsertRecord =
    "INSERT INTO records (account_id, key, value) VALUES (?, ?, ?) "
    "ON CONFLICT (account_id, key) DO UPDATE SET value = excluded.value";
constexpr const char* kSelectStatistics =
    "SELECT name, value, version FROM statistics WHERE account_id = ? ORDER BY name";
constexpr const char* kUpsertStatistic =
    "INSERT INTO statistics (account_id, name, value, version) VALUES (?, ?, ?, 1) "
    "ON CONFLICT (account_id, name) DO UPDATE SET value = excluded.value, "
    "version = version + (value <> excluded.value)";
constexpr const char* kUpdateSocialLinked = "UPDATE accounts SET social_linked = ? WHERE id = ?";

}  // namespace

// One SQLite connection, used by one thread at a time, with its prepared statements.
class SqliteStore::Connection {
 public:
  Connection(const std::string& path, bool writer) {
    const int flags =
        SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX | (writer ? SQLITE_OPEN_CREATE : 0);
    if (sqlite3_open_v2(path.c_str(), &db_, flags, nullptr) != SQLITE_OK) {
      std::string message = db_ ? sqlite3_errmsg(db_) : "out of memory";
      sqlite3_close(db_);
      db_ = nullptr;
      throw std::runtime_error("cannot open database " + path + ": " + message);
    }
    sqlite3_busy_timeout(db_, kBusyTimeoutMs);
    if (writer) {
      // Foreign keys are turned on once the layout is current (see the constructor).
      Execute("PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;");
    } else {
      Execute("PRAGMA query_only=ON;");
    }
  }
  ~Connection() {
    for (auto& [sql, statement] : statements_) sqlite3_finalize(statement);
    sqlite3_close(db_);
  }
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  void Execute(const char* sql) {
    char* error = nullptr;
    if (sqlite3_exec(db_, sql, nullptr, nullptr, &error) != SQLITE_OK) {
      std::string message = error ? error : sqlite3_errmsg(db_);
      sqlite3_free(error);
      throw std::runtime_error(message);
    }
  }

  // The statement of `sql`, prepared on first use.
  sqlite3_stmt* Prepared(const char* sql) {
    auto [slot, added] = statements_.try_emplace(sql, nullptr);
    if (added && sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, &slot->second,
                                    nullptr) != SQLITE_OK) {
      statements_.erase(slot);
      Throw();
    }
    return slot->second;
  }

  int Changes() const { return sqlite3_changes(db_); }
  sqlite3* Handle() const { return db_; }
  [[noreturn]] void Throw() const { throw std::runtime_error(sqlite3_errmsg(db_)); }

 private:
  sqlite3* db_ = nullptr;
  std::unordered_map<const char*, sqlite3_stmt*> statements_;
};

namespace {

// One run of a connection's prepared statement: binds by position (from 1) and steps through
// its rows. It resets the statement when it ends, so that no read stays open (an open read
// would keep seeing an old snapshot and hold back the WAL's checkpoints).
class Query {
 public:
  template <class Connection>
  Query(Connection& connection, const char* sql) : statement_(connection.Prepared(sql)) {}
  ~Query() {
    sqlite3_reset(statement_);
    sqlite3_clear_bindings(statement_);
  }
  Query(const Query&) = delete;
  Query& operator=(const Query&) = delete;

  Query& Bind(int index, const std::string& text) {
    Check(sqlite3_bind_text(statement_, index, text.data(), static_cast<int>(text.size()),
                            SQLITE_STATIC));
    return *this;
  }
  Query& Bind(int index, long long number) {
    Check(sqlite3_bind_int64(statement_, index, number));
    return *this;
  }
  // True while there is a row to read.
  bool Step() {
    const int result = sqlite3_step(statement_);
    if (result == SQLITE_ROW) return true;
    if (result != SQLITE_DONE) Throw();
    return false;
  }
  // Runs a statement that returns no rows.
  void Run() {
    while (Step()) {
    }
  }

  long long Int(int column) const { return sqlite3_column_int64(statement_, column); }
  std::string Text(int column) const {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement_, column));
    return text ? std::string(text, sqlite3_column_bytes(statement_, column)) : std::string();
  }

 private:
  void Check(int result) {
    if (result != SQLITE_OK) Throw();
  }
  [[noreturn]] void Throw() const {
    throw std::runtime_error(sqlite3_errmsg(sqlite3_db_handle(statement_)));
  }

  sqlite3_stmt* statement_;
};

}  // namespace

class SqliteStore::ReaderLease {
 public:
  ReaderLease(SqliteStore& store, std::unique_ptr<Connection> connection)
      : store_(store), connection_(std::move(connection)) {}
  ~ReaderLease() {
    std::lock_guard lock(store_.readers_mutex_);
    store_.idle_readers_.push_back(std::move(connection_));
  }
  ReaderLease(const ReaderLease&) = delete;
  ReaderLease& operator=(const ReaderLease&) = delete;

  Connection& operator*() { return *connection_; }

 private:
  SqliteStore& store_;
  std::unique_ptr<Connection> connection_;
};

namespace {

std::int64_t UnixSeconds() {
  return std::chrono::duration_cast<std::chrono::seconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

// Makes the database and its journals readable by their owner alone: the file holds every
// player's data. A new database is created that way; SQLite gives its journals the database's
// mode.
void MakePrivate(const std::string& path) {
  if (path.empty() || path == ":memory:" || path.starts_with("file:")) return;  // SQLite's own names
  const int created = open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (created >= 0) {
    close(created);
    return;
  }
  for (const char* suffix : {"", "-wal", "-shm", "-journal"}) {
    const std::string file = path + suffix;
    struct stat status {};
    if (stat(file.c_str(), &status) != 0 || (status.st_mode & 077) == 0) continue;
    if (chmod(file.c_str(), status.st_mode & 0700) == 0) {
      std::clog << "studio-cloud: " << file << " was readable by others; now only its owner's\n";
    } else {
      std::clog << "studio-cloud: warning: cannot make " << file << " private\n";
    }
  }
}

}  // namespace

SqliteStore::SqliteStore(const std::string& path, const StoreSettings& settings)
    : path_(path), settings_(settings) {
  // SQLite counts its memory use under one process-wide mutex by default, which every
  // connection of every handler thread would take on each allocation.
  static const bool configured = [] {
    sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
    return true;
  }();
  (void)configured;
  MakePrivate(path);
  writer_ = std::make_unique<Connection>(path, true);
  MigrateOldLayout();
  writer_->Execute("PRAGMA foreign_keys=ON;");
  writer_->Execute(kSchema);
}

void SqliteStore::MigrateOldLayout() {
  if (!Query(*writer_, kHasOldLayout).Step()) return;
  // Dropping the old accounts table must not cascade to the records that point at its ids;
  // the ids are kept, so every reference holds again once the new table takes its name.
  writer_->Execute("PRAGMA foreign_keys=OFF;");
  Query(*writer_, kBegin).Run();
  try {
    writer_->Execute(kMigrationTables);
    {
      Query accounts(*writer_, kOldAccounts);  // ends with the block, before its table goes
      while (accounts.Step()) {
        const std::string device_hash = Sha256Hex(accounts.Text(1));
        const std::string player_id = accounts.Text(2);
        Query(*writer_, kInsertHashedAccount)
            .Bind(1, accounts.Int(0))
            .Bind(2, device_hash)
            .Bind(3, player_id)
            .Bind(4, accounts.Int(3))
            .Run();
      }
    }
    Query(*writer_, kCopySessions).Bind(1, static_cast<long long>(UnixSeconds())).Run();
    writer_->Execute(kSwapTables);
    Query(*writer_, kCommit).Run();
  } catch (...) {
    sqlite3_exec(writer_->Handle(), kRollback, nullptr, nullptr, nullptr);
    throw;
  }
  std::clog << "studio-cloud: converted " << path_
            << " to keep hashes of device ids instead of the ids\n";
}

SqliteStore::~SqliteStore() = default;

SqliteStore::ReaderLease SqliteStore::BorrowReader() {
  {
    std::lock_guard lock(readers_mutex_);
    if (!idle_readers_.empty()) {
      std::unique_ptr<Connection> reader = std::move(idle_readers_.back());
      idle_readers_.pop_back();
      return ReaderLease(*this, std::move(reader));
    }
  }
  // Every reader is busy: one more joins the pool (opened outside the lock; it is slow).
  return ReaderLease(*this, std::make_unique<Connection>(path_, false));
}

Account SqliteStore::FindOrCreateAccount(const std::string& device_id,
                                         const std::string& new_player_id) {
  std::lock_guard lock(writer_mutex_);
  const std::string device_hash = Sha256Hex(device_id);
  Query(*writer_, kInsertAccount).Bind(1, device_hash).Bind(2, new_player_id).Run();
  const bool created = writer_->Changes() > 0;

  Query find(*writer_, kFindAccount);
  find.Bind(1, device_hash);
  if (!find.Step()) throw std::runtime_error("account vanished while logging in");
  return {find.Int(0), find.Text(1), find.Int(2) != 0, created};
}

void SqliteStore::StartSession(std::int64_t account, const std::string& token_hash) {
  std::lock_guard lock(writer_mutex_);
  Query(*writer_, kReplaceSession)
      .Bind(1, token_hash)
      .Bind(2, account)
      .Bind(3, static_cast<long long>(UnixSeconds()))
      .Run();
}

std::optional<std::int64_t> SqliteStore::AccountOfSession(const std::string& token_hash) {
  ReaderLease reader = BorrowReader();
  Query find(*reader, kFindSession);
  find.Bind(1, token_hash)
      .Bind(2, static_cast<long long>(UnixSeconds() - settings_.session_lifetime_seconds));
  if (!find.Step()) return std::nullopt;
  return find.Int(0);
}

std::map<std::string, std::string> SqliteStore::Records(std::int64_t account) {
  ReaderLease reader = BorrowReader();
  Query select(*reader, kSelectRecords);
  select.Bind(1, account);
  std::map<std::string, std::string> records;
  while (select.Step()) records.emplace(select.Text(0), select.Text(1));
  return records;
}

void SqliteStore::WriteRecords(std::int64_t account,
                               const std::map<std::string, std::string>& records) {
  PendingWrite mine{account, &records, false, nullptr};
  std::unique_lock lock(group_mutex_);
  next_group_.push_back(&mine);
  while (!mine.done) {
    if (committing_) {
      group_committed_.wait(lock);
      continue;
    }
    // No commit runs: this caller commits everything waiting, its own write among it.
    committing_ = true;
    std::vector<PendingWrite*> group;
    group.swap(next_group_);
    lock.unlock();
    CommitGroup(group);
    lock.lock();
    for (PendingWrite* write : group) write->done = true;
    committing_ = false;
    group_committed_.notify_all();
  }
  if (mine.error) std::rethrow_exception(mine.error);
}

void SqliteStore::CommitGroup(const std::vector<PendingWrite*>& group) {
  std::lock_guard lock(writer_mutex_);
  try {
    Query(*writer_, kBegin).Run();
    try {
      const bool alone = group.size() == 1;  // its transaction is all the savepoint it needs
      for (PendingWrite* write : group) {
        if (alone) {
          WriteWithinQuota(*write);
          continue;
        }
        Query(*writer_, kSavepoint).Run();
        try {
          WriteWithinQuota(*write);
        } catch (const std::runtime_error&) {
          write->error = std::current_exception();
          Query(*writer_, kRollbackToSavepoint).Run();
        }
        Query(*writer_, kReleaseSavepoint).Run();
      }
      Query(*writer_, kCommit).Run();
    } catch (...) {
      sqlite3_exec(writer_->Handle(), kRollback, nullptr, nullptr, nullptr);
      throw;
    }
  } catch (...) {
    // Nothing of the group was kept: every write fails, with the first error met.
    const std::exception_ptr error = std::current_exception();
    for (PendingWrite* write : group) {
      if (!write->error) write->error = error;
    }
  }
}

void SqliteStore::WriteWithinQuota(const PendingWrite& write) {
  const auto stored = [&] {
    Query sum(*writer_, kStoredBytes);
    sum.Bind(1, write.account);
    sum.Step();
    return static_cast<std::size_t>(sum.Int(0));
  };
  const std::size_t before = stored();
  for (const auto& [key, value] : *write.records) {
    Query(*writer_, kUpsertRecord).Bind(1, write.account).Bind(2, key).Bind(3, value).Run();
  }
  // A write that does not grow the records is kept even over the quota (it may have been
  // lowered since they were written).
  const std::size_t after = stored();
  if (after > settings_.quota_bytes && after > before) {
    throw QuotaExceeded("the player's records would take " + std::to_string(after) +
                        " bytes, over the quota of " + std::to_string(settings_.quota_bytes));
  }
}

std::vector<Statistic> SqliteStore::Statistics(std::int64_t account) {
  ReaderLease reader = BorrowReader();
  Query select(*reader, kSelectStatistics);
  select.Bind(1, account);
  std::vector<Statistic> statistics;
  while (select.Step()) statistics.push_back({select.Text(0), select.Int(1), select.Int(2)});
  return statistics;
}

void SqliteStore::SetStatistic(std::int64_t account, const std::string& name, long long value) {
  std::lock_guard lock(writer_mutex_);
  Query(*writer_, kUpsertStatistic).Bind(1, account).Bind(2, name).Bind(3, value).Run();
}

void SqliteStore::SetSocialLinked(std::int64_t account, bool linked) {
  std::lock_guard lock(writer_mutex_);
  Query(*writer_, kUpdateSocialLinked).Bind(1, linked ? 1LL : 0LL).Bind(2, account).Run();
}

}  // namespace cloud
