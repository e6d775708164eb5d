/*
 * Keeps accounts, sessions, records and statistics in PostgreSQL tables, using fixed SQL texts
 * with separate parameters. A store method borrows a Lease on a pooled connection, passes SQL and
 * Params to Connection::Run and decodes the Rows that come back; a database error arrives as an
 * exception instead. When the method ends, the lease returns the connection to the pool or drops
 * it. Schema creation and record writes wrap their statements in a Transaction, while the other
 * methods let each statement commit by itself. Threads share the idle list and the open count,
 * both guarded by pool_mutex_.
 */
#include "postgres_store.hpp"

#include <endian.h>
#include <libpq-fe.h>

#include <cstring>
#include <initializer_list>
#include <stdexcept>
#include <utility>

namespace cloud {
namespace {

// Type oids of the parameters, as PostgreSQL numbers them.
constexpr Oid kBoolOid = 16;
constexpr Oid kByteaOid = 17;
constexpr Oid kInt8Oid = 20;
constexpr Oid kTextOid = 25;

// Services starting at once on a new database create its tables one after the other.
constexpr const char* kLockSchema = "SELECT pg_advisory_xact_lock(875001)";
// The accounts table comes first because the others reference it. Each table is a separate entry
// since PQexecParams accepts one statement per call. IF NOT EXISTS leaves an existing table as it
// is, so editing a column here does not change databases already created.
constexpr const char* kSchema[] = {
    R"sql(CREATE TABLE IF NOT EXISTS accounts (
  id BIGINT GENERATED ALWAYS AS IDENTITY PRIMARY KEY,
  device_hash TEXT NOT NULL UNIQUE,
  player_id TEXT NOT NULL UNIQUE,
  social_linked BOOLEAN NOT NULL DEFAULT FALSE
))sql",
    R"sql(CREATE TABLE IF NOT EXISTS sessions (
  token_hash TEXT PRIMARY KEY,
  account_id BIGINT NOT NULL UNIQUE REFERENCES accounts(id),
  started_at BIGINT NOT NULL
))sql",
    R"sql(CREATE TABLE IF NOT EXISTS records (
  account_id BIGINT NOT NULL REFERENCES accounts(id),
  key BYTEA NOT NULL,
  value BYTEA NOT NULL,
  PRIMARY KEY (account_id, key)
))sql",
    R"sql(CREATE TABLE IF NOT EXISTS statistics (
  account_id BIGINT NOT NULL REFERENCES accounts(id),
  name TEXT NOT NULL,
  value BIGINT NOT NULL,
  version BIGINT NOT NULL,
  PRIMARY KEY (account_id, name)
))sql",
};

// A conflict on device_hash returns no row, which is how the caller tells an existing account from
// a new one. A clash on player_id is not covered by the conflict target and fails as an error.
constexpr const char* kInsertAccount =
    "INSERT INTO accounts (device_hash, player_id) VALUES ($1, $2) "
    "ON CONFLICT (device_hash) DO NOTHING RETURNING id, player_id, social_linked";
constexpr const char* kFindAccount =
    "SELECT id, player_id, social_linked FROM accounts WHERE device_hash = $1";
// The account's earlier session goes: account_id is unique.
constexpr const char* kReplaceSession =
    "INSERT INTO sessions (token_hash, account_id, started_at) "
    "VALUES ($1, $2, EXTRACT(EPOCH FROM now())::BIGINT) "
    "ON CONFLICT (account_id) DO UPDATE SET token_hash = excluded.token_hash, "
    "started_at = excluded.started_at";
// The comparison is strict: with a lifetime of 2592000 seconds, a session started at 1000 still
// counts at 2592999 and no longer at 2593000. An expired row stays until the account's next login
// replaces it.
constexpr const char* kFindSession =
    "SELECT account_id FROM sessions WHERE token_hash = $1 "
    "AND started_at > EXTRACT(EPOCH FROM now())::BIGINT - $2";
