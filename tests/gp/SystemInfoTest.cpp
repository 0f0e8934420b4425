/*
 * Feeds hand-made inputs to the pure helpers that derive CPU vendor, family class, feature flags,
 * brand text and processor counts, so those tests run the same on any machine. The last test alone
 * depends on the host. It compares gatherSystemInfo with gethostname, geteuid and uname, and on
 * x86 with what the processor reports.
 */
#include "VQ/GP/SystemInfo.h"

#include <gtest/gtest.h>

#include <sys/utsname.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace VQ::GP {
namespace {

TEST(CpuInfo, VendorCodes)
{
    // Matching is exact: a trailing space, or a name not in the list, gives Unknown.
    EXPECT_EQ(cpuVendorFromText("GenuineIntel"), eCpuVendor::Intel);
    EXPECT_EQ(cpuVendorFromText("AuthenticAMD"), eCpuVendor::AMD);
    EXPECT_EQ(cpuVendorFromText("CyrixInstead"), eCpuVendor::Cyrix);
    EXPECT_EQ(cpuVendorFromText("GenuineTMx86"), eCpuVendor::Transmeta);
    EXPECT_EQ(cpuVendorFromText("VirtualApple"), eCpuVendor::Apple);
    EXPECT_EQ(cpuVendorFromText("HygonGenuine"), eCpuVendor::Unknown);
    EXPECT_EQ(cpuVendorFromText("GenuineIntel "), eCpuVendor::Unknown);
}

TEST(CpuInfo, FamilyClasses)
{
    struct tCase {
        eCpuVendor vendor;
        unsigned family, model;
        int familyClass;
    };
    // For Intel family 6, the class depends on the model: 12 gives 1, while 13 and 0x55 give 3.
    const std::vector<tCase> cases = {
        {eCpuVendor::Intel, 6, 12, 1}, {eCpuVendor::Intel, 6, 13, 3}, {eCpuVendor::Intel, 6, 0x55, 3},
        {eCpuVendor::Intel, 15, 2, 2}, {eCpuVendor::Intel, 5, 2, 0},  {eCpuVendor::AMD, 6, 1, 4},
        {eCpuVendor::AMD, 15, 1, 5},   {eCpuVendor::AMD, 5, 1, 0},    {eCpuVendor::Cyrix, 6, 20, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.vendor) << " " << c.family << " " << c.model);
        EXPECT_EQ(cpuFamilyClass(c.vendor, c.family, c.model), c.familyClass);
    }
}

TEST(CpuInfo, FeatureBitsWithAmdOnlyBitsAndAvxNeedingTheSystem)
{
    CpuFeatureWords words;
    words.edx1 = (1u << 23) | (1u << 25) | (1u << 26);
    words.ecx1 = (1u << 0) | (1u << 9) | (1u << 19) | (1u << 20) | (1u << 28);
    words.ecx81 = 1u << 6;
    words.edx81 = 1u << 30;
    const std::uint32_t common = CpuMMX | CpuSSE | CpuSSE2 | CpuSSE3 | CpuSSSE3 | CpuSSE41 | CpuSSE42;
    EXPECT_EQ(cpuFeatureBits(eCpuVendor::Intel, words), common);
    // The bits in ecx81 and edx81 add SSE4a and 3DNowExtended only when the vendor is AMD.
    EXPECT_EQ(cpuFeatureBits(eCpuVendor::AMD, words), common | CpuSSE4a | Cpu3DNowExtended);
    words.osSavesAvxState = true;
    // The AVX flag appears only once osSavesAvxState is true.
    EXPECT_EQ(cpuFeatureBits(eCpuVendor::Intel, words), common | CpuAVX);
    EXPECT_EQ(cpuFeatureBits(eCpuVendor::Intel, CpuFeatureWords{}), 0u);
    // The top bit alone, in the two words set here, maps to no flag.
    EXPECT_EQ(cpuFeatureBits(eCpuVendor::Intel, {0, 1u << 31, 0, 1u << 31, true}), 0u);
}

