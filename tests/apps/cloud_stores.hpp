#pragma once

// The two stores studio-cloud keeps its data in, for tests that run against both: an SQLite file
// and a PostgreSQL database of the test binary's own cluster.

#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <string>

namespace cloud_stores {

enum class StoreKind { kSqlite, kPostgres };

void PrintTo(StoreKind kind, std::ostream* out);
// "Sqlite" or "Postgres", for the names of parameterised tests.
std::string KindName(const ::testing::TestParamInfo<StoreKind>& info);

// A new, empty database of `kind` for one test: a file in `folder`, or a new database of the
// cluster (started on first use, stopped when the test binary ends). Empty, with `why` saying
// why, when there is none to have.
std::string NewDatabase(StoreKind kind, const std::filesystem::path& folder, std::string& why);

// True when `kind` cannot be tested here at all (PostgreSQL is not installed).
bool NotInstalled(StoreKind kind);

// Runs SQL on a database NewDatabase gave; fails the test with the database's error.
void RunSql(StoreKind kind, const std::string& database, const std::string& sql);

}  // namespace cloud_stores

// Sets `database` to a new one of `kind`; the test skips when that kind is not installed and
// fails when it is but gives no database.
#define CLOUD_STORES_NEW_DATABASE_OR_SKIP(kind, folder, database) \
  do {                                                            \
    std::string why_;                                             \
    database = ::cloud_stores::NewDatabase(kind, folder, why_);   \
    if (database.empty() && ::cloud_stores::NotInstalled(kind)) { \
      GTEST_SKIP() << why_;                                       \
    }                                                             \
    ASSERT_FALSE(database.empty()) << why_;                       \
  } while (false)
