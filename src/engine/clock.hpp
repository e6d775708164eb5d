#pragma once

#include <chrono>
#include <cstdint>
#include <memory>

namespace engine {

// Time is kept in 100-nanosecond ticks: the resolution of the round-trip date text ("…T06:11:31.1234567Z").
using Ticks = std::chrono::duration<std::int64_t, std::ratio<1, 10'000'000>>;
using TimeSpan = Ticks;
using DateTime = std::chrono::time_point<std::chrono::system_clock, Ticks>;

// The UTC clock. Game code asks the host's clock, never the system, so tests can fix or move time.
class Clock {
 public:
  virtual ~Clock() = default;
  virtual DateTime UtcNow() const = 0;
};

class SystemClock final : public Clock {
 public:
  DateTime UtcNow() const override;
};

// A clock that stands still until told to move.
class FixedClock final : public Clock {
 public:
  explicit FixedClock(DateTime now) : now_(now) {}
  DateTime UtcNow() const override { return now_; }
  void Set(DateTime now) { now_ = now; }
  void Advance(TimeSpan by) { now_ += by; }

 private:
  DateTime now_;
};

// Builds a UTC date from its calendar fields.
DateTime MakeUtc(int year, unsigned month, unsigned day, int hour = 0, int minute = 0,
                 int second = 0, Ticks fraction = Ticks{0});

}  // namespace engine
