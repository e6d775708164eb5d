/*
 * Steps the game in a tight loop until a frame count or a number of in-game days is reached.
 * PlayedTime turns the calendar into minutes played, which drive the day count, the on_day calls,
 * the stall check and, in a run by days, the progress bar. Quit signals and quit requests are
 * checked before each step, so an early end takes effect between frames. However the loop ends,
 * the outcome's message is put together first and game.Quit runs last.
 */
#include "headless.hpp"

#include <fmt/format.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <optional>
#include <string>

#include "calendar/time_manager.hpp"
#include "quit_signal.hpp"

namespace studio {
namespace {

using WallClock = std::chrono::steady_clock;

// "1 min 20 s", "45 s", "2 h 5 min".
std::string FormatWallTime(double seconds) {
  // Rounds to the nearest second and takes negatives as 0: 79.6 becomes 80 and prints as "1 min 20
  // s".
  const auto total = static_cast<std::int64_t>(std::max(seconds, 0.0) + 0.5);
  if (total >= 3600) return fmt::format("{} h {} min", total / 3600, total / 60 % 60);
  if (total >= 60) return fmt::format("{} min {} s", total / 60, total % 60);
  return fmt::format("{} s", total);
}

// A one-line bar redrawn in place, shown only once a run has taken a while, and only on a
// terminal (a log file would fill up with redraws).
class ProgressBar {
 public:
  ProgressBar() : start_(WallClock::now()), on_terminal_(::isatty(::fileno(stderr)) == 1) {}

  // `fraction` of the run is done; `where` says how far in the run's own terms.
  void Update(double fraction, const std::string& where) {
    if (!on_terminal_) return;
    const auto now = WallClock::now();
    if (now - start_ < kShowAfter || now - last_draw_ < kRedrawEvery) return;
    last_draw_ = now;
    Draw(fraction, where);
  }

  void Finish(double fraction, const std::string& where) {
    // A run too short to show a bar gets no last line either. Otherwise the end state is drawn
    // whatever the redraw interval says.
    if (!shown_) return;
    Draw(fraction, where);
    std::fputc('\n', stderr);
  }

 private:
  static constexpr auto kShowAfter = std::chrono::seconds(2);
  static constexpr auto kRedrawEvery = std::chrono::milliseconds(250);
  static constexpr int kWidth = 30;

  void Draw(double fraction, const std::string& where) {
    shown_ = true;
    fraction = std::clamp(fraction, 0.0, 1.0);
    const int filled = static_cast<int>(fraction * kWidth);
    const std::string bar = std::string(filled, '#') + std::string(kWidth - filled, '-');
    const double elapsed = std::chrono::duration<double>(WallClock::now() - start_).count();
    // Assumes the rest goes at the pace so far: 30 s for a quarter of the run gives 30 * 0.75 /
    // 0.25 = 90 s left. At fraction 0 there is no pace yet, and dividing would fail.
    const std::string left =
        fraction > 0 ? FormatWallTime(elapsed * (1.0 - fraction) / fraction) + " left" : "";
    // Trailing spaces wipe what a longer previous line left behind.
    fmt::print(stderr, "\r[{}] {:3}%  {}  {}    ", bar, static_cast<int>(fraction * 100), where,
               left);
    std::fflush(stderr);
  }

  WallClock::time_point start_;
  WallClock::time_point last_draw_{};
  bool on_terminal_;
  bool shown_ = false;
};

// Counts the in-game minutes the calendar moves from the moment the player's data has loaded
// (the load sets the date; the calendar is paused while it runs). A later load, such as a forced
// download of the cloud save, keeps what was counted before it.
class PlayedTime {
 public:
  explicit PlayedTime(User::Data::UserDataManager& data) : data_(data) {
    if (data_.is_user_data_loaded()) Anchor();
    data_.on_user_loaded().Add({this, "Anchor"}, [this] { Anchor(); });
  }
  // The handler captures this, so it must go before the object does.
  ~PlayedTime() { data_.on_user_loaded().Remove({this, "Anchor"}); }
  PlayedTime(const PlayedTime&) = delete;
  PlayedTime& operator=(const PlayedTime&) = delete;

  bool loaded() const { return anchor_.has_value(); }
  // Minutes played up to now; read once a frame.
  std::int64_t Read() {
    // Stays 0 until the first load sets an anchor.
    if (anchor_) last_ = banked_ + game::InGameMinutes(TimeManager::GetDateTimeData()) - *anchor_;
    return last_;
  }

