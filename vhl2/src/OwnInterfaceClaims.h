#pragma once
// The interfaces this process holds claimed, counted per opening. A claim the
// bus refuses as busy may be shared only with our own openings (the upgrade
// logic's scratch device and its own device open the same interface); an
// interface another program holds is not ours to use.
#include <cstdint>
#include <string>

namespace VQ::VHL2::OwnInterfaceClaims {

void add(const std::string& location, std::uint8_t interfaceNumber);
void remove(const std::string& location, std::uint8_t interfaceNumber);
bool held(const std::string& location, std::uint8_t interfaceNumber);

} // namespace VQ::VHL2::OwnInterfaceClaims
