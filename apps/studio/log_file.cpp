/*
 * Lines reach the sink that LogSession installs, which puts "warning: " or "error: " in front
 * where due and hands the same text to LogFile, then to StderrEcho. LogFile keeps a running size
 * and, before a line would pass the cap, closes the file, moves the old ones up by one number and
 * opens a new one. Session and sink share ownership of one Sinks object, so neither is left with a
 * dangling pointer.
 */
#include "log_file.hpp"

#include <fmt/format.h>

#include <system_error>

#include "engine/log.hpp"

namespace studio {
namespace {

std::filesystem::path Generation(const std::filesystem::path& file, int n) {
  return file.string() + "." + std::to_string(n);
}

}  // namespace

LogFile::LogFile(std::filesystem::path file, std::uintmax_t max_bytes, int generations)
    : file_(std::move(file)), max_bytes_(max_bytes), generations_(generations) {
  std::error_code error;
  // The size is asked first because that call sets the error. For a missing file it returns the
  // largest uintmax_t, which passes the > 0 test, so only !error stops the rotation.
  if (std::filesystem::file_size(file_, error) > 0 && !error) Rotate();
  Open();
}

LogFile::~LogFile() {
  if (out_ != nullptr) std::fclose(out_);
}

void LogFile::Open() {
  // Appending: when the old file could not be moved on, it is continued, never truncated.
  out_ = std::fopen(file_.c_str(), "a");
  std::error_code error;
  const std::uintmax_t size = std::filesystem::file_size(file_, error);
  size_ = error ? 0 : size;
}

void LogFile::Rotate() {
  if (out_ != nullptr) {
    std::fclose(out_);
    out_ = nullptr;
  }
  std::error_code ignored;  // a generation that cannot move is overwritten or left behind
  if (generations_ <= 0) {
    std::filesystem::remove(file_, ignored);
    return;
  }
  std::filesystem::remove(Generation(file_, generations_), ignored);
  // Highest number first, so no rename lands on a file that has yet to move: with three
  // generations .3 is removed, .2 becomes .3, .1 becomes .2, and last the live file becomes .1.
  for (int n = generations_ - 1; n >= 1; --n)
    std::filesystem::rename(Generation(file_, n), Generation(file_, n + 1), ignored);
  std::filesystem::rename(file_, Generation(file_, 1), ignored);
}

void LogFile::Write(std::string_view line) noexcept {
  if (out_ == nullptr) return;
  const std::uintmax_t bytes = line.size() + 1;
  // With a cap of 100 and 95 bytes in the file, a 4-byte line and its break fit exactly, while a
  // 5-byte line rotates. An empty file takes a line of any length, since rotating would not make
  // it fit.
  if (size_ > 0 && size_ + bytes > max_bytes_) {
    Rotate();
    Open();
    if (out_ == nullptr) return;
  }
  const bool written = std::fwrite(line.data(), 1, line.size(), out_) == line.size() &&
                       std::fputc('\n', out_) != EOF && std::fflush(out_) == 0;
  if (!written) {
    // A full disk: the line is lost, the game goes on. Said once on stderr; the next lines try
    // again, so the log resumes when there is room.
    std::clearerr(out_);
    if (!write_failed_) {
      static constexpr char kFull[] = "warning: [Log] cannot write the log file; lines are lost\n";
      std::fwrite(kFull, 1, sizeof kFull - 1, stderr);
    }
    write_failed_ = true;
    return;
  }
  write_failed_ = false;
  size_ += bytes;
}

void StderrEcho::Write(std::string_view line, bool warning) noexcept {
  try {
    if (echo_all_) {
      fmt::print(stderr, "{}\n", line);
      return;
    }
    if (!warning) return;
    if (shown_.find(line) != shown_.end()) {
      ++repeats_;
      return;
    }
    // Once the set is full a new warning is still printed but not remembered, so its repeats are
    // printed too and not counted.
    if (shown_.size() < kRemembered) shown_.emplace(line);
    fmt::print(stderr, "{}\n", line);
  } catch (...) {  // stderr on a full disk, or closed: the echo is lost, the file has the line
  }
}

void StderrEcho::Finish(const std::string& where) noexcept {
  if (repeats_ == 0) return;
  try {
    fmt::print(stderr, "({} repeated warning{} not shown again; {})\n", repeats_,
               repeats_ == 1 ? " was" : "s were", where);
  } catch (...) {
  }
  repeats_ = 0;
}

struct LogSession::Sinks {
  Sinks(const std::filesystem::path& file, bool echo_all) : file(file), echo(echo_all) {}
  LogFile file;
  StderrEcho echo;
};

LogSession::LogSession(const std::filesystem::path& file, bool echo_all)
    : sinks_(std::make_shared<Sinks>(file, echo_all)) {
  const bool to_file = sinks_->file.is_open();
  engine::SetLogSink([sinks = sinks_, to_file](const engine::LogLine& line) {
    const bool warning = line.level != engine::LogLevel::kInfo;
    const char* mark = line.level == engine::LogLevel::kError ? "error: "
                       : warning                              ? "warning: "
                                                              : "";
    const std::string text = mark + line.text;
    if (to_file) sinks->file.Write(text);
    sinks->echo.Write(text, warning);
  });
  if (!to_file)
    engine::LogWarning("[Log] cannot write " + file.string() + "; logging to stderr only");
}

LogSession::~LogSession() {
  // The sink is taken out first, so the count of repeats is final when it is reported.
  engine::SetLogSink({});
  sinks_->echo.Finish(sinks_->file.is_open() ? "every line is in " + sinks_->file.path().string()
                                             : "run with --verbose to see them all");
}

}  // namespace studio
