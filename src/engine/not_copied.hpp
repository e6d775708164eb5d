#pragma once

namespace engine {

// Run-time state of a component that a copy (Instantiate) must not inherit: copying yields a
// fresh default value, so the copy starts as if newly made while the designer values are copied.
template <class T>
struct NotCopied : T {
  NotCopied() = default;
  NotCopied(const NotCopied&) : T() {}
  NotCopied& operator=(const NotCopied&) { return *this; }
};

}  // namespace engine
