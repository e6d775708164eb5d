#pragma once

#include <cstdint>

// Counts heap allocations made by this program (operator new is replaced in alloc_counter.cpp).
namespace bench {
std::uint64_t AllocationCount();
}
