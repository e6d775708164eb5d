/*
 * Brings up a private PostgreSQL server in stages inside the constructor: find the binaries, make
 * the folder, choose the user, run initdb, start with pg_ctl. A stage that fails stores its reason
 * in error_ and leaves port_ at 0, which tells running(), NewDatabase and the destructor that
 * there is no server. RunProgram builds its commands from binaries_, folder_ and the owner fields,
 * so these must be set before its first call. SQL goes through RunSql, which opens a libpq
 * connection for each call.
 */
#include "pg_cluster.hpp"

#include <arpa/inet.h>
#include <fcntl.h>
#include <libpq-fe.h>
#include <netinet/in.h>
#include <pwd.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <system_error>

extern char** environ;

namespace pg_cluster {
namespace {

namespace fs = std::filesystem;

constexpr const char* kUser = "studio";

// A port of 127.0.0.1 that nothing listens on just now.
int FreePort() {
  const int probe = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  int port = 0;
  // The port left at zero makes the kernel pick a free one, and getsockname reads back its choice;
  // if either call fails, the result is 0.
  if (bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
      getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
    port = ntohs(address.sin_port);
  }
  close(probe);
  return port;
}

// Keeps the last 2000 bytes, so a 5000-byte log loses its first 3000; a log that cannot be opened
// gives an empty string.
std::string Tail(const fs::path& log) {
  std::ifstream in(log);
  std::stringstream text;
  text << in.rdbuf();
  const std::string all = text.str();
  return all.size() > 2000 ? all.substr(all.size() - 2000) : all;
}

}  // namespace

fs::path Cluster::FindBinaries() {
  std::error_code error;
  fs::path best;
  int best_version = -1;
  // With the error code, a missing directory ends the loop at once instead of throwing, and the
  // empty path is returned.
  for (const auto& entry : fs::directory_iterator("/usr/lib/postgresql", error)) {
    const fs::path bin = entry.path() / "bin";
    if (!fs::exists(bin / "initdb") || !fs::exists(bin / "pg_ctl")) continue;
    // Compared as numbers, 16 beats 9, which text order would get wrong; 9.6 counts as 9.
    const int version = std::atoi(entry.path().filename().c_str());
    if (version > best_version) {
      best_version = version;
      best = bin;
    }
  }
  return best;
}

Cluster::Cluster(const std::vector<std::string>& settings) : binaries_(FindBinaries()) {
  if (binaries_.empty()) {
    error_ = "PostgreSQL's server programs (/usr/lib/postgresql/<version>/bin) are not installed";
    return;
  }
  std::string pattern = (fs::temp_directory_path() / "studio-pg-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) {
    error_ = "cannot make a temporary folder";
    return;
  }
  folder_ = pattern;
  owner_uid_ = getuid();
  owner_gid_ = getgid();
  if (owner_uid_ == 0) {
    const passwd* nobody = getpwnam("nobody");
    if (nobody == nullptr) {
      error_ = "running as root, and there is no user nobody to run PostgreSQL as";
      return;
    }
    as_other_user_ = true;
    owner_uid_ = nobody->pw_uid;
    owner_gid_ = nobody->pw_gid;
    // mkdtemp opens the folder to its creator alone, so the other user could not enter it without
    // this change.
    if (chown(folder_.c_str(), owner_uid_, owner_gid_) != 0) {
      error_ = "cannot give the temporary folder to nobody";
      return;
    }
  }
  const std::string data = (folder_ / "data").string();
  // Trust authentication lets the URLs built later carry a user name and no password; --no-sync
  // skips flushing files that live only as long as this object.
  if (!RunProgram("initdb", {"-D", data, "-U", kUser, "--auth=trust", "--no-sync", "-E", "UTF8",
                             "--locale=C"})) {
    error_ = "initdb failed: " + Tail(folder_ / "log");
    return;
  }
  std::string options = "-h 127.0.0.1 -k ''";
  for (const std::string& setting : settings) options += " -c " + setting;
  // Another program may take the free port between the probe and the start: try a few.
  for (int attempt = 0; attempt < 3 && port_ == 0; ++attempt) {
    const int port = FreePort();
    // -w holds pg_ctl until the server is ready or 30 seconds pass, so port_ is set only for a
    // server that takes connections.
    if (RunProgram("pg_ctl",
                   {"start", "-w", "-t", "30", "-D", data, "-l", (folder_ / "server.log").string(),
                    "-o", options + " -p " + std::to_string(port)})) {
      port_ = port;
    }
  }
  if (port_ == 0) error_ = "the PostgreSQL server did not start: " + Tail(folder_ / "server.log");
}

Cluster::~Cluster() {
  // The server must stop before its folder goes; fast mode disconnects open clients rather than
  // waiting for them.
  if (port_ > 0)
    RunProgram("pg_ctl", {"stop", "-w", "-m", "fast", "-D", (folder_ / "data").string()});
  std::error_code ignored;
  if (!folder_.empty()) fs::remove_all(folder_, ignored);
}

bool Cluster::RunProgram(const std::string& program, const std::vector<std::string>& arguments) {
  std::vector<std::string> command;
  if (as_other_user_) {
    command = {"/usr/bin/setpriv", "--reuid=" + std::to_string(owner_uid_),
               "--regid=" + std::to_string(owner_gid_), "--clear-groups"};
  }
  command.push_back((binaries_ / program).string());
  command.insert(command.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  // argv points into the strings of command, which must stay unchanged until the spawn.
  for (std::string& argument : command) argv.push_back(argument.data());
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  const std::string log = (folder_ / "log").string();
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, log.c_str(),
                                   O_WRONLY | O_CREAT | O_APPEND, 0644);
  posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
  // The programs run in the cluster's folder: nobody may not enter the current one.
  posix_spawn_file_actions_addchdir_np(&actions, folder_.c_str());
  pid_t pid = -1;
  const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return false;
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

std::string Cluster::NewDatabase() {
  if (!running()) return "";
  const std::string server =
      "postgresql://" + std::string(kUser) + "@127.0.0.1:" + std::to_string(port_);
  const std::string name = "studio_" + std::to_string(++databases_);
  // CREATE DATABASE needs an existing database to connect to, and initdb makes postgres. A success
  // clears error_; a failure still uses up the number, so studio_2 may follow a failed studio_1.
  error_ = RunSql(server + "/postgres", "CREATE DATABASE " + name);
  return error_.empty() ? server + "/" + name : "";
}

std::string RunSql(const std::string& url, const std::string& sql) {
  PGconn* connection = PQconnectdb(url.c_str());
  std::string error;
  if (PQstatus(connection) != CONNECTION_OK) {
    error = PQerrorMessage(connection);
  } else {
    PGresult* result = PQexec(connection, sql.c_str());
    const ExecStatusType status = PQresultStatus(result);
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
      error = PQresultErrorMessage(result);
    }
    PQclear(result);
  }
  PQfinish(connection);
  // libpq ends its messages with a newline, which is cut here.
  return error.empty() || error.back() != '\n' ? error : error.substr(0, error.size() - 1);
}

}  // namespace pg_cluster