// One record write of a player at a time, on every service: the quota check sees all others.
constexpr const char* kLockAccount = "SELECT id FROM accounts WHERE id = $1 FOR UPDATE";
// SUM over no rows is NULL, which COALESCE turns into 0; the cast guarantees the eight-byte number
// that Rows::Int insists on.
constexpr const char* kStoredBytes =
    "SELECT COALESCE(SUM(octet_length(key) + octet_length(value)), 0)::BIGINT "
    "FROM records WHERE account_id = $1";
constexpr const char* kSelectRecords = "SELECT key, value FROM records WHERE account_id = $1";
// Writes one record and returns by how many bytes the player's records grew (less than zero when
// they shrank). The old row is read before the write: its account's lock keeps others out.
constexpr const char* kUpsertRecord =
    "WITH old AS (SELECT octet_length(key) + octet_length(value) AS bytes FROM records "
    "WHERE account_id = $1 AND key = $2) "
    "INSERT INTO records (account_id, key, value) VALUES ($1, $2, $3) "
    "ON CONFLICT (account_id, key) DO UPDATE SET value = excluded.value "
    "RETURNING (octet_length(records.key) + octet_length(records.value) - "
    "COALESCE((SELECT bytes FROM old), 0))::BIGINT";
// Byte order, as SQLite sorts them, whatever the database's collation.
constexpr const char* kSelectStatistics =
    "SELECT name, value, version FROM statistics WHERE account_id = $1 ORDER BY name COLLATE \"C\"";
// The version counts changes of value, not writes: setting 5, 5 and then 7 gives versions 1, 1 and
// 2.
constexpr const char* kUpsertStatistic =
    "INSERT INTO statistics (account_id, name, value, version) VALUES ($1, $2, $3, 1) "
    "ON CONFLICT (account_id, name) DO UPDATE SET value = excluded.value, "
    "version = statistics.version + "
    "CASE WHEN statistics.value <> excluded.value THEN 1 ELSE 0 END";
constexpr const char* kUpdateSocialLinked = "UPDATE accounts SET social_linked = $1 WHERE id = $2";

// One parameter of a query, sent in binary form: its bytes go as they are, never into the SQL.
struct Param {
  Oid type;
  // An owned copy, so the pointers Run hands to libpq stay valid for the whole call.
  std::string bytes;

  static Param Text(const std::string& text) { return {kTextOid, text}; }
  static Param Bytes(const std::string& bytes) { return {kByteaOid, bytes}; }
  // A binary BIGINT is eight bytes, most significant first: 258 is sent as six zero bytes, then 1
  // and 2. Negative numbers keep their bit pattern through the unsigned cast.
  static Param Int(long long number) {
    const std::uint64_t big_endian = htobe64(static_cast<std::uint64_t>(number));
    std::string bytes(sizeof big_endian, '\0');
    std::memcpy(bytes.data(), &big_endian, sizeof big_endian);
    return {kInt8Oid, bytes};
  }
  static Param Bool(bool value) { return {kBoolOid, std::string(1, value ? '\1' : '\0')}; }
};

// A query's rows, in binary form.
class Rows {
 public:
  explicit Rows(PGresult* result) : result_(result) {}
  ~Rows() { PQclear(result_); }
  // The moved-from object holds null, which PQclear ignores, so the result is freed once.
  Rows(Rows&& other) noexcept : result_(std::exchange(other.result_, nullptr)) {}
  Rows(const Rows&) = delete;
  Rows& operator=(const Rows&) = delete;
  Rows& operator=(Rows&&) = delete;

  int size() const { return PQntuples(result_); }
  // Copies by length rather than up to a NUL, since record keys and values may contain one. The
  // copy also outlives the result.
  std::string Bytes(int row, int column) const {
    return std::string(PQgetvalue(result_, row, column),
                       static_cast<std::size_t>(PQgetlength(result_, row, column)));
  }
  long long Int(int row, int column) const {
    std::uint64_t big_endian = 0;
    // A narrower integer type or an SQL NULL, whose length is 0, is refused here instead of being
    // read as a wrong number.
    if (PQgetlength(result_, row, column) != sizeof big_endian) {
      throw std::runtime_error("the database answered a number of an unexpected size");
    }
    std::memcpy(&big_endian, PQgetvalue(result_, row, column), sizeof big_endian);
    return static_cast<long long>(be64toh(big_endian));
  }
  bool Bool(int row, int column) const {
    return PQgetlength(result_, row, column) == 1 && *PQgetvalue(result_, row, column) != 0;
  }

