#pragma once
// Processor identification facts and the rules that derive them from the
// processor's identification words.
#include <cstdint>
#include <string>
#include <string_view>

namespace VQ::GP {

enum class eCpuVendor : int { Unknown = 0, Intel = 1, AMD = 2, Cyrix = 5, Transmeta = 6, Apple = 7 };

enum eCpuFeature : std::uint32_t {
    CpuMMX = 0x1,
    CpuSSE = 0x2,
    Cpu3DNowExtended = 0x4, // AMD only
    CpuSSE2 = 0x8,
    CpuSSE3 = 0x10,
    CpuSSSE3 = 0x20,
    CpuSSE4a = 0x40, // AMD only
    CpuSSE41 = 0x80,
    CpuSSE42 = 0x100,
    CpuAVX = 0x200,
};

struct CpuInfo {
    eCpuVendor vendor = eCpuVendor::Unknown;
    int familyClass = 0;
    std::uint32_t features = 0; // eCpuFeature bits
    std::string brand = "<Unkown>";
    // From the identification, for when the system gives no topology.
    std::uint32_t logicalPerCore = 1;
    std::uint32_t coresPerPackage = 1;

    friend bool operator==(const CpuInfo&, const CpuInfo&) = default;
};

// The identification words the feature bits come from.
struct CpuFeatureWords {
    std::uint32_t ecx1 = 0;  // leaf 1
    std::uint32_t edx1 = 0;  // leaf 1
    std::uint32_t ecx81 = 0; // leaf 0x80000001
    std::uint32_t edx81 = 0; // leaf 0x80000001
    // The operating system saves the AVX registers (XCR0 bits 1 and 2).
    bool osSavesAvxState = false;
};

// "GenuineIntel" 1, "AuthenticAMD" 2, "CyrixInstead" 5, "GenuineTMx86" 6,
// "VirtualApple" 7, anything else 0.
eCpuVendor cpuVendorFromText(std::string_view vendorText);

// Intel family 6: 1, or 3 from model 13 on; Intel family 15: 2; AMD family
// 6: 4; AMD family 15: 5; else 0. family is the base family field, model the
// model with its extension.
int cpuFamilyClass(eCpuVendor vendor, unsigned family, unsigned model);

std::uint32_t cpuFeatureBits(eCpuVendor vendor, const CpuFeatureWords& words);

// The brand text without leading blanks (and without trailing NULs or
// blanks), or "<Unkown>" when nothing is left.
std::string cpuBrandText(std::string_view raw);

} // namespace VQ::GP
