#pragma once
// Writes a framework picture as an 8-bit RGBA PNG (straight alpha, as the
// picture holds it).
#include <string>

namespace VQ::UIA {
class Picture;
}

namespace VQ::VWL::View {

// False, with nothing left behind, when the file cannot be written.
bool writePng(const UIA::Picture& picture, const std::string& path);

} // namespace VQ::VWL::View
