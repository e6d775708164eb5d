#pragma once

#include <SDL.h>

#include <filesystem>
#include <glm/glm.hpp>
#include <stdexcept>
#include <string>
#include <vector>

// A script of input for the window: one command a line, played as the events a person's mouse
// and keyboard would send (see the README's section on scripts).
namespace studio {

enum class ScriptCommand {
  kTap,
  kLongTap,
  kDrag,
  kWheel,
  kKey,
  kType,
  kWaitFrames,
  kWaitSeconds,
  kWaitFor,
  kScreenshot,
  kDumpUi,
};

// What a tap aims at: a point in window pixels, the visible interactable element with a text, or
// an element by its path in the interface tree.
enum class ScriptTarget { kPoint, kText, kPath };

struct ScriptStep {
  int line = 0;
  ScriptCommand command = ScriptCommand::kWaitFrames;
  ScriptTarget target = ScriptTarget::kPoint;
  glm::vec2 from{0.0f};  // the tap's point, the drag's start
  glm::vec2 to{0.0f};    // the drag's end
  std::string text;      // the target's text or path, the typed text, the file
  double number = 0;     // wheel steps, frames, seconds, the time limit of wait-for
  SDL_Keycode key = SDLK_UNKNOWN;
  Uint16 modifiers = KMOD_NONE;
};

struct InputScript {
  std::filesystem::path file;
  std::vector<ScriptStep> steps;
};

// A script that cannot be read; what() is "FILE:LINE: what is wrong".
class ScriptError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Seconds of game time wait-for waits without its own limit.
inline constexpr double kDefaultWaitForSeconds = 10.0;

// Reads and checks the whole script before anything runs. Throws ScriptError.
InputScript LoadInputScript(const std::filesystem::path& file);
InputScript ParseInputScript(const std::string& text, const std::filesystem::path& file);

}  // namespace studio
