/*
 * Turns raw CPUID data into the program's CPU descriptions. The vendor string picks an eCpuVendor,
 * vendor plus family and model pick a class number, the feature words become flag bits, and the
 * brand string is trimmed. Each function works only on values passed in.
 */
#include "VQ/GP/CpuInfo.h"

namespace VQ::GP {

eCpuVendor cpuVendorFromText(std::string_view vendorText)
{
    // Matches are exact and case-sensitive. Any other text gives Unknown.
    if (vendorText == "GenuineIntel")
        return eCpuVendor::Intel;
    if (vendorText == "AuthenticAMD")
        return eCpuVendor::AMD;
    if (vendorText == "CyrixInstead")
        return eCpuVendor::Cyrix;
    if (vendorText == "GenuineTMx86")
        return eCpuVendor::Transmeta;
    if (vendorText == "VirtualApple")
        return eCpuVendor::Apple;
    return eCpuVendor::Unknown;
}

int cpuFamilyClass(eCpuVendor vendor, unsigned family, unsigned model)
{
    if (vendor == eCpuVendor::Intel) {
        // For example, Intel family 6 with model 15 gives 3 and with model 8 gives 1. Other
        // families and other vendors give 0.
        if (family == 6)
            return model >= 13 ? 3 : 1;
        if (family == 15)
            return 2;
    } else if (vendor == eCpuVendor::AMD) {
        if (family == 6)
            return 4;
        if (family == 15)
            return 5;
    }
    return 0;
}

std::uint32_t cpuFeatureBits(eCpuVendor vendor, const CpuFeatureWords& words)
{
    // The ecx81 and edx81 words are consulted only for AMD. The other vendors get just the common
    // bits.
    const auto bit = [](std::uint32_t word, unsigned n) { return (word >> n) & 1u; };
    std::uint32_t features = 0;
    if (bit(words.edx1, 23))
        features |= CpuMMX;
    if (bit(words.edx1, 25))
        features |= CpuSSE;
    if (bit(words.edx1, 26))
        features |= CpuSSE2;
    if (bit(words.ecx1, 0))
        features |= CpuSSE3;
    if (bit(words.ecx1, 9))
        features |= CpuSSSE3;
    if (bit(words.ecx1, 19))
        features |= CpuSSE41;
    if (bit(words.ecx1, 20))
        features |= CpuSSE42;
    // AVX code faults unless the system saves the wider registers.
    if (bit(words.ecx1, 28) && words.osSavesAvxState)
        features |= CpuAVX;
    if (vendor == eCpuVendor::AMD) {
        if (bit(words.ecx81, 6))
            features |= CpuSSE4a;
        if (bit(words.edx81, 30))
            features |= Cpu3DNowExtended;
    }
    return features;
}

std::string cpuBrandText(std::string_view raw)
{
    // The raw text is cut at the first NUL, then leading and trailing spaces are trimmed. For
    // example, "  Foo CPU  " gives "Foo CPU", while empty or all-space text gives the fixed
    // placeholder.
    const auto end = raw.find('\0');
    if (end != std::string_view::npos)
        raw = raw.substr(0, end);
    const auto first = raw.find_first_not_of(' ');
    if (first == std::string_view::npos)
        return "<Unkown>";
    raw = raw.substr(first);
    // find_last_not_of cannot return npos here, because a non-space was found above.
    return std::string(raw.substr(0, raw.find_last_not_of(' ') + 1));
}

} // namespace VQ::GP
