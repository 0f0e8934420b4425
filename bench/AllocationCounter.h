#pragma once
// Counts heap allocations of the whole process, so that a benchmark can show
// how many a piece of work makes. The replaced global operator new lives in
// AllocationCounter.cpp.
#include <atomic>
#include <cstdint>

namespace VQ::Bench {

std::uint64_t allocationCount();

} // namespace VQ::Bench
