/*
 * Fills CpuInfo from the x86 CPUID instruction. readCpuInfo reads the vendor text from leaf 0,
 * family and model from leaf 1, and feature bits from leaves 1 and 0x80000001 along with whether
 * AVX state is saved. It then reads the brand text from leaves 0x80000002 to 0x80000004, and
 * readTopologyHints sets the per-core and per-package counts. On other architectures it returns a
 * default CpuInfo.
 */
#include "platform/SystemProbe.h"

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#endif

#include <cstring>

namespace VQ::GP::platform {

#if defined(__x86_64__) || defined(__i386__)

namespace {

struct tRegisters {
    unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
};

// The sub-leaf goes in ECX; leaves that ignore it read the same with the default 0.
tRegisters cpuid(unsigned leaf, unsigned subLeaf = 0)
{
    tRegisters r;
    __cpuid_count(leaf, subLeaf, r.eax, r.ebx, r.ecx, r.edx);
    return r;
}

// XGETBV is run only after the OSXSAVE bit is seen, since it faults otherwise; the mask 0x6 needs
// both the SSE and AVX bits of XCR0.
bool osSavesAvxState(const tRegisters& leaf1)
{
    if (!((leaf1.ecx >> 27) & 1)) // OSXSAVE
        return false;
    unsigned eax = 0, edx = 0;
    __asm__ volatile("xgetbv" : "=a"(eax), "=d"(edx) : "c"(0));
    return (eax & 0x6) == 0x6;
}

// For example, leaf 0xB giving 2 logical per core and 16 per package yields 2 per core and 8 cores
// per package.
void readTopologyHints(CpuInfo& info, unsigned maxLeaf, unsigned maxExtLeaf, const tRegisters& leaf1)
{
    if (info.vendor == eCpuVendor::Intel) {
        if (maxLeaf >= 0xB) {
            const unsigned perCore = cpuid(0xB, 0).ebx & 0xFFFF;
            const unsigned perPackage = cpuid(0xB, 1).ebx & 0xFFFF;
            if (perCore && perPackage >= perCore) {
                info.logicalPerCore = perCore;
                info.coresPerPackage = perPackage / perCore;
            }
        } else if (maxLeaf >= 4) {
            info.coresPerPackage = ((cpuid(4, 0).eax >> 26) & 0x3F) + 1;
            const unsigned perPackage = (leaf1.edx >> 28) & 1 ? (leaf1.ebx >> 16) & 0xFF : 1;
            info.logicalPerCore = perPackage >= info.coresPerPackage ? perPackage / info.coresPerPackage : 1;
        }
    } else if (info.vendor == eCpuVendor::AMD && maxExtLeaf >= 0x80000008) {
        const unsigned perPackage = (cpuid(0x80000008).ecx & 0xFF) + 1;
        const unsigned perCore = maxExtLeaf >= 0x8000001E ? ((cpuid(0x8000001E).ebx >> 8) & 0xFF) + 1 : 1;
        info.logicalPerCore = perCore;
        info.coresPerPackage = perPackage >= perCore ? perPackage / perCore : 1;
    }
    // Other vendors, and processors lacking these leaves, keep the values CpuInfo starts with;
    // these checks hold both at least 1.
    if (info.logicalPerCore == 0)
        info.logicalPerCore = 1;
    if (info.coresPerPackage == 0)
        info.coresPerPackage = 1;
}

} // namespace

CpuInfo readCpuInfo()
{
    CpuInfo info;
    const tRegisters leaf0 = cpuid(0);
    // Thirteen bytes leave a terminating zero after the 12 vendor bytes, taken in EBX, EDX, ECX
    // order.
    char vendor[13] = {};
    std::memcpy(vendor + 0, &leaf0.ebx, 4);
    std::memcpy(vendor + 4, &leaf0.edx, 4);
    std::memcpy(vendor + 8, &leaf0.ecx, 4);
    info.vendor = cpuVendorFromText(vendor);

    const unsigned maxLeaf = leaf0.eax;
    const unsigned maxExtLeaf = cpuid(0x80000000).eax;
    // A leaf above the reported maximum is never queried; its registers stay zero.
    const tRegisters leaf1 = maxLeaf >= 1 ? cpuid(1) : tRegisters{};
    const tRegisters ext1 = maxExtLeaf >= 0x80000001 ? cpuid(0x80000001) : tRegisters{};

    const unsigned family = (leaf1.eax >> 8) & 0xF;
    unsigned model = (leaf1.eax >> 4) & 0xF;
    // For example, a model nibble 0xE with extended nibble 0x9 gives model 0x9E.
    if (family == 6 || family == 15)
        model |= ((leaf1.eax >> 16) & 0xF) << 4;
    info.familyClass = cpuFamilyClass(info.vendor, family, model);
    info.features = cpuFeatureBits(info.vendor, {leaf1.ecx, leaf1.edx, ext1.ecx, ext1.edx, osSavesAvxState(leaf1)});

    if (maxExtLeaf >= 0x80000004) {
        // The 48 bytes carry no terminator, so they are passed with their explicit length.
        char brand[48];
        for (unsigned i = 0; i < 3; ++i) {
            const tRegisters r = cpuid(0x80000002 + i);
            std::memcpy(brand + 16 * i + 0, &r.eax, 4);
            std::memcpy(brand + 16 * i + 4, &r.ebx, 4);
            std::memcpy(brand + 16 * i + 8, &r.ecx, 4);
            std::memcpy(brand + 16 * i + 12, &r.edx, 4);
        }
        info.brand = cpuBrandText(std::string_view(brand, sizeof brand));
    }
    readTopologyHints(info, maxLeaf, maxExtLeaf, leaf1);
    return info;
}

#else

CpuInfo readCpuInfo()
{
    return {};
}

#endif

} // namespace VQ::GP::platform
