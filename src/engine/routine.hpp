#pragma once

#include <coroutine>
#include <cstdint>
#include <functional>
#include <utility>

#include "engine/time_units.hpp"

namespace engine {

class Host;
class Component;

// What a suspended routine waits for. The host checks these once per frame.
enum class WaitKind { kNone, kGameSeconds, kRealSeconds, kNextFrame, kEndOfFrame, kCondition };

// A timed routine: a C++20 coroutine that belongs to a component and is resumed by the host.
//
//   engine::Routine Blink(Light& light) {
//     for (;;) { light.on = !light.on; co_await engine::WaitForSeconds{0.5f}; }
//   }
//   component.StartRoutine(Blink(light));
//
// A routine runs synchronously up to its first wait when started. It ends when its body
// returns, when it is stopped through its handle or StopAllRoutines, or when its component's
// object is deactivated or destroyed.
class Routine {
 public:
  struct promise_type {
    Host* host = nullptr;
    WaitKind wait = WaitKind::kNone;
    std::int64_t until = 0;            // game or real time units at which a timed wait is over
    std::int64_t suspended_frame = 0;  // frame in which the routine last suspended
    std::function<bool()> condition;   // for WaitUntil

    Routine get_return_object() {
      return Routine(std::coroutine_handle<promise_type>::from_promise(*this));
    }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception();
  };
  using Handle = std::coroutine_handle<promise_type>;

  Routine() = default;
  Routine(Routine&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
  Routine& operator=(Routine&& other) noexcept {
    if (this != &other) {
      Reset();
      handle_ = std::exchange(other.handle_, {});
    }
    return *this;
  }
  Routine(const Routine&) = delete;
  Routine& operator=(const Routine&) = delete;
  ~Routine() { Reset(); }

  // Gives the coroutine to the host, which owns it from then on.
  Handle Release() { return std::exchange(handle_, {}); }

 private:
  explicit Routine(Handle handle) : handle_(handle) {}
  void Reset() {
    if (handle_) handle_.destroy();
    handle_ = {};
  }
  Handle handle_;
};

// A handle to a started routine. Stopping a routine that has already ended does nothing.
struct RoutineHandle {
  std::uint64_t id = 0;
  explicit operator bool() const { return id != 0; }
  friend bool operator==(RoutineHandle, RoutineHandle) = default;
};

namespace detail {
// Records the wait in the promise; the host resumes the routine once `units` of game or real
// time (by the kind) have passed, or when the kind's other condition holds.
void Suspend(Routine::promise_type& promise, WaitKind kind, std::int64_t units,
             std::function<bool()> condition = {});
}  // namespace detail

// Waits this many seconds of game time (scaled by the global time scale). A wait of zero or
// less still waits for the next frame.
struct WaitForSeconds {
  float seconds;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const {
    detail::Suspend(h.promise(), WaitKind::kGameSeconds, ToTimeUnits(seconds));
  }
  void await_resume() const noexcept {}
};

// Waits this many seconds of real time, whatever the time scale.
struct WaitForRealSeconds {
  float seconds;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const {
    detail::Suspend(h.promise(), WaitKind::kRealSeconds, ToTimeUnits(seconds));
  }
  void await_resume() const noexcept {}
};

// Waits for the next frame.
struct NextFrame {
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const { detail::Suspend(h.promise(), WaitKind::kNextFrame, 0); }
  void await_resume() const noexcept {}
};

// Waits until every component of this frame has run its late update.
struct EndOfFrame {
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const { detail::Suspend(h.promise(), WaitKind::kEndOfFrame, 0); }
  void await_resume() const noexcept {}
};

// Waits until the condition holds; it is checked once per frame, from the next frame on.
struct WaitUntil {
  std::function<bool()> condition;
  bool await_ready() const { return false; }
  void await_suspend(Routine::Handle h) const {
    detail::Suspend(h.promise(), WaitKind::kCondition, 0, condition);
  }
  void await_resume() const noexcept {}
};

}  // namespace engine
