/*
 * Runs the studio-cloud program as a child process and learns its address from the first line it
 * prints. The constructor blocks until that line arrives, the child closes its output or the time
 * runs out; a failed start is told through error_, with url_ left empty. The destructor ends the
 * child and reaps it. Admin runs are separate processes that share only the binary and the
 * database path with it.
 */
#include "services/local_cloud_service.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string_view>
#include <thread>

extern char** environ;

namespace services {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr auto kStartTimeout = std::chrono::seconds(10);
constexpr auto kStopTimeout = std::chrono::seconds(5);
constexpr std::string_view kListening = "listening on ";

// The first argument is taken as a path, with no search through PATH. A negative `stdout_fd`
// leaves the child writing to our own stdout.
pid_t Spawn(const std::vector<std::string>& arguments, int stdout_fd) {
  std::vector<char*> argv;
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (stdout_fd >= 0) posix_spawn_file_actions_adddup2(&actions, stdout_fd, STDOUT_FILENO);
  pid_t pid = -1;
  const int failed = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // posix_spawn returns an error number rather than -1, so any nonzero value is a failure.
  return failed ? -1 : pid;
}

// Waits for the process to end, up to `timeout`; true when it did.
bool WaitFor(pid_t pid, Clock::duration timeout) {
  const auto deadline = Clock::now() + timeout;
  while (Clock::now() < deadline) {
    // A match also reaps the child, so its pid must not be signalled or waited for afterwards.
    if (waitpid(pid, nullptr, WNOHANG) == pid) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

}  // namespace

std::string LocalCloudService::FindBinary(const std::string& preferred) {
  std::error_code error;
  if (!preferred.empty() && fs::is_regular_file(preferred, error)) return preferred;
  if (const char* from_env = std::getenv("STUDIO_CLOUD_BIN");
      from_env && fs::is_regular_file(from_env, error)) {
    return from_env;
  }
  const fs::path self = fs::read_symlink("/proc/self/exe", error);
  if (!error) {
    // A program at /b/tests/run looks for /b/apps/studio-cloud/studio-cloud.
    const fs::path beside = self.parent_path().parent_path() / "apps/studio-cloud/studio-cloud";
    if (fs::is_regular_file(beside, error)) return beside.string();
  }
  return "";
}

LocalCloudService::LocalCloudService(std::string binary, std::string db_path)
    : binary_(std::move(binary)), db_path_(std::move(db_path)) {
  int pipe_ends[2];
  if (pipe(pipe_ends) != 0) {
    error_ = "no pipe for the service's output";
    return;
  }
  // Port 0 lets the system pick a free port, which is why the address has to be read back from the
  // output.
  pid_ = Spawn({binary_, "--host", "127.0.0.1", "--port", "0", "--db", db_path_}, pipe_ends[1]);
  // As long as we held this write end too, read() could not report the end of the output.
  close(pipe_ends[1]);
  output_ = pipe_ends[0];
  if (pid_ < 0) {
    error_ = "cannot start " + binary_;
    return;
  }

  std::string line;
  const auto deadline = Clock::now() + kStartTimeout;
  while (line.find('\n') == std::string::npos) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    pollfd readable{output_, POLLIN, 0};
    // The check for 0 comes first because a negative timeout would make poll() wait without limit.
    if (left.count() <= 0 || poll(&readable, 1, static_cast<int>(left.count())) <= 0) {
      error_ = binary_ + " printed no address in time";
      return;
    }
    char buffer[256];
    const ssize_t got = read(output_, buffer, sizeof buffer);
    if (got <= 0) {
      error_ = binary_ + " ended before it listened";
      return;
    }
    line.append(buffer, static_cast<std::size_t>(got));
  }
  // A read may bring more than the first line; the rest is dropped.
  line.resize(line.find('\n'));
  if (line.starts_with(kListening)) {
    url_ = line.substr(kListening.size());
  } else {
    error_ = binary_ + " printed \"" + line + "\" instead of its address";
  }
}

LocalCloudService::~LocalCloudService() {
  // After a failed start pid_ is -1, and kill() with -1 would signal every process we are allowed
  // to.
  if (pid_ > 0) {
    kill(pid_, SIGTERM);
    if (!WaitFor(pid_, kStopTimeout)) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }
  if (output_ >= 0) close(output_);
}

int LocalCloudService::RunAdmin(const std::vector<std::string>& flags) const {
  std::vector<std::string> arguments = {binary_, "--db", db_path_};
  arguments.insert(arguments.end(), flags.begin(), flags.end());
  const int quiet = open("/dev/null", O_WRONLY);
  const pid_t pid = Spawn(arguments, quiet);
  if (quiet >= 0) close(quiet);
  if (pid < 0) return -1;
  int status = 0;
  waitpid(pid, &status, 0);
  // A run ended by a signal has no exit status and gives -1, like one that never started.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace services