TEST(CpuInfo, BrandTextWithoutLeadingBlanks)
{
    using namespace std::string_view_literals;
    // Leading blanks are dropped, along with trailing spaces and NULs; a brand with nothing left,
    // or an empty one, gives the fixed text "<Unkown>".
    EXPECT_EQ(cpuBrandText("       Intel(R) Xeon(R) CPU\0\0\0\0"sv), "Intel(R) Xeon(R) CPU");
    EXPECT_EQ(cpuBrandText("AMD Ryzen 7 5800X 8-Core Processor             "sv), "AMD Ryzen 7 5800X 8-Core Processor");
    EXPECT_EQ(cpuBrandText("    \0\0\0"sv), "<Unkown>");
    EXPECT_EQ(cpuBrandText(""), "<Unkown>");
}

// A topology given as packages, cores and logical processors is used only when the three are
// nonzero and ascend. Otherwise the counts come from the logical count and the CPU's ratios. For
// example, 16 logical at 2 per core gives 8 cores, and at 4 cores per package gives 2 packages.
// Every count is at least 1.
TEST(ProcessorCounts, TopologyTakenOnlyWhenPackagesCoresLogicalAscend)
{
    CpuInfo cpu;
    cpu.logicalPerCore = 2;
    cpu.coresPerPackage = 4;
    struct tCase {
        std::uint32_t logicalCount;
        std::optional<ProcessorTopology> topology;
        ProcessorCounts expected; // logical, cores, packages, cores/package, logical/core
    };
    // A usable topology also replaces the logical count: {1, 1, 1} turns the 16 into 1. The ratios
    // then come from the topology, and without one they stay the CPU's 4 and 2.
    const std::vector<tCase> cases = {
        {16, ProcessorTopology{2, 8, 16}, {16, 8, 2, 4, 2}},
        {4, ProcessorTopology{1, 4, 4}, {4, 4, 1, 4, 1}},
        {16, ProcessorTopology{1, 1, 1}, {1, 1, 1, 1, 1}},
        {16, ProcessorTopology{4, 2, 16}, {16, 8, 2, 4, 2}},  // more packages than cores
        {16, ProcessorTopology{1, 32, 16}, {16, 8, 2, 4, 2}}, // more cores than logical
        {16, ProcessorTopology{0, 0, 0}, {16, 8, 2, 4, 2}},
        {16, std::nullopt, {16, 8, 2, 4, 2}},
        {1, std::nullopt, {1, 1, 1, 4, 2}}, // each count at least 1
        {0, std::nullopt, {1, 1, 1, 4, 2}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.logicalCount << (c.topology ? " with topology" : ""));
        EXPECT_EQ(processorCounts(c.logicalCount, c.topology, cpu), c.expected);
    }
    // Zero ratios act as 1, so 6 logical processors give 6 cores and 6 packages.
    cpu.logicalPerCore = 0;
    cpu.coresPerPackage = 0;
    EXPECT_EQ(processorCounts(6, std::nullopt, cpu), (ProcessorCounts{6, 6, 6, 1, 1}));
}

TEST(SystemInfo, GatheredFactsAgreeWithTheSystem)
{
    const SystemInfo info = gatherSystemInfo();
    char host[257] = {};
    // The buffer is zeroed and one byte longer than the length passed, so the name stays
    // terminated even if it is cut short.
    ASSERT_EQ(gethostname(host, 256), 0);
    EXPECT_EQ(info.computerName, host);
    EXPECT_EQ(info.elevated, geteuid() == 0);

    utsname names{};
    ASSERT_EQ(uname(&names), 0);
    // osMajor must match the release text up to its first dot.
    EXPECT_EQ(std::to_string(info.osMajor), std::string(names.release).substr(0, std::string(names.release).find('.')));
    // Only these two machine names are expected to count as 64-bit.
    EXPECT_EQ(info.is64Bit, std::string(names.machine) == "x86_64" || std::string(names.machine) == "aarch64");
    EXPECT_EQ(info.osGeneration, 0);

    const auto& p = info.processors;
    EXPECT_GE(p.logical, 1u);
    EXPECT_LE(p.packages, p.cores);
    EXPECT_LE(p.cores, p.logical);
#if defined(__x86_64__) || defined(__i386__)
    EXPECT_NE(info.cpu.brand, "<Unkown>");
    EXPECT_NE(info.cpu.brand.front(), ' ');
    EXPECT_NE(info.cpu.features & CpuSSE2, 0u); // every x86-64 processor has it
#endif
}

} // namespace
} // namespace VQ::GP
