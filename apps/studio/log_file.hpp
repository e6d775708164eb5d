#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <string_view>

namespace studio {

// The game's log file, capped: when a line would take the file past `max_bytes`, the file
// becomes "<name>.1" (an older "<name>.1" becomes "<name>.2", and so on; the oldest of
// `generations` old files is dropped) and a new file starts. A new run starts a new file the
// same way, so the previous run's log is kept as "<name>.1".
class LogFile {
 public:
  static constexpr std::uintmax_t kMaxBytes = 10 * 1024 * 1024;
  static constexpr int kGenerations = 3;

  // Opens the file (rotating the one already there); `is_open` tells whether that worked.
  explicit LogFile(std::filesystem::path file, std::uintmax_t max_bytes = kMaxBytes,
                   int generations = kGenerations);
  ~LogFile();
  LogFile(const LogFile&) = delete;
  LogFile& operator=(const LogFile&) = delete;

  bool is_open() const { return out_ != nullptr; }
  const std::filesystem::path& path() const { return file_; }
  // Appends the line and a line break, and flushes, so a crash keeps everything before it. Never
  // throws: a line the disk cannot take is lost (said once on stderr).
  void Write(std::string_view line) noexcept;

 private:
  void Open();
  void Rotate();

  std::filesystem::path file_;
  std::uintmax_t max_bytes_;
  int generations_;
  std::FILE* out_ = nullptr;
  std::uintmax_t size_ = 0;
  bool write_failed_ = false;
};

// The log's lines for stderr: every line with `echo_all`; otherwise warnings and errors, each
// distinct one once; repeats are only counted, so a failing save that repeats its warning every few
// minutes does not flood the terminal. The log file keeps every line.
class StderrEcho {
 public:
  explicit StderrEcho(bool echo_all) : echo_all_(echo_all) {}
  // The whole line as the log file has it, and whether it is a warning or an error.
  // Never throws: stderr that cannot be written loses the echo.
  void Write(std::string_view line, bool warning) noexcept;
  // Says how many repeats were not shown, if any, and where they can be read.
  void Finish(const std::string& where) noexcept;
  std::int64_t repeats() const { return repeats_; }

 private:
  static constexpr std::size_t kRemembered = 1000;  // distinct warnings remembered
  bool echo_all_;
  std::set<std::string, std::less<>> shown_;
  std::int64_t repeats_ = 0;
};

// Sends the game's log to `file` (a new file each run, capped and rotated as LogFile says) and
// warnings and errors to stderr as StderrEcho says; with `echo_all` every line goes to stderr.
// When the file cannot be opened the log stays on stderr and says so. The log goes back to its
// default (stderr) when the returned session ends, which also reports hidden repeats.
class LogSession {
 public:
  LogSession(const std::filesystem::path& file, bool echo_all);
  ~LogSession();
  LogSession(const LogSession&) = delete;
  LogSession& operator=(const LogSession&) = delete;

 private:
  struct Sinks;
  std::shared_ptr<Sinks> sinks_;
};

}  // namespace studio
