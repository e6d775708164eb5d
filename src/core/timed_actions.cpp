#include "core/timed_actions.hpp"

#include <utility>

namespace Utilities {
namespace {

// Coroutine parameters are copied into the routine's frame, so the action lives as long as it.
engine::Routine AfterDelay(float delay, std::function<void()> action) {
  co_await engine::WaitForSeconds{delay};
  if (action) action();
}

engine::Routine Every(float seconds_between, std::function<void()> action) {
  for (;;) {
    co_await engine::WaitForSeconds{seconds_between};
    if (action) action();
  }
}

}  // namespace

engine::RoutineHandle TimedActions::DoAfterDelay(engine::Component& component, float delay,
                                                 std::function<void()> action) {
  return component.StartRoutine(AfterDelay(delay, std::move(action)));
}

engine::RoutineHandle TimedActions::DoEvery(engine::Component& component, float seconds_between,
                                            std::function<void()> action) {
  return component.StartRoutine(Every(seconds_between, std::move(action)));
}

}  // namespace Utilities
