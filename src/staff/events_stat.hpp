#pragma once

#include <cstdint>

namespace Events {

// Which skill a staff member's contributions to a studio event draw on (not the Stat component
// of a staff member).
enum class Stat : std::int32_t { Animation = 0, Writing = 1, VoiceActing = 2, Sound = 3 };

}  // namespace Events
