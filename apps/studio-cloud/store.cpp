#include "store.hpp"

#include <sqlite3.h>

#include <stdexcept>
#include <utility>

namespace cloud {
namespace {

constexpr int kBusyTimeoutMs = 5000;

constexpr const char* kSchema = R"sql(
CREATE TABLE IF NOT EXISTS accounts (
  id INTEGER PRIMARY KEY,
  device_id TEXT NOT NULL UNIQUE,
  player_id TEXT NOT NULL UNIQUE,
  social_linked INTEGER NOT NULL DEFAULT 0
);
CREATE TABLE IF NOT EXISTS sessions (
  token_hash TEXT PRIMARY KEY,
  account_id INTEGER NOT NULL UNIQUE REFERENCES accounts(id)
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

// One prepared statement; binds by position (from 1) and steps through its rows.
class Statement {
 public:
  Statement(sqlite3* db, const char* sql) : db_(db) {
    if (sqlite3_prepare_v2(db, sql, -1, &statement_, nullptr) != SQLITE_OK) Throw();
  }
  ~Statement() { sqlite3_finalize(statement_); }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  Statement& Bind(int index, const std::string& text) {
    Check(sqlite3_bind_text(statement_, index, text.data(), static_cast<int>(text.size()),
                            SQLITE_TRANSIENT));
    return *this;
  }
  Statement& Bind(int index, long long number) {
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
  // Runs a statement that returns no rows, leaving it ready to be bound and run again.
  void Run() {
    while (Step()) {
    }
    sqlite3_reset(statement_);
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
  [[noreturn]] void Throw() { throw std::runtime_error(sqlite3_errmsg(db_)); }

  sqlite3* db_;
  sqlite3_stmt* statement_ = nullptr;
};

}  // namespace

Store::Store(const std::string& path) {
  if (sqlite3_open(path.c_str(), &db_) != SQLITE_OK) {
    std::string message = db_ ? sqlite3_errmsg(db_) : "out of memory";
    sqlite3_close(db_);
    throw std::runtime_error("cannot open database " + path + ": " + message);
  }
  sqlite3_busy_timeout(db_, kBusyTimeoutMs);
  Execute("PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL; PRAGMA foreign_keys=ON;");
  Execute(kSchema);
}

Store::~Store() {
  sqlite3_close(db_);
}

void Store::Execute(const char* sql) {
  char* error = nullptr;
  if (sqlite3_exec(db_, sql, nullptr, nullptr, &error) != SQLITE_OK) {
    std::string message = error ? error : sqlite3_errmsg(db_);
    sqlite3_free(error);
    throw std::runtime_error(message);
  }
}

Account Store::FindOrCreateAccount(const std::string& device_id, const std::string& new_player_id) {
  std::lock_guard lock(mutex_);
  Statement insert(db_,
                   "INSERT INTO accounts (device_id, player_id) VALUES (?, ?) "
                   "ON CONFLICT (device_id) DO NOTHING");
  insert.Bind(1, device_id).Bind(2, new_player_id).Run();
  const bool created = sqlite3_changes(db_) > 0;

  Statement find(db_, "SELECT id, player_id, social_linked FROM accounts WHERE device_id = ?");
  find.Bind(1, device_id);
  if (!find.Step()) throw std::runtime_error("account vanished while logging in");
  return {find.Int(0), find.Text(1), find.Int(2) != 0, created};
}

void Store::StartSession(std::int64_t account, const std::string& token_hash) {
  std::lock_guard lock(mutex_);
  // The account's earlier session goes: account_id is unique, so REPLACE removes its row.
  Statement replace(db_, "INSERT OR REPLACE INTO sessions (token_hash, account_id) VALUES (?, ?)");
  replace.Bind(1, token_hash).Bind(2, account).Run();
}

std::optional<std::int64_t> Store::AccountOfSession(const std::string& token_hash) {
  std::lock_guard lock(mutex_);
  Statement find(db_, "SELECT account_id FROM sessions WHERE token_hash = ?");
  find.Bind(1, token_hash);
  if (!find.Step()) return std::nullopt;
  return find.Int(0);
}

std::map<std::string, std::string> Store::Records(std::int64_t account) {
  std::lock_guard lock(mutex_);
  Statement select(db_, "SELECT key, value FROM records WHERE account_id = ?");
  select.Bind(1, account);
  std::map<std::string, std::string> records;
  while (select.Step()) records.emplace(select.Text(0), select.Text(1));
  return records;
}

void Store::WriteRecords(std::int64_t account, const std::map<std::string, std::string>& records) {
  std::lock_guard lock(mutex_);
  Execute("BEGIN IMMEDIATE");
  try {
    Statement upsert(db_,
                     "INSERT INTO records (account_id, key, value) VALUES (?, ?, ?) "
                     "ON CONFLICT (account_id, key) DO UPDATE SET value = excluded.value");
    for (const auto& [key, value] : records) {
      upsert.Bind(1, account).Bind(2, key).Bind(3, value).Run();
    }
    Execute("COMMIT");
  } catch (...) {
    sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    throw;
  }
}

std::vector<Statistic> Store::Statistics(std::int64_t account) {
  std::lock_guard lock(mutex_);
  Statement select(db_,
                   "SELECT name, value, version FROM statistics WHERE account_id = ? "
                   "ORDER BY name");
  select.Bind(1, account);
  std::vector<Statistic> statistics;
  while (select.Step()) statistics.push_back({select.Text(0), select.Int(1), select.Int(2)});
  return statistics;
}

void Store::SetStatistic(std::int64_t account, const std::string& name, long long value) {
  std::lock_guard lock(mutex_);
  Statement upsert(db_,
                   "INSERT INTO statistics (account_id, name, value, version) VALUES (?, ?, ?, 1) "
                   "ON CONFLICT (account_id, name) DO UPDATE SET value = excluded.value, "
                   "version = version + (value <> excluded.value)");
  upsert.Bind(1, account).Bind(2, name).Bind(3, value).Run();
}

void Store::SetSocialLinked(std::int64_t account, bool linked) {
  std::lock_guard lock(mutex_);
  Statement update(db_, "UPDATE accounts SET social_linked = ? WHERE id = ?");
  update.Bind(1, linked ? 1LL : 0LL).Bind(2, account).Run();
}

}  // namespace cloud
