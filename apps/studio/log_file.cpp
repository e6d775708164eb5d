#include "log_file.hpp"

#include <fmt/format.h>

#include <cstdio>
#include <memory>

#include "engine/log.hpp"

namespace studio {

void LogToFile(const std::filesystem::path& file, bool echo_all) {
  std::shared_ptr<std::FILE> out(std::fopen(file.c_str(), "w"), [](std::FILE* f) {
    if (f != nullptr) std::fclose(f);
  });
  if (!out) {
    engine::LogWarning("[Log] cannot write " + file.string() + "; logging to stderr only");
    return;
  }
  engine::SetLogSink([out, echo_all](const engine::LogLine& line) {
    const char* mark = line.level == engine::LogLevel::kError     ? "error: "
                       : line.level == engine::LogLevel::kWarning ? "warning: "
                                                                  : "";
    fmt::print(out.get(), "{}{}\n", mark, line.text);
    std::fflush(out.get());
    if (echo_all || line.level != engine::LogLevel::kInfo) {
      fmt::print(stderr, "{}{}\n", mark, line.text);
    }
  });
}

}  // namespace studio
