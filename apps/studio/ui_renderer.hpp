#pragma once

#include <imgui.h>

#include "engine/host.hpp"
#include "imgui_text_measure.hpp"

namespace studio {

// Draws the user-interface model from its last layout into an ImGui draw list: images as
// coloured quads cut by their fill amount or as their icon, figure or badge, texts with their
// rich-text runs and inline icons in the window's fonts (bold in the bold face, or drawn twice
// one pixel apart without one), sliders, input fields; every colour times the widget's
// canvas-group alpha, and dimmed when the widget cannot be used.
void DrawUi(engine::Host& host, ImDrawList& list, const UiFonts& fonts);

}  // namespace studio
