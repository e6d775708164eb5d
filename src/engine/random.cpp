/*
 * Value and both Range overloads use up a queued scripted value before touching the generator, and
 * return it as scripted, even outside the requested range.
 */
#include "engine/random.hpp"

namespace engine {

float Random::Value() {
  if (!floats_.empty()) {
    const float v = floats_.front();
    floats_.pop_front();
    return v;
  }
  // 24 random bits spread over [0, 1] with both ends reachable.
  return static_cast<float>(generator_() >> 8) / static_cast<float>((1u << 24) - 1);
}

float Random::Range(float min, float max) {
  if (!floats_.empty()) return Value();
  return min + Value() * (max - min);
}

int Random::Range(int min, int max) {
  if (!ints_.empty()) {
    const int v = ints_.front();
    ints_.pop_front();
    return v;
  }
  if (max <= min) return min;
  const auto span = static_cast<std::uint64_t>(static_cast<std::int64_t>(max) - min);
  // Scales a 32-bit draw to the span: draw 0x80000000 with span 6 gives offset 3.
  return static_cast<int>(min + static_cast<std::int64_t>((generator_() * span) >> 32));
}

}  // namespace engine
