#pragma once
// Process-wide ids for the names of in-process object formats. Ids start
// right above a fixed 64-bit base, so they never collide with the 16-bit
// clipboard format ids.
#include <cstdint>
#include <string>

namespace VQ::UIA::InternalFormatNames {

std::uint64_t base();
// The same name gives the same id for the life of the process.
std::uint64_t idOf(const std::string& name);
bool isInternalId(std::uint64_t id);

} // namespace VQ::UIA::InternalFormatNames
