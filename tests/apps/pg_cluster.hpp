#pragma once

// A PostgreSQL cluster of its own for tests and benchmarks: made with initdb in a temporary
// folder and served on 127.0.0.1 at a free port, with no socket file. As root (initdb refuses
// root) its programs run as the unprivileged user nobody, which owns the folder.

#include <sys/types.h>

#include <filesystem>
#include <string>
#include <vector>

namespace pg_cluster {

class Cluster {
 public:
  // The folder of PostgreSQL's server programs, /usr/lib/postgresql/<version>/bin (the newest
  // version installed); empty when none has initdb and pg_ctl.
  static std::filesystem::path FindBinaries();

  // Makes and starts the cluster; check running(). `settings` are the server's -c settings
  // ("name=value") on top of the defaults.
  explicit Cluster(const std::vector<std::string>& settings = {});
  // Stops the server (pg_ctl stop, which signals the PID it recorded) and removes the folder.
  ~Cluster();
  Cluster(const Cluster&) = delete;
  Cluster& operator=(const Cluster&) = delete;

  bool running() const { return port_ > 0; }
  const std::string& error() const { return error_; }  // why it is not running
  int port() const { return port_; }

  // The URL of a new empty database, or empty with error() saying why.
  std::string NewDatabase();

 private:
  // Runs a program of the cluster (as its owner) and waits for it; its output goes to the log.
  bool RunProgram(const std::string& program, const std::vector<std::string>& arguments);

  std::filesystem::path binaries_;
  std::filesystem::path folder_;
  uid_t owner_uid_ = 0;
  gid_t owner_gid_ = 0;
  bool as_other_user_ = false;
  int port_ = 0;
  int databases_ = 0;
  std::string error_;
};

// Runs `sql` on the database at `url`; returns the database's error, or empty when it worked.
std::string RunSql(const std::string& url, const std::string& sql);

}  // namespace pg_cluster