 private:
  PGresult* result_;
};

void IgnoreNotice(void*, const char*) {}  // "relation already exists, skipping" and the like

// Throws the database's error for a failed result, which it frees.
void ThrowIfFailed(PGconn* connection, PGresult* result) {
  const ExecStatusType status = PQresultStatus(result);
  if (result != nullptr && (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK)) return;
  // Without a result object the reason is found on the connection. The text is copied before
  // PQclear because it lies inside the result being freed.
  std::string message = result ? PQresultErrorMessage(result) : PQerrorMessage(connection);
  PQclear(result);
  while (!message.empty() && message.back() == '\n') message.pop_back();
  throw std::runtime_error(message.empty() ? "the database failed" : message);
}

}  // namespace

// One libpq connection, used by one thread at a time.
class PostgresStore::Connection {
 public:
  explicit Connection(const std::string& url) : connection_(PQconnectdb(url.c_str())) {
    if (connection_ == nullptr) throw std::runtime_error("out of memory");
    if (PQstatus(connection_) != CONNECTION_OK) {
      // libpq's message names the host and the reason, never the password.
      std::string message = PQerrorMessage(connection_);
      // The destructor does not run when a constructor throws, so the connection has to be
      // released here.
      PQfinish(connection_);
      while (!message.empty() && message.back() == '\n') message.pop_back();
      throw std::runtime_error("cannot connect to the database " + RedactedLocation(url) + ": " +
                               message);
    }
    // By default libpq prints notices to stderr, and CREATE TABLE IF NOT EXISTS raises one for
    // each table that is already there.
    PQsetNoticeProcessor(connection_, IgnoreNotice, nullptr);
  }
  ~Connection() { PQfinish(connection_); }
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  // Runs one statement with its parameters; throws the database's error.
  Rows Run(const char* sql, std::initializer_list<Param> params = {}) {
    std::vector<Oid> types;
    std::vector<const char*> values;
    std::vector<int> lengths;
    const std::vector<int> binary(params.size(), 1);
    for (const Param& param : params) {
      types.push_back(param.type);
      // An empty string still yields a non-null pointer, so it is stored as an empty value; a null
      // pointer would mean SQL NULL.
      values.push_back(param.bytes.data());
      lengths.push_back(static_cast<int>(param.bytes.size()));
    }
    // The final 1 asks for results in binary form, which the decoding in Rows depends on.
    PGresult* result = PQexecParams(connection_, sql, static_cast<int>(params.size()), types.data(),
                                    values.data(), lengths.data(), binary.data(), 1);
    ThrowIfFailed(connection_, result);
    return Rows(result);
  }

  // A connection that broke, or that was left inside a transaction, is not lent again.
  bool Reusable() const {
    // The status is only what libpq last noticed: a connection cut while idle still passes and
    // fails at its next statement. PQTRANS_IDLE also rules out a failed transaction whose ROLLBACK
    // did not get through.
    return PQstatus(connection_) == CONNECTION_OK &&
           PQtransactionStatus(connection_) == PQTRANS_IDLE;
  }

 private:
  PGconn* connection_;
};

namespace {

// BEGIN … COMMIT on one connection; rolled back unless committed.
template <class Connection>
class Transaction {
 public:
  // If BEGIN throws, the object was never built and no ROLLBACK follows. The connection type is a
  // template parameter because the nested class is private to PostgresStore and cannot be named
  // here.
  explicit Transaction(Connection& connection) : connection_(connection) {
    connection_.Run("BEGIN");
  }
  ~Transaction() {
    if (committed_) return;
    // The error must not leave the destructor, which may be running while another exception
    // unwinds; that would end the program.
    try {
      connection_.Run("ROLLBACK");
    } catch (const std::runtime_error&) {
      // A broken connection rolls back by itself; the pool drops it.
    }
  }
  Transaction(const Transaction&) = delete;
  Transaction& operator=(const Transaction&) = delete;

