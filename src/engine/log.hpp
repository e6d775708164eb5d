#pragma once

#include <fmt/format.h>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class LogLevel { kInfo, kWarning, kError };

struct LogLine {
  LogLevel level;
  std::string text;
};

// The one diagnostic log. Every line goes to a single sink; the default sink writes to stderr,
// marking warnings and errors. Tests swap the sink with LogCapture.
using LogSink = std::function<void(const LogLine&)>;

// Logging never throws into its caller: a line the sink cannot take is lost, never the caller's
// work (a load that logs while it reads must not fail because the disk is full).
void SetLogSink(LogSink sink);  // an empty sink restores the default
void Log(std::string_view text) noexcept;
void LogWarning(std::string_view text) noexcept;
void LogError(std::string_view text) noexcept;

// Formats with fmt's positional syntax ("{0} Value Changed: {1}") and logs.
template <class... Args>
void Logf(fmt::format_string<Args...> pattern, Args&&... args) noexcept {
  try {
    Log(fmt::format(pattern, std::forward<Args>(args)...));
  } catch (...) {  // no memory for the line: it is lost
  }
}
template <class... Args>
void LogWarningf(fmt::format_string<Args...> pattern, Args&&... args) noexcept {
  try {
    LogWarning(fmt::format(pattern, std::forward<Args>(args)...));
  } catch (...) {
  }
}

// Collects every line logged while it lives, and restores the previous sink afterwards.
class LogCapture {
 public:
  LogCapture();
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  const std::vector<LogLine>& lines() const { return lines_; }
  bool Contains(std::string_view text) const;  // any line containing text
  int Count(std::string_view text) const;
  int Warnings() const;
  void Clear() { lines_.clear(); }

 private:
  std::vector<LogLine> lines_;
  LogSink previous_;
};

}  // namespace engine
