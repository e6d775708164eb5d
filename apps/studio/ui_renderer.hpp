#pragma once

#include <imgui.h>

#include "engine/host.hpp"

namespace studio {

// Draws the user-interface model from its last layout into an ImGui draw list: images as
// coloured quads cut by their fill amount, texts with their rich-text runs in ImGui's default
// font (bold drawn twice, one pixel apart), sliders, input fields; every colour times the
// widget's canvas-group alpha, and dimmed when the widget cannot be used.
void DrawUi(engine::Host& host, ImDrawList& list, const ImFont& font);

}  // namespace studio
