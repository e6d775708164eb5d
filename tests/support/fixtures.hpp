#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "engine/clock.hpp"
#include "engine/host.hpp"
#include "engine/log.hpp"

namespace testing_support {

// A folder of its own under the system's temporary folder, removed with everything in it.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

inline engine::DateTime FixedNow() { return engine::MakeUtc(2026, 3, 14, 9, 26, 53); }

// A host with a fixed frame step, a seeded random source, a fixed clock, a temporary data
// folder and the log captured.
class HostTest : public ::testing::Test {
 protected:
  static constexpr float kStep = 1.0f / 60.0f;

  HostTest() : host_(MakeOptions()) {}

  engine::Host& host() { return host_; }
  engine::FixedClock& clock() { return static_cast<engine::FixedClock&>(
      const_cast<engine::Clock&>(host_.clock())); }
  const engine::LogCapture& log() const { return log_; }
  const std::filesystem::path& data_dir() const { return temp_.path(); }

  void StepFrames(int frames, float dt = kStep) {
    for (int i = 0; i < frames; ++i) host_.Step(dt);
  }
  // Steps until at least `seconds` of real time went by.
  void StepSeconds(double seconds, float dt = kStep) {
    const double end = host_.time().unscaled_time + seconds - 1e-9;
    while (host_.time().unscaled_time < end) host_.Step(dt);
  }

 private:
  static engine::HostOptions MakeOptions() {
    engine::HostOptions options;
    options.seed = 12345;
    options.clock = std::make_unique<engine::FixedClock>(FixedNow());
    return options;
  }

  engine::LogCapture log_;
  TempDir temp_;
  engine::Host host_;
};

}  // namespace testing_support
