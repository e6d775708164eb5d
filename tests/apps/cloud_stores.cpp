#include "cloud_stores.hpp"

#include <sqlite3.h>

#include <memory>

#include "pg_cluster.hpp"

namespace cloud_stores {
namespace {

// The test binary's one cluster: started by the first test that asks, stopped after the last.
class ClusterEnvironment : public ::testing::Environment {
 public:
  pg_cluster::Cluster& Shared() {
    if (!cluster_) cluster_ = std::make_unique<pg_cluster::Cluster>(Settings());
    return *cluster_;
  }
  void TearDown() override { cluster_.reset(); }

 private:
  // Speed over durability: the data lives for one test binary's run.
  static std::vector<std::string> Settings() {
    return {"fsync=off", "synchronous_commit=off", "full_page_writes=off"};
  }

  std::unique_ptr<pg_cluster::Cluster> cluster_;
};

ClusterEnvironment* const environment =
    static_cast<ClusterEnvironment*>(::testing::AddGlobalTestEnvironment(new ClusterEnvironment));

}  // namespace

void PrintTo(StoreKind kind, std::ostream* out) {
  *out << (kind == StoreKind::kSqlite ? "SQLite" : "PostgreSQL");
}

std::string KindName(const ::testing::TestParamInfo<StoreKind>& info) {
  return info.param == StoreKind::kSqlite ? "Sqlite" : "Postgres";
}

std::string NewDatabase(StoreKind kind, const std::filesystem::path& folder, std::string& why) {
  if (kind == StoreKind::kSqlite) return (folder / "cloud.db").string();
  pg_cluster::Cluster& cluster = environment->Shared();
  if (!cluster.running()) {
    why = "no PostgreSQL to test with: " + cluster.error();
    return "";
  }
  const std::string url = cluster.NewDatabase();
  if (url.empty()) why = "cannot make a PostgreSQL database: " + cluster.error();
  return url;
}

bool NotInstalled(StoreKind kind) {
  return kind == StoreKind::kPostgres && pg_cluster::Cluster::FindBinaries().empty();
}

void RunSql(StoreKind kind, const std::string& database, const std::string& sql) {
  if (kind == StoreKind::kPostgres) {
    const std::string error = pg_cluster::RunSql(database, sql);
    EXPECT_EQ(error, "") << sql;
    return;
  }
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(database.c_str(), &db), SQLITE_OK);
  char* error = nullptr;
  const int result = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error);
  EXPECT_EQ(result, SQLITE_OK) << (error ? error : "");
  sqlite3_free(error);
  sqlite3_close(db);
}

}  // namespace cloud_stores
