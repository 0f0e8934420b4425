// Descriptors are what a device says about itself, so every case here is a
// device that lies, stops short or sends malformed text.
#include "VQ/VHL2/DescriptorParser.h"
#include "VQ/VHL2/Utf16.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace VQ::VHL2 {
namespace {

using Bytes = std::vector<std::uint8_t>;
using namespace DescriptorParser;

// A string descriptor: bLength, type 3, then the units as little-endian pairs.
Bytes stringDescriptor(std::uint8_t bLength, std::initializer_list<char16_t> units)
{
    // bLength is written as given, not computed from the unit count, so cases can make it disagree
    // with the bytes that really follow.
    Bytes out{bLength, 3};
    for (char16_t unit : units) {
        // Low byte first, so unit 0x0100 becomes 0x00 then 0x01, which is what the NUL-low-byte
        // case below depends on.
        out.push_back(std::uint8_t(unit & 0xFF));
        out.push_back(std::uint8_t(unit >> 8));
    }
    return out;
}

// A lone surrogate half disappears without any replacement character, while a valid high-low pair
// becomes one four-byte UTF-8 sequence, even when a stray high comes right before it.
TEST(Utf16, ConvertsToUtf8AndDropsUnpairedSurrogates)
{
    struct tCase {
        const char* name;
        Bytes bytes;
        std::string expected;
    };
    // In the reversed pair the low half comes before the high half, so neither one pairs and the
    // result is empty. An odd last byte is not half of a unit and is ignored.
    const tCase cases[] = {
        {"ascii", {'Q', 0, '4', 0}, "Q4"},
        {"two-byte", {0xE9, 0x00}, "\xC3\xA9"},                          // é
        {"three-byte", {0xAC, 0x20}, "\xE2\x82\xAC"},                    // €
        {"pair", {0x3D, 0xD8, 0x00, 0xDE}, "\xF0\x9F\x98\x80"},          // U+1F600
        {"lone high at end", {'a', 0, 0x3D, 0xD8}, "a"},
        {"lone low", {0x00, 0xDE, 'b', 0}, "b"},
        {"high then non-low", {0x3D, 0xD8, 'c', 0}, "c"},
        {"two highs then low", {0x3D, 0xD8, 0x3D, 0xD8, 0x00, 0xDE}, "\xF0\x9F\x98\x80"},
        {"reversed pair", {0x00, 0xDE, 0x3D, 0xD8}, ""},
        {"odd trailing byte", {'d', 0, 'e'}, "d"},
        {"empty", {}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(utf8FromUtf16Le(c.bytes), c.expected);
    }
}

// nullopt only when fewer than four bytes arrived; otherwise text decoded from min(bLength,
// received) bytes after the two-byte header, in whole units, ending at the first NUL unit.
TEST(DescriptorParser, StringDescriptorBelievesBLengthOnlyAsFarAsTheBytesGo)
{
    struct tCase {
        const char* name;
        Bytes received;
        std::optional<std::string> expected;
    };
    // bLength 255 leaves 253 text bytes, which is 126 whole units. Sending 128 units makes
    // bLength, not the received size, the limit that yields 126.
    Bytes longest = stringDescriptor(255, {});
    for (int i = 0; i < 128; ++i) // one unit more than bLength 255 allows
        longest.insert(longest.end(), {'x', 0});
    // Traces: bLength 7 leaves 5 bytes, so 'A','B' and half a unit; bLength 4 leaves 2 bytes, so
    // 'A' alone; bLength 4 on the pair keeps only its high half, which is then dropped, giving
    // empty text. bLength 0 or 1 gives empty text rather than nullopt because four bytes arrived.
    const tCase cases[] = {
        {"plain", stringDescriptor(8, {'M', 'i', 'x'}), "Mix"},
        {"fewer than 4 bytes", {4, 3, 'A'}, std::nullopt},
        {"nothing", {}, std::nullopt},
        {"bLength 2 is empty", stringDescriptor(2, {'A', 'B'}), ""},
        {"bLength 0", stringDescriptor(0, {'A', 'B'}), ""},
        {"bLength 1", stringDescriptor(1, {'A', 'B'}), ""},
        {"odd bLength drops the half unit", stringDescriptor(7, {'A', 'B', 'C'}), "AB"},
        {"bLength shorter than the bytes", stringDescriptor(4, {'A', 'B', 'C'}), "A"},
        {"bLength longer than the bytes", stringDescriptor(255, {'A', 'B'}), "AB"},
        {"odd number of bytes received", {9, 3, 'A', 0, 'B', 0, 'C', 0, 'D'}, "ABC"},
        {"255 gives at most 126 units", longest, std::string(126, 'x')},
        {"ends at the first NUL unit", stringDescriptor(10, {'A', 0, 'B', 'C'}), "A"},
        {"NUL low byte alone is no end", stringDescriptor(6, {0x0100, 'Z'}), "\xC4\x80Z"},
        {"unpaired surrogate dropped", stringDescriptor(8, {'A', 0xD800, 'B'}), "AB"},
        {"pair kept", stringDescriptor(6, {0xD83D, 0xDE00}), "\xF0\x9F\x98\x80"},
        {"pair cut by bLength", stringDescriptor(4, {0xD83D, 0xDE00}), ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(decodeStringDescriptor(c.received), c.expected);
    }
}

// The ids are little-endian byte pairs, so 0x2B, 0x1D gives 0x1D2B. The expected 1, 2, 3 are the
// three bytes before the final one.
TEST(DescriptorParser, DeviceDescriptorNeedsAll18Bytes)
{
    const Bytes device{18, 1, 0x00, 0x02, 0, 0, 0, 64, 0x2B, 0x1D, 0x02, 0x24, 0x28, 0x00, 1, 2, 3, 1};
    EXPECT_EQ(parseDeviceDescriptor(device), (tDeviceIdentity{0x1D2B, 0x2402, 0x0028, 1, 2, 3}));
    // first(17) drops only the last byte, so the failure rests on length alone and not on content.
    EXPECT_EQ(parseDeviceDescriptor(std::span(device).first(17)), std::nullopt);
    EXPECT_EQ(parseDeviceDescriptor({}), std::nullopt);
}

// A configuration the way the Q4 Duo's looks in normal operation: audio
// control, a vendor interface with two endpoints, the DFU run-time interface.
Bytes normalConfiguration()
{
    return {9, 2, 67, 0, 3, 1, 0, 0x80, 250,
            9, 4, 0, 0, 0, 0x01, 0x01, 0x00, 0,
            8, 0x24, 0x01, 0x00, 0x01, 8, 0, 0,
            9, 4, 1, 0, 2, 0xFF, 0x00, 0x00, 0,
            7, 5, 0x01, 0x02, 64, 0, 0,
            7, 5, 0x81, 0x02, 64, 0, 0,
            9, 4, 2, 0, 0, 0xFE, 0x01, 0x01, 4,
            9, 0x21, 0x0D, 0xFF, 0x00, 0x00, 0x10, 0x10, 0x01};
}

// One entry per interface descriptor, in buffer order; the class-specific, endpoint and functional
// descriptors in between are not listed.
TEST(DescriptorParser, FindsTheInterfacesOfAConfiguration)
{
    const std::vector<tInterface> expected{
        {0, 0, 0x01, 0x01, 0x00}, {1, 0, 0xFF, 0x00, 0x00}, {2, 0, 0xFE, 0x01, 0x01}};
    EXPECT_EQ(parseInterfaces(normalConfiguration()), expected);
    EXPECT_EQ(configurationTotalLength(normalConfiguration()), 67);
    // Three bytes hold only the low byte of the total length, so the result is 0 and not 52.
    EXPECT_EQ(configurationTotalLength(Bytes{9, 2, 52}), 0);
}

// A bLength of 0 or 1 ends the walk, and 0 could never move it forward. An interface under 9 bytes
// is stepped over. An interface is still counted when its nine fields are present but bLength runs
// past the end, and the jump by 20 then skips the second one.
TEST(DescriptorParser, InterfacesOfMalformedConfigurations)
{
    struct tCase {
        const char* name;
        Bytes configuration;
        std::size_t interfaces;
    };
    const tCase cases[] = {
        {"empty", {}, 0},
        {"one byte", {9}, 0},
        {"bLength 0 stops the walk", {9, 2, 18, 0, 1, 1, 0, 0x80, 50, 0, 4, 9, 4, 0, 0, 0, 3, 0, 0, 0}, 0},
        {"bLength 1 stops the walk", {1, 4, 9, 4, 0, 0, 0, 3, 0, 0, 0}, 0},
        {"interface shorter than 9 is skipped", {8, 4, 0, 0, 0, 3, 0, 0, 9, 4, 1, 0, 0, 3, 0, 0, 0}, 1},
        {"interface cut by the end", {9, 4, 0, 0, 0, 3, 0, 0}, 0},
        {"lying bLength swallows what follows", {20, 4, 0, 0, 0, 3, 0, 0, 0, 9, 4, 1, 0, 0, 3, 0, 0, 0}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(parseInterfaces(c.configuration).size(), c.interfaces);
    }
}

// Only an interface of class 0xFE and subclass 0x01 qualifies. Its functional descriptor (type
// 0x21) is looked for until an interface with another number appears, so another alternate setting
// of the same number does not stop the search.
TEST(DescriptorParser, DfuInterfaceWithItsFunctionalDescriptor)
{
    using F = Dfu::tFunctionalDescriptor;
    struct tCase {
        const char* name;
        Bytes configuration;
        std::uint8_t interface;
        std::optional<Dfu::tInterface> expected;
    };
    // Interface 0 with nothing after it; with() appends a tail, so each case differs only in what
    // follows.
    const Bytes dfuInterface{9, 4, 0, 0, 0, 0xFE, 0x01, 0x02, 0};
    const auto with = [&](Bytes tail) {
        Bytes out = dfuInterface;
        out.insert(out.end(), tail.begin(), tail.end());
        return out;
    };
    const Dfu::tInterface noFunctional{2, std::nullopt};
    // Functional fields are read little-endian from the bytes that arrived: 0x10, 0x27 gives
    // 0x2710. Seven bytes present and claimed is the minimum, and an eighth byte alone gives
    // 0x0010. The first value of tInterface follows the interface's protocol byte: 1 in the normal
    // configuration and 2 in dfuInterface.
    const tCase cases[] = {
        {"run-time interface", normalConfiguration(), 2, Dfu::tInterface{1, F{0x0D, 0x00FF, 0x1000, 0x0110}}},
        {"another interface", normalConfiguration(), 1, std::nullopt},
        {"no such interface", normalConfiguration(), 7, std::nullopt},
        {"DFU 1.0 descriptor of 7 bytes", with({7, 0x21, 0x0B, 0x10, 0x27, 0x00, 0x08}), 0,
         Dfu::tInterface{2, F{0x0B, 0x2710, 0x0800, 0}}},
        {"bcdDFUVersion cut after its low byte", with({8, 0x21, 0x0B, 0x10, 0x27, 0x00, 0x08, 0x10}), 0,
         Dfu::tInterface{2, F{0x0B, 0x2710, 0x0800, 0x0010}}},
        {"functional descriptor missing", dfuInterface, 0, noFunctional},
        {"functional descriptor too short", with({6, 0x21, 0x0B, 0x10, 0x27, 0x00}), 0, noFunctional},
        {"functional descriptor cut by the end", with({9, 0x21, 0x0B, 0x10, 0x27}), 0, noFunctional},
        {"bLength runs past the end but the fields are there", with({9, 0x21, 0x0B, 0x10, 0x27, 0x00, 0x08}), 0,
         Dfu::tInterface{2, F{0x0B, 0x2710, 0x0800, 0}}},
        {"functional descriptor of the next interface is not ours",
         with({9, 4, 1, 0, 0, 0xFF, 0, 0, 0, 9, 0x21, 0x0B, 0x10, 0x27, 0x00, 0x08, 0x10, 0x01}), 0, noFunctional},
        {"after another alternate setting",
         with({9, 4, 0, 1, 0, 0xFE, 0x01, 0x02, 0, 9, 0x21, 0x0F, 0x00, 0x01, 0x40, 0x00, 0x10, 0x01}), 0,
         Dfu::tInterface{2, F{0x0F, 0x0100, 0x0040, 0x0110}}},
        {"wrong subclass", {9, 4, 0, 0, 0, 0xFE, 0x02, 0x01, 0, 9, 0x21, 0x0B, 0, 0, 0, 8, 0x10, 1}, 0, std::nullopt},
        {"bLength 0 before the interface", {0, 4, 0, 0, 0, 0xFE, 0x01, 0x02, 0}, 0, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(parseDfuInterface(c.configuration, c.interface), c.expected);
    }
}

} // namespace
} // namespace VQ::VHL2