 private:
  // Banks the minutes of the last Read and counts on from the newly loaded date. With 300 banked
  // and the calendar 40 minutes past the new anchor, Read gives 340. Minutes that passed after the
  // last Read are lost, which is why it is read every frame.
  void Anchor() {
    banked_ = last_;
    anchor_ = game::InGameMinutes(TimeManager::GetDateTimeData());
  }

  User::Data::UserDataManager& data_;
  std::optional<std::int64_t> anchor_;
  std::int64_t banked_ = 0;
  std::int64_t last_ = 0;
};

std::string DayOf(std::int64_t minutes, std::int64_t days) {
  // Days count from 1: minute 1439 is in day 1, minute 1440 in day 2. The min keeps a finished run
  // of 3 days at "day 3 of 3".
  return fmt::format("day {} of {}", std::min(minutes / (24 * 60) + 1, days), days);
}

}  // namespace

game::RunReport HeadlessOutcome::report() const {
  game::RunReport report;
  report.minutes_played = minutes_played;
  report.stopped_early = message;
  return report;
}

HeadlessOutcome RunHeadless(game::Game& game, const HeadlessLength& length,
                            const std::function<void(std::int64_t day)>& on_day) {
  PlayedTime played(*game.app().data_manager);
  const bool by_days = length.frames <= 0;
  const std::int64_t target_minutes =
      by_days ? std::max<std::int64_t>(length.days, 0) * 24 * 60 : 0;
  // The floor of 1 matters: with a limit of 0, still_frames >= stall_limit would hold even while
  // the calendar moves.
  const std::int64_t stall_limit = length.stall_frames > 0
                                       ? length.stall_frames
                                       : std::max<std::int64_t>(game.FramesForDays(1), 1);
  ProgressBar progress;
  HeadlessOutcome outcome;
  std::int64_t still_frames = 0;
  std::int64_t minutes = 0;
  const auto fraction = [&] {
    if (!by_days) return static_cast<double>(outcome.frames) / static_cast<double>(length.frames);
    return target_minutes > 0 ? static_cast<double>(minutes) / static_cast<double>(target_minutes)
                              : 1.0;
  };
  const auto where = [&] {
    return by_days ? DayOf(minutes, length.days)
                   : fmt::format("frame {}/{}", outcome.frames, length.frames);
  };

  // A run by days also waits for the load, so even 0 days steps the game until the player's data
  // is there.
  while (by_days ? !(played.loaded() && minutes >= target_minutes)
                 : outcome.frames < length.frames) {
    if (QuitSignalled()) {
      outcome.end = HeadlessEnd::kQuitSignal;
      break;
    }
    if (game.quit_requested()) {
      outcome.end = HeadlessEnd::kGameQuit;
      break;
    }
    game.Step();
    ++outcome.frames;
    const std::int64_t before = minutes;
    minutes = played.Read();
    // One step may complete several days: going from 1400 to 2900 minutes calls on_day(1) and then
    // on_day(2).
    if (on_day)
      for (std::int64_t day = before / (24 * 60) + 1; day <= minutes / (24 * 60); ++day) on_day(day);
    if (by_days && played.loaded()) {
      // Any change of the minutes starts the count again, so only an unbroken standstill reaches
      // the limit.
      still_frames = minutes == before ? still_frames + 1 : 0;
      if (still_frames >= stall_limit) {
        outcome.end = HeadlessEnd::kStuck;
        break;
      }
    }
    progress.Update(fraction(), where());
  }
  progress.Finish(fraction(), where());
  outcome.minutes_played = minutes;

  const std::string so_far =
      by_days ? fmt::format("after {} of {}", game::FormatInGameTime(minutes),
                            game::FormatInGameTime(target_minutes))
              : fmt::format("after {} of {} frames", outcome.frames, length.frames);
  switch (outcome.end) {
    case HeadlessEnd::kFinished:
      break;
    case HeadlessEnd::kQuitSignal:
      outcome.message = "interrupted by " + QuitSignalName() + " " + so_far;
      break;
    case HeadlessEnd::kGameQuit:
      outcome.message = "the game asked to quit " + so_far;
      break;
    case HeadlessEnd::kStuck:
      outcome.message = fmt::format(
          "the calendar stood still for {} frames, so the game is stuck in a pause (the reviews "
          "or the editing prompt wait for the player; --autoplay answers them), {}",
          still_frames, so_far);
      break;
  }
  game.Quit();
  return outcome;
}

}  // namespace studio
