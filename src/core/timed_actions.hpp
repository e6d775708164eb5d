#pragma once

#include <functional>

#include "engine/object.hpp"
#include "engine/routine.hpp"

namespace Utilities {

// The two timed actions most components need, run as routines of the given component: they wait
// game seconds (so they pause with the game) and end when the component's object is switched off
// or destroyed, or when stopped through the returned handle.
class TimedActions {
 public:
  // Calls `action` once, `delay` seconds from now.
  static engine::RoutineHandle DoAfterDelay(engine::Component& component, float delay,
                                            std::function<void()> action);
  // Calls `action` every `seconds_between` seconds, the first time one interval from now.
  static engine::RoutineHandle DoEvery(engine::Component& component, float seconds_between,
                                       std::function<void()> action);
};

}  // namespace Utilities
