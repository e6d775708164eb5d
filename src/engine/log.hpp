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

void SetLogSink(LogSink sink);  // an empty sink restores the default
void Log(std::string_view text);
void LogWarning(std::string_view text);
void LogError(std::string_view text);

// Formats with fmt's positional syntax ("{0} Value Changed: {1}") and logs.
template <class... Args>
void Logf(fmt::format_string<Args...> pattern, Args&&... args) {
  Log(fmt::format(pattern, std::forward<Args>(args)...));
}
template <class... Args>
void LogWarningf(fmt::format_string<Args...> pattern, Args&&... args) {
  LogWarning(fmt::format(pattern, std::forward<Args>(args)...));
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
