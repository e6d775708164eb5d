#pragma once

#include <cstdint>

#include "game/game.hpp"

namespace studio {

// Runs `frames` frames of the game's fixed step as fast as the machine allows, or fewer when a
// quit signal arrives or the game asks to quit; then runs the quit path. Runs that last more
// than a couple of seconds draw a progress bar on stderr. Returns the frames run.
std::int64_t RunHeadless(game::Game& game, std::int64_t frames);

}  // namespace studio
