#pragma once
// What a stylesheet says about a font; the resource manager turns it into a
// font object and caches it under this description.
#include <cstdint>
#include <string>
#include <tuple>

namespace VQ::VWL {

struct FontDescription {
    // A font file of the fonts kind, or a family name with the family flag.
    std::string name;
    // An embedded face "TTFd" #id; 0 means none.
    std::int32_t resourceId = 1;
    std::int32_t size = 12;
    // UIA::Font::eFlags.
    std::uint32_t flags = 0;

    auto tied() const { return std::tie(name, resourceId, size, flags); }
    bool operator==(const FontDescription& other) const { return tied() == other.tied(); }
    bool operator<(const FontDescription& other) const { return tied() < other.tied(); }

    // No name, id 1, size 12, hinting when the process-wide switch is on.
    static FontDescription defaults();
    static void setHintingDefault(bool on);
};

} // namespace VQ::VWL