  void Commit() {
    connection_.Run("COMMIT");
    // Set only once COMMIT has succeeded, so a failed one is still followed by a ROLLBACK.
    committed_ = true;
  }

 private:
  Connection& connection_;
  bool committed_ = false;
};

}  // namespace

// Owns one lent connection and its place in open_. It can be neither copied nor moved; Borrow
// constructs it directly in the caller's variable. Declare it before any Transaction on it, so
// that the rollback runs before the connection goes back.
class PostgresStore::Lease {
 public:
  Lease(PostgresStore& store, std::unique_ptr<Connection> connection)
      : store_(store), connection_(std::move(connection)) {}
  ~Lease() {
    std::lock_guard lock(store_.pool_mutex_);
    if (connection_->Reusable()) {
      store_.idle_.push_back(std::move(connection_));
    } else {
      connection_.reset();
      // Frees the place of the dropped connection, which lets a waiting borrower open a new one.
      --store_.open_;
    }
    // One waiter is enough, because a lease frees either one connection or one place.
    store_.connection_returned_.notify_one();
  }
  Lease(const Lease&) = delete;
  Lease& operator=(const Lease&) = delete;

  Connection& operator*() { return *connection_; }
  Connection* operator->() { return connection_.get(); }

 private:
  PostgresStore& store_;
  std::unique_ptr<Connection> connection_;
};

PostgresStore::PostgresStore(const std::string& url, const StoreSettings& settings)
    : url_(url), settings_(settings) {
  // With a limit of 0 the wait in Borrow would never end.
  if (settings_.database_connections == 0) settings_.database_connections = 1;
  // Borrows the first connection, so a wrong URL or an unreachable database throws from the
  // constructor rather than at the first request.
  CreateSchema();
}

// Defined here because destroying idle_ needs the complete Connection class, which the header only
// declares.
PostgresStore::~PostgresStore() = default;

void PostgresStore::CreateSchema() {
  Lease connection = Borrow();
  Transaction transaction(*connection);
  // Has to be the first statement: IF NOT EXISTS alone does not keep two simultaneous creators
  // from colliding. The lock is released when the transaction ends.
  connection->Run(kLockSchema);
  for (const char* table : kSchema) connection->Run(table);
  transaction.Commit();
}

// Blocks while every allowed connection is lent, so a method must not borrow again while it holds
// a lease: with a limit of 1 it would wait for itself.
PostgresStore::Lease PostgresStore::Borrow() {
  {
    std::unique_lock lock(pool_mutex_);
    connection_returned_.wait(
        lock, [&] { return !idle_.empty() || open_ < settings_.database_connections; });
    if (!idle_.empty()) {
      std::unique_ptr<Connection> connection = std::move(idle_.back());
      idle_.pop_back();
      return Lease(*this, std::move(connection));
    }
    // Counted before the mutex is released, so that others cannot exceed the limit while this
    // connection is being opened.
    ++open_;  // this borrower opens one more (outside the lock; it is slow)
  }
  try {
    return Lease(*this, std::make_unique<Connection>(url_));
  } catch (...) {
    std::lock_guard lock(pool_mutex_);
    // Gives the reserved place back; otherwise each failed attempt would shrink the pool for good.
    --open_;
    connection_returned_.notify_one();
    throw;
  }
}

Account PostgresStore::FindOrCreateAccount(const std::string& device_id,
                                           const std::string& new_player_id) {
  Lease connection = Borrow();
  const std::string device_hash = Sha256Hex(device_id);
  // When two logins of a new device race, the second insert waits for the first to commit and then
  // returns no row. The lookup below is a new statement, so it sees the account the other login
  // made.
  const Rows inserted =
      connection->Run(kInsertAccount, {Param::Text(device_hash), Param::Text(new_player_id)});
  if (inserted.size() == 1) {
    return {inserted.Int(0, 0), inserted.Bytes(0, 1), inserted.Bool(0, 2), true};
  }
  const Rows found = connection->Run(kFindAccount, {Param::Text(device_hash)});
  if (found.size() != 1) throw std::runtime_error("account vanished while logging in");
  return {found.Int(0, 0), found.Bytes(0, 1), found.Bool(0, 2), false};
}

