#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

#include "game/game.hpp"
#include "input_script.hpp"

namespace studio {

// Whether a window could be shown here: a desktop session exists (X11 or Wayland).
bool DisplayAvailable();

struct WindowRun {
  glm::ivec2 size{540, 960};
  bool offscreen = false;            // SDL's offscreen driver: no display needed, nothing shown
  std::int64_t frames = 0;           // stop after this many frames; 0 runs until closed
  bool fixed_step = false;           // the game's fixed step instead of the measured frame time
  std::filesystem::path screenshot;  // written as PNG from the last frame, when set
  bool report_render_time = false;   // print the mean time per rendered frame at the end
  const InputScript* script = nullptr;  // played step by step; the run ends with its last step
  bool dev_console = false;  // F1 (or `) opens the debug console
};

// Opens the window (or the offscreen surface), runs the frame loop and closes through the quit
// path: the window closing, SIGINT, SIGTERM, the game asking to quit, or the frame count.
// Minimising or losing focus pauses the game's components, coming back resumes them.
// With a script the run ends after its last step; a step that fails (no element has the text, a
// wait-for runs out of time, a file cannot be written) or a quit before the end throws
// std::runtime_error("FILE:LINE: ...") after the game has quit.
// Throws std::runtime_error when the window, the GL context or the screenshot fails.
void RunWindow(game::Game& game, const WindowRun& run);

// Lays out the canvases of `host` for a screen of `size` pixels and draws them offscreen, the
// same way a window frame draws its interface, into the PNG file `path`. Throws
// std::runtime_error when the offscreen surface or the file fails.
void RenderUiPng(engine::Host& host, const engine::AssetRegistry& assets, glm::ivec2 size,
                 const std::filesystem::path& path);

}  // namespace studio
