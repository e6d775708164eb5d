#pragma once

// The analytics service the game sends its counted events to, and the local sink that stands in
// for it: each event becomes one JSON line in a file of the data folder.

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <variant>
#include <vector>

#include "engine/clock.hpp"

namespace services {

// One parameter of an event: a text or a whole number.
struct AnalyticsParameter {
  std::string name;
  std::variant<std::string, std::int64_t> value;
};

// The service's standard parameter names.
inline constexpr const char* kParameterLocation = "location";
inline constexpr const char* kParameterLevel = "level";
inline constexpr const char* kParameterIndex = "index";
inline constexpr const char* kParameterItems = "items";

// What the game needs of an analytics service.
class AnalyticsService {
 public:
  virtual ~AnalyticsService() = default;
  // Checks, asynchronously, whether the service can run; `answer` gets "available" or another
  // status, possibly on another thread.
  virtual void CheckDependencies(std::function<void(std::string status)> answer) = 0;
  virtual void EnableDataCollection() = 0;
  // Sends one event; never blocks for long and never throws.
  virtual void LogEvent(const std::string& name, const std::vector<AnalyticsParameter>& parameters) = 0;
  // Waits until everything sent so far is written (tests, and the end of a run).
  virtual void Flush() {}
};

// Appends each event as one JSON line ({"name", "parameters", "time" in UTC, "world"}) to
// analytics.jsonl in the data folder. A writer thread does the file work so that the frame never
// waits for the disk. When the file would grow past `max_file_bytes` it becomes analytics.jsonl.1
// (replacing the previous one) and a new file starts. A restart appends to the file that is there.
// A write that fails (a full disk) drops its line; the first drop of a run of failures logs one
// warning.
class LocalAnalyticsSink final : public AnalyticsService {
 public:
  static constexpr const char* kFileName = "analytics.jsonl";

  LocalAnalyticsSink(std::filesystem::path folder, const engine::Clock& clock,
                     std::uint64_t max_file_bytes);
  ~LocalAnalyticsSink() override;  // writes what is queued, then stops
  LocalAnalyticsSink(const LocalAnalyticsSink&) = delete;
  LocalAnalyticsSink& operator=(const LocalAnalyticsSink&) = delete;

  // Ready when the data folder exists (or can be made) and the file can be opened for appending.
  void CheckDependencies(std::function<void(std::string status)> answer) override;
  void EnableDataCollection() override;
  void LogEvent(const std::string& name, const std::vector<AnalyticsParameter>& parameters) override;
  void Flush() override;

  std::filesystem::path file() const { return folder_ / kFileName; }
  std::filesystem::path previous_file() const { return folder_ / (std::string(kFileName) + ".1"); }
  std::uint64_t dropped_lines() const;

 private:
  void Run();
  void Write(const std::string& line);  // writer thread only
  bool Open();                          // writer thread only

  std::filesystem::path folder_;
  const engine::Clock& clock_;
  std::uint64_t max_file_bytes_;

  mutable std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable idle_;
  std::deque<std::string> queue_;
  bool writing_ = false;
  bool stopping_ = false;
  bool collecting_ = false;
  std::uint64_t dropped_ = 0;

  // Writer thread state.
  std::FILE* out_ = nullptr;
  std::uint64_t size_ = 0;
  bool failing_ = false;

  std::thread check_;
  std::thread writer_;
};

}  // namespace services
