#pragma once

#include <cstdint>
#include <deque>
#include <initializer_list>
#include <random>

namespace engine {

// The game's random source. Float ranges include both bounds; integer ranges exclude the upper
// one. Seeded, so a run is reproducible from its seed; tests can script the values returned
// next, which then come out in order before the generator is asked again.
class Random {
 public:
  explicit Random(std::uint64_t seed = 0) { Seed(seed); }

  void Seed(std::uint64_t seed) { generator_.seed(static_cast<std::mt19937::result_type>(seed)); }

  float Value();                             // in [0, 1]
  float Range(float min, float max);         // in [min, max]
  int Range(int min, int max);               // in [min, max); min when max <= min
  std::uint32_t NextBits() { return generator_(); }

  void ScriptFloats(std::initializer_list<float> values) {
    floats_.insert(floats_.end(), values);
  }
  void ScriptInts(std::initializer_list<int> values) { ints_.insert(ints_.end(), values); }
  bool HasScripted() const { return !floats_.empty() || !ints_.empty(); }

 private:
  std::mt19937 generator_;
  std::deque<float> floats_;
  std::deque<int> ints_;
};

}  // namespace engine
