#pragma once
// How a device revision (the descriptor's bcdDevice) is shown, which revision
// the embedded image stands for, and whether a device needs the update.
#include <cstdint>
#include <string>

namespace VQ::MQ4DUO {

// The revision of the embedded firmware image: a constant of the program,
// never read from the image itself.
inline constexpr std::uint16_t kImageRevision = 0x0029;

// "major.minor.patch" from the high byte and the two low nibbles, unpadded.
std::string revisionText(std::uint16_t bcd);

// "0.2.9"
std::string newestRevisionText();

// A connected device needs the update when it is below the image's revision.
bool updateNeeded(std::uint16_t bcd);

} // namespace VQ::MQ4DUO
