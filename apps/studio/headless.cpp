#include "headless.hpp"

#include <fmt/format.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>

#include "quit_signal.hpp"

namespace studio {
namespace {

using WallClock = std::chrono::steady_clock;

// A one-line bar redrawn in place, shown only once a run has taken a while, and only on a
// terminal (a log file would fill up with redraws).
class ProgressBar {
 public:
  explicit ProgressBar(std::int64_t total)
      : total_(total), start_(WallClock::now()), on_terminal_(::isatty(::fileno(stderr)) == 1) {}

  void Update(std::int64_t done) {
    if (!on_terminal_) return;
    const auto now = WallClock::now();
    if (now - start_ < kShowAfter || now - last_draw_ < kRedrawEvery) return;
    last_draw_ = now;
    Draw(done);
  }

  void Finish(std::int64_t done) {
    if (!shown_) return;
    Draw(done);
    std::fputc('\n', stderr);
  }

 private:
  static constexpr auto kShowAfter = std::chrono::seconds(2);
  static constexpr auto kRedrawEvery = std::chrono::milliseconds(250);
  static constexpr int kWidth = 30;

  void Draw(std::int64_t done) {
    shown_ = true;
    const double fraction = total_ > 0 ? static_cast<double>(done) / total_ : 1.0;
    const int filled = static_cast<int>(fraction * kWidth);
    const std::string bar = std::string(filled, '#') + std::string(kWidth - filled, '-');
    fmt::print(stderr, "\r[{}] {:3}%  frame {}/{}", bar, static_cast<int>(fraction * 100), done,
               total_);
    std::fflush(stderr);
  }

  std::int64_t total_;
  WallClock::time_point start_;
  WallClock::time_point last_draw_{};
  bool on_terminal_;
  bool shown_ = false;
};

}  // namespace

std::int64_t RunHeadless(game::Game& game, std::int64_t frames) {
  ProgressBar progress(frames);
  std::int64_t done = 0;
  while (done < frames && !QuitSignalled() && !game.quit_requested()) {
    game.Step();
    ++done;
    progress.Update(done);
  }
  progress.Finish(done);
  game.Quit();
  return done;
}

}  // namespace studio
