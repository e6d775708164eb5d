#include "engine/log.hpp"

#include <cstdio>
#include <mutex>

namespace engine {
namespace {

void WriteToStderr(const LogLine& line) {
  const char* mark = line.level == LogLevel::kWarning ? "warning: "
                     : line.level == LogLevel::kError ? "error: "
                                                      : "";
  std::fprintf(stderr, "%s%.*s\n", mark, static_cast<int>(line.text.size()), line.text.data());
}

// Worker threads (the cloud client) may log too, so the sink is guarded.
std::mutex& SinkMutex() {
  static std::mutex mutex;
  return mutex;
}

LogSink& Sink() {
  static LogSink sink = WriteToStderr;
  return sink;
}

// Logging never fails the caller: a sink that throws (a full disk, no memory for the line) loses
// that line, and the game goes on.
void Emit(LogLevel level, std::string_view text) noexcept {
  std::lock_guard lock(SinkMutex());
  try {
    Sink()(LogLine{level, std::string(text)});
  } catch (...) {
    static constexpr char kLost[] = "warning: [Log] a log line could not be written\n";
    std::fwrite(kLost, 1, sizeof kLost - 1, stderr);
  }
}

}  // namespace

void SetLogSink(LogSink sink) {
  std::lock_guard lock(SinkMutex());
  Sink() = sink ? std::move(sink) : LogSink(WriteToStderr);
}

void Log(std::string_view text) noexcept { Emit(LogLevel::kInfo, text); }
void LogWarning(std::string_view text) noexcept { Emit(LogLevel::kWarning, text); }
void LogError(std::string_view text) noexcept { Emit(LogLevel::kError, text); }

LogCapture::LogCapture() {
  std::lock_guard lock(SinkMutex());
  previous_ = Sink();
  Sink() = [this](const LogLine& line) { lines_.push_back(line); };
}

LogCapture::~LogCapture() {
  std::lock_guard lock(SinkMutex());
  Sink() = previous_;
}

bool LogCapture::Contains(std::string_view text) const { return Count(text) > 0; }

int LogCapture::Count(std::string_view text) const {
  int n = 0;
  for (const auto& line : lines_) n += line.text.find(text) != std::string::npos ? 1 : 0;
  return n;
}

int LogCapture::Warnings() const {
  int n = 0;
  for (const auto& line : lines_) n += line.level != LogLevel::kInfo ? 1 : 0;
  return n;
}

}  // namespace engine