// One statement swaps the old token for the new, so there is no moment with two valid sessions. An
// unknown account violates the foreign key and throws.
void PostgresStore::StartSession(std::int64_t account, const std::string& token_hash) {
  Lease connection = Borrow();
  connection->Run(kReplaceSession, {Param::Text(token_hash), Param::Int(account)});
}

// Unknown and expired tokens give the same empty result.
std::optional<std::int64_t> PostgresStore::AccountOfSession(const std::string& token_hash) {
  Lease connection = Borrow();
  const Rows found = connection->Run(
      kFindSession, {Param::Text(token_hash), Param::Int(settings_.session_lifetime_seconds)});
  if (found.size() == 0) return std::nullopt;
  return found.Int(0, 0);
}

std::map<std::string, std::string> PostgresStore::Records(std::int64_t account) {
  Lease connection = Borrow();
  const Rows rows = connection->Run(kSelectRecords, {Param::Int(account)});
  std::map<std::string, std::string> records;
  for (int row = 0; row < rows.size(); ++row)
    records.emplace(rows.Bytes(row, 0), rows.Bytes(row, 1));
  return records;
}

// Merges the given records into the stored ones: keys not named stay untouched and nothing is
// deleted. Either every record is written or, on any exception, none.
void PostgresStore::WriteRecords(std::int64_t account,
                                 const std::map<std::string, std::string>& records) {
  Lease connection = Borrow();
  Transaction transaction(*connection);
  // The row lock lasts until the transaction ends, so it covers both the writes and the sum below.
  if (connection->Run(kLockAccount, {Param::Int(account)}).size() != 1) {
    throw std::runtime_error("no such account");
  }
  // Net change over all records: cutting one value from 10 bytes to 4 counts -6, and a new 2-byte
  // key with a 5-byte value counts +7, giving 1, so the quota is checked.
  long long growth = 0;
  for (const auto& [key, value] : records) {
    growth += connection
                  ->Run(kUpsertRecord, {Param::Int(account), Param::Bytes(key), Param::Bytes(value)})
                  .Int(0, 0);
  }
  // A write that does not grow the records is kept even over the quota (it may have been
  // lowered since they were written); only one that grows them needs their sum.
  if (growth > 0) {
    const auto after =
        static_cast<std::size_t>(connection->Run(kStoredBytes, {Param::Int(account)}).Int(0, 0));
    // The sum already includes this transaction's own writes, and exactly reaching the quota is
    // allowed. Throwing rolls the writes back, and the server answers 507.
    if (after > settings_.quota_bytes) {
      throw QuotaExceeded("the player's records would take " + std::to_string(after) +
                          " bytes, over the quota of " + std::to_string(settings_.quota_bytes));
    }
  }
  transaction.Commit();
}

std::vector<Statistic> PostgresStore::Statistics(std::int64_t account) {
  Lease connection = Borrow();
  const Rows rows = connection->Run(kSelectStatistics, {Param::Int(account)});
  std::vector<Statistic> statistics;
  for (int row = 0; row < rows.size(); ++row) {
    statistics.push_back({rows.Bytes(row, 0), rows.Int(row, 1), rows.Int(row, 2)});
  }
  return statistics;
}

// The database raises the version within the single statement, so simultaneous writers cannot both
// build on the same old version.
void PostgresStore::SetStatistic(std::int64_t account, const std::string& name, long long value) {
  Lease connection = Borrow();
  connection->Run(kUpsertStatistic, {Param::Int(account), Param::Text(name), Param::Int(value)});
}

void PostgresStore::SetSocialLinked(std::int64_t account, bool linked) {
  Lease connection = Borrow();
  // The flag is the first parameter and the account the second, unlike the other writes by
  // account. An unknown account matches no row and raises no error.
  connection->Run(kUpdateSocialLinked, {Param::Bool(linked), Param::Int(account)});
}

}  // namespace cloud
