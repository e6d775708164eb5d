#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "game/game.hpp"

namespace studio {

// How long a headless run lasts: a number of frames, or a number of in-game days counted on the
// calendar from the moment the player's data has loaded (time the calendar stands still, while
// the reviews or the editing prompt are open, does not count).
struct HeadlessLength {
  std::int64_t frames = 0;  // when > 0: exactly this many frames
  std::int64_t days = 0;    // otherwise: until this many in-game days have passed
  // With `days`: the frames the calendar may stand still (after loading) before the run counts
  // as stuck in a pause and stops; 0 allows one in-game day's worth of frames.
  std::int64_t stall_frames = 0;
};

// How a headless run ended.
enum class HeadlessEnd {
  kFinished,    // the whole length ran
  kQuitSignal,  // SIGINT or SIGTERM
  kGameQuit,    // the game asked to quit
  kStuck,       // the calendar stood still for the stall limit
};

struct HeadlessOutcome {
  HeadlessEnd end = HeadlessEnd::kFinished;
  std::int64_t frames = 0;          // frames run
  std::int64_t minutes_played = 0;  // in-game minutes since the player's data loaded
  std::string message;              // why it ended early, in words; empty when it finished
  game::RunReport report() const;   // for the game's summary
};

// Runs the game's fixed step as fast as the machine allows for `length`, or less when a quit
// signal arrives, the game asks to quit or the calendar is stuck; then runs the quit path (which
// saves). Runs that last more than a couple of seconds draw a progress bar on a terminal's
// stderr: the in-game day (or the frame) and the time left. Never touches the window system.
// `on_day`, when set, hears each in-game day of the run as it completes (1, 2, ...), before the
// quit path runs.
HeadlessOutcome RunHeadless(game::Game& game, const HeadlessLength& length,
                            const std::function<void(std::int64_t day)>& on_day = {});

}  // namespace studio
