/*
 * Draws a command console as an ImGui window and keeps its scrollback. Toggle asks for keyboard
 * focus, which the next Draw hands to the input field. Draw prints the kept lines first and only
 * then runs a command entered in this frame, so the answer shows up one frame later.
 */
#include "dev_console.hpp"

#include <imgui.h>

#include <cstddef>

#include "game/dev_commands.hpp"

namespace studio {
namespace {
constexpr std::size_t kKeptLines = 200;
}  // namespace

void DevConsole::Toggle() {
  if (!enabled_) return;
  open_ = !open_;
  focus_input_ = open_;
}

void DevConsole::Draw(game::Game& game) {
  if (!open_) return;
  const ImGuiIO& io = ImGui::GetIO();
  ImGui::SetNextWindowPos({8, 8}, ImGuiCond_FirstUseEver);
  ImGui::SetNextWindowSize({io.DisplaySize.x - 16, io.DisplaySize.y * 0.45f},
                           ImGuiCond_FirstUseEver);
  if (!ImGui::Begin("Console (F1)", &open_)) {
    // ImGui wants End after Begin even when Begin returns false for a collapsed window.
    ImGui::End();
    return;
  }
  const float input_height = ImGui::GetFrameHeightWithSpacing();
  ImGui::BeginChild("Lines", {0, -input_height}, false, ImGuiWindowFlags_HorizontalScrollbar);
  for (const std::string& line : lines_) ImGui::TextUnformatted(line.c_str());
  // Follows new output only while the view is at the bottom, so a reader who scrolled up stays
  // put.
  if (ImGui::GetScrollY() >= ImGui::GetScrollMaxY()) ImGui::SetScrollHereY(1.0f);
  ImGui::EndChild();
  if (focus_input_) {
    ImGui::SetKeyboardFocusHere();
    focus_input_ = false;
  }
  if (ImGui::InputText("##command", input_.data(), input_.size(),
                       ImGuiInputTextFlags_EnterReturnsTrue)) {
    const std::string command(input_.data());
    input_.fill('\0');
    focus_input_ = true;
    if (!command.empty()) {
      lines_.push_back("> " + command);
      const std::string answer = game::RunDevCommand(game, command);
      std::size_t start = 0;
      while (start <= answer.size() && !answer.empty()) {
        const std::size_t end = answer.find('\n', start);
        lines_.push_back(answer.substr(start, end - start));
        // No newline is left: substr has just taken the whole rest.
        if (end == std::string::npos) break;
        start = end + 1;
      }
      if (lines_.size() > kKeptLines)
        lines_.erase(lines_.begin(), lines_.begin() + std::ptrdiff_t(lines_.size() - kKeptLines));
    }
  }
  ImGui::End();
}

}  // namespace studio
