/*
 * Turns each event into a JSON line on the calling thread and passes it through a mutex-guarded
 * queue to a writer thread, which alone uses the open file, its size and the failure flag while it
 * runs. LogEvent queues nothing until EnableDataCollection has run. The writer takes the whole
 * queue as one batch and writes it without the lock, so callers wait only for short queue
 * operations, not for the disk.
 */
#include "services/analytics_sink.hpp"

#include <fmt/format.h>

#include <cstdio>
#include <nlohmann/json.hpp>
#include <system_error>

#include "engine/format.hpp"
#include "engine/log.hpp"

namespace services {

LocalAnalyticsSink::LocalAnalyticsSink(std::filesystem::path folder, const engine::Clock& clock,
                                       std::uint64_t max_file_bytes)
    : folder_(std::move(folder)), clock_(clock), max_file_bytes_(max_file_bytes) {
  // Started in the body, once the members that Run uses are initialised.
  writer_ = std::thread([this] { Run(); });
}

LocalAnalyticsSink::~LocalAnalyticsSink() {
  // The check thread uses `this`, so it has to end before the members go.
  if (check_.joinable()) check_.join();
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  writer_.join();
  if (out_ != nullptr) std::fclose(out_);
}

void LocalAnalyticsSink::CheckDependencies(std::function<void(std::string status)> answer) {
  // Assigning to a std::thread that is still joinable ends the program, so an earlier check is
  // waited for first.
  if (check_.joinable()) check_.join();
  check_ = std::thread([this, answer = std::move(answer)] {
    std::error_code error;
    std::filesystem::create_directories(folder_, error);
    std::FILE* probe = std::fopen(file().string().c_str(), "ab");
    if (probe == nullptr) {
      answer(fmt::format("unavailable: cannot open {} for appending", file().string()));
      return;
    }
    std::fclose(probe);
    answer("available");
  });
}

void LocalAnalyticsSink::EnableDataCollection() {
  std::lock_guard lock(mutex_);
  collecting_ = true;
}

void LocalAnalyticsSink::LogEvent(const std::string& name,
                                  const std::vector<AnalyticsParameter>& parameters) {
  try {
    nlohmann::json line;
    line["name"] = name;
    nlohmann::json& values = line["parameters"] = nlohmann::json::object();
    std::string world;
    for (const AnalyticsParameter& parameter : parameters) {
      std::visit([&](const auto& value) { values[parameter.name] = value; }, parameter.value);
      if (parameter.name == kParameterLocation)
        if (const auto* text = std::get_if<std::string>(&parameter.value)) world = *text;
    }
    line["time"] = engine::FormatIso8601(clock_.UtcNow());
    line["world"] = world;
    // Invalid UTF-8 in a text becomes the replacement character; the default handler would throw
    // and lose the event.
    std::string text = line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    text += '\n';
    {
      std::lock_guard lock(mutex_);
      // Events logged before collection is enabled are discarded, not kept for later.
      if (!collecting_) return;
      queue_.push_back(std::move(text));
    }
    wake_.notify_one();
  } catch (const std::exception& error) {
    engine::LogWarning(fmt::format("LocalAnalyticsSink dropped \"{}\": {}", name, error.what()));
  }
}

void LocalAnalyticsSink::Flush() {
  std::unique_lock lock(mutex_);
  // An empty queue is not enough: Run empties it before the batch reaches the file, and `writing_`
  // covers that gap.
  idle_.wait(lock, [this] { return queue_.empty() && !writing_; });
}

std::uint64_t LocalAnalyticsSink::dropped_lines() const {
  std::lock_guard lock(mutex_);
  return dropped_;
}

void LocalAnalyticsSink::Run() {
  std::unique_lock lock(mutex_);
  for (;;) {
    wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
    // Stopping counts only once the queue is empty, so lines queued before the destructor still
    // get written.
    if (queue_.empty()) {
      if (stopping_) return;
      continue;
    }
    std::deque<std::string> batch;
    batch.swap(queue_);
    writing_ = true;
    lock.unlock();
    for (const std::string& line : batch) Write(line);
    if (out_ != nullptr) std::fflush(out_);
    lock.lock();
    writing_ = false;
    idle_.notify_all();
  }
}

bool LocalAnalyticsSink::Open() {
  if (out_ != nullptr) return true;
  std::error_code error;
  std::filesystem::create_directories(folder_, error);
  out_ = std::fopen(file().string().c_str(), "ab");
  if (out_ == nullptr) return false;
  // Counts what an earlier run left in the file towards the limit; an unreadable size counts as 0.
  const auto size = std::filesystem::file_size(file(), error);
  size_ = error ? 0 : size;
  return true;
}

void LocalAnalyticsSink::Write(const std::string& line) {
  // The current file moves aside before the line that would take it past the limit; a file with
  // nothing in it yet takes the line whatever its length.
  if (out_ != nullptr && size_ > 0 && size_ + line.size() > max_file_bytes_) {
    std::fclose(out_);
    out_ = nullptr;
    std::error_code error;
    std::filesystem::rename(file(), previous_file(), error);
    if (error)
      engine::LogWarning(fmt::format("LocalAnalyticsSink could not move {} aside: {}",
                                     file().string(), error.message()));
  }
  // Flushing per line makes a full disk show up at the line that hit it, so the right line is
  // counted as dropped.
  bool written = Open() && std::fwrite(line.data(), 1, line.size(), out_) == line.size() &&
                 std::fflush(out_) == 0;
  if (written) {
    size_ += line.size();
    failing_ = false;
    return;
  }
  // The line is lost; the file is reopened for the next one, in case what broke it has passed.
  if (out_ != nullptr) {
    std::fclose(out_);
    out_ = nullptr;
  }
  {
    std::lock_guard lock(mutex_);
    ++dropped_;
  }
  if (!failing_) {
    failing_ = true;
    engine::LogWarning(fmt::format(
        "LocalAnalyticsSink cannot write {}; analytics events are dropped until it can",
        file().string()));
  }
}

}  // namespace services
