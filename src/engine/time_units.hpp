#pragma once

#include <cstdint>

namespace engine {

// Exact time. The host counts time in whole units of 1/705,600,000 second: a frame of every
// common rate (24, 25, 30, 48, 50, 60, 90, 100, 120, 144, 240 or 1000 frames a second, and any
// rate that divides one of those) lasts a whole number of units, so sixty frames of 1/60 s add
// up to exactly one second however long the game runs, where floating-point sums would drift.
inline constexpr std::int64_t kTimeUnitsPerSecond = 705'600'000;

// A duration in seconds as time units. A float stands for the simplest fraction of a second
// within its own rounding error whose denominator divides the unit (1.0f / 60 is 1/60 s, 0.1f is
// 1/10 s, 2.5f is 5/2 s); any other value is rounded to the nearest unit.
std::int64_t ToTimeUnits(float seconds);

// Time units as seconds; whole seconds come out exact.
double ToSeconds(std::int64_t units);

}  // namespace engine
