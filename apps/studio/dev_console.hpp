#pragma once

// The debug console for designers and testers: a Dear ImGui window over the game, toggled with
// F1 (or the backquote key) when enabled (`--dev`, or any debug build). Each line typed runs a
// command of game/dev_commands.hpp and the answer is printed under it.

#include <array>
#include <string>
#include <vector>

#include "game/game.hpp"

namespace studio {

class DevConsole {
 public:
  explicit DevConsole(bool enabled) : enabled_(enabled) {}

  bool enabled() const { return enabled_; }
  bool open() const { return open_; }
  // Opens or closes it; nothing when not enabled.
  void Toggle();
  // Inside an ImGui frame: the console's window while open, running a line entered this frame.
  void Draw(game::Game& game);
  const std::vector<std::string>& lines() const { return lines_; }

 private:
  bool enabled_;
  bool open_ = false;
  bool focus_input_ = false;
  std::array<char, 256> input_{};
  std::vector<std::string> lines_;
};

}  // namespace studio
