/*
 * Checks what the virtual Q4 Duo answers to standard descriptor requests and to its one vendor
 * request, through the raw host of the DeviceOnBus fixture. Most tests plug the device in normal
 * or DFU mode and open the host. They then compare the bytes read against the device's own
 * descriptor arrays and against literal values. Tables of cases build a fresh SoloDevice per row,
 * so no state carries over between rows. The UTF-8 to UTF-16 string encoder is also tested on its
 * own, without a bus.
 */
#include "DeviceOnBus.h"

#include "VQ/VirtualDevice/Q4DuoDescriptors.h"

#include <gmock/gmock.h>

namespace VQ::VirtualDevice::Testing {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

std::vector<tInterfaceTriple> interfaces(const std::vector<std::uint8_t>& config)
{
    return interfacesOf(config);
}

// Matches an interface entry by its number, class, subclass and protocol, so a whole
// configuration's interface list can be compared with ElementsAre.
MATCHER_P4(Interface, number, cls, subClass, protocol, "")
{
    return arg.number == number && arg.interfaceClass == cls && arg.subClass == subClass && arg.protocol == protocol;
}

class Descriptors : public DeviceOnBus {};

TEST_F(Descriptors, DeviceDescriptorCarriesIdsRevisionAndStringIndices)
{
    plug();
    ASSERT_TRUE(host.open());
    const auto device = host.descriptor(1, 0, 18);
    ASSERT_EQ(device.size(), 18u);
    EXPECT_THAT(device, ElementsAreArray(host.device().deviceDescriptor));
    // Bytes 8 to 13 are little-endian: 0x2B, 0x1D give vendor 0x1D2B; 0x00, 0x24 give product
    // 0x2400; 0x28, 0x00 give revision 0x0028. Then come string indices 1, 2 and 3 and one
    // configuration.
    EXPECT_THAT(device, ElementsAre(18, 1, 0x00, 0x02, 0, 0, 0, 64, 0x2B, 0x1D, 0x00, 0x24, 0x28, 0x00, 1, 2, 3, 1));
    // A host that asks for the first 8 bytes gets those.
    EXPECT_EQ(host.descriptor(1, 0, 8).size(), 8u);
    EXPECT_EQ(host.device().location(), "1-4");
}

TEST_F(Descriptors, ConfigurationHonoursLengthAndHoldsTheRuntimeDfuInterface)
{
    plug();
    ASSERT_TRUE(host.open());
    const auto head = host.descriptor(2, 0, 9);
    ASSERT_EQ(head.size(), 9u);
    // wTotalLength sits little-endian in bytes 2 and 3 of the 9-byte header. The second request
    // asks for 1024 and must get back exactly that total, not 1024 bytes.
    const std::size_t total = head[2] | (head[3] << 8);
    const auto config = host.descriptor(2, 0, 1024);
    EXPECT_EQ(config.size(), total);
    EXPECT_EQ(config, host.device().configDescriptor);
    EXPECT_EQ(config[4], 3); // bNumInterfaces
    // The three interfaces are audio class 0x01, vendor-specific 0xFF, and the DFU runtime
    // interface: application-specific class 0xFE, subclass 1, protocol 1.
    EXPECT_THAT(interfaces(config), ElementsAre(Interface(0, 0x01, 0x01, 0x00), Interface(1, 0xFF, 0x00, 0x00),
                                                Interface(2, 0xFE, 0x01, 0x01)));

    const auto dfu = host.dfuAttributes();
    ASSERT_TRUE(dfu);
    EXPECT_EQ(dfu->interfaceNumber, 2);
    EXPECT_EQ(dfu->attributes, 0x0D); // download, manifestation tolerant, will detach
    EXPECT_EQ(dfu->detachTimeout, 255);
    EXPECT_EQ(dfu->transferSize, 4096);
    EXPECT_EQ(dfu->version, 0x0110);
}

TEST_F(Descriptors, DfuModeHasTheDfuInterfaceAlone)
{
    VirtualQ4DuoFaults faults;
    faults.startsInDfuMode = true;
    plug(faults);
    ASSERT_TRUE(host.open());
    EXPECT_EQ(host.productId(), 0x2402);
    EXPECT_EQ(host.revision(), 0x0028);
    const auto& config = host.device().configDescriptor;
    EXPECT_EQ(config[4], 1);
    // In DFU mode the only interface is 0, with protocol 2 instead of the runtime's 1, and the
    // serial number stays the one from normal operation.
    EXPECT_THAT(interfaces(config), ElementsAre(Interface(0, 0xFE, 0x01, 0x02)));
    const auto dfu = host.dfuAttributes();
    ASSERT_TRUE(dfu);
    EXPECT_EQ(dfu->transferSize, 4096);
    EXPECT_EQ(host.serialNumber(), "MQ4D-000123");
}

TEST_F(Descriptors, FunctionalDescriptorFollowsTheFaults)
{
    struct tCase {
        const char* name;
        bool tolerant;
        bool willDetach;
        std::uint16_t transferSize;
        std::uint8_t attributes;
    };
    // The DFU attribute bits are 0x01 download, 0x04 manifestation tolerant and 0x08 will detach.
    // Dropping tolerance gives 0x09 and dropping will-detach gives 0x05. The transfer size is
    // reported as set, even at 0 or 8192, and leaves the attributes alone.
    const tCase cases[] = {
        {"healthy", true, true, 4096, 0x0D},
        {"not tolerant", false, true, 4096, 0x09},
        {"needs a reset to detach", true, false, 4096, 0x05},
        {"transfer size 0", true, true, 0, 0x0D},
        {"transfer size 8191", true, true, 8191, 0x0D},
        {"transfer size 8192", true, true, 8192, 0x0D},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        VirtualQ4DuoFaults faults;
        faults.manifestationTolerant = c.tolerant;
        faults.willDetach = c.willDetach;
        faults.transferSize = c.transferSize;
        SoloDevice solo(faults);
        ASSERT_TRUE(solo.host.open());
        const auto dfu = solo.host.dfuAttributes();
        ASSERT_TRUE(dfu);
        EXPECT_EQ(dfu->attributes, c.attributes);
        EXPECT_EQ(dfu->transferSize, c.transferSize);
    }
}

TEST_F(Descriptors, StringsAnswerInUtf16WithTheLanguageList)
{
    plug();
    ASSERT_TRUE(host.open());
    // String index 0 answers the language list: length 4, type 3, and LANGID 0x0409 little-endian.
    EXPECT_THAT(host.descriptor(3, 0, 255), ElementsAre(4, 3, 0x09, 0x04));
    EXPECT_EQ(host.string(1), "Mixora");
    EXPECT_EQ(host.string(2), "Q4 Duo");
    EXPECT_EQ(host.string(3), "MQ4D-000123");
    EXPECT_EQ(host.string(4), "Q4 Duo DFU");
    std::uint8_t buffer[255];
    // wValue 0x0305 asks for string type 3, index 5, which the device does not have, so the
    // request yields code 31.
    EXPECT_EQ(host.control(0x80, 6, 0x0305, 0x0409, buffer), 31u); // no string 5
    // Cut to what the host asked for.
    EXPECT_EQ(host.descriptor(3, 1, 4).size(), 4u);
}

TEST(StringDescriptor, EncodesUtf8AsUtf16AndCutsAtTheLengthLimit)
{
    struct tCase {
        const char* name;
        std::string utf8;
        std::u16string expected;
    };
    // The length byte caps a string descriptor at 255 bytes, so after the 2-byte header at most
    // 126 UTF-16 units fit: 200 ASCII characters come out as 126. With 125 units already there, a
    // surrogate pair would need 127, so it is dropped whole rather than split. Invalid UTF-8
    // becomes U+FFFD: one per stray byte, one per byte of a truncated or overlong form, and one
    // for an encoded surrogate.
    const tCase cases[] = {
        {"empty", "", u""},
        {"ascii", "Q4 Duo", u"Q4 Duo"},
        {"two- and three-byte forms", "Gr\xC3\xB6\xC3\x9F" "e \xE2\x82\xAC", u"Gr\u00F6\u00DFe \u20AC"},
        {"outside the basic plane", "\xF0\x9F\x8E\xB9", u"\U0001F3B9"},
        {"stray continuation byte", "a\x80z", u"a\uFFFDz"},
        {"truncated sequence", "a\xE2\x82", u"a\uFFFD\uFFFD"},
        {"overlong form", "\xC0\xAF", u"\uFFFD\uFFFD"},
        {"encoded surrogate", "\xED\xA0\x80", u"\uFFFD"},
        {"too long", std::string(200, 'x'), std::u16string(126, u'x')},
        {"pair that would not fit", std::string(125, 'x') + "\xF0\x9F\x8E\xB9", std::u16string(125, u'x')},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto descriptor = Q4DuoDescriptors::stringDescriptor(c.utf8);
        ASSERT_GE(descriptor.size(), 2u);
        // Byte 0 must equal the whole descriptor's size and byte 1 must be the string type 3, even
        // for the empty string.
        EXPECT_EQ(descriptor[0], descriptor.size());
        EXPECT_EQ(descriptor[1], 3);
        EXPECT_EQ(stringUnits(descriptor), c.expected);
    }
}

TEST_F(Descriptors, VendorWordRequestAnswersInNormalOperationOnly)
{
    VirtualQ4DuoProfile profile;
    // The profile's second word, 0xBEEF, is the one wIndex 29 reads below.
    profile.vendorWords = {0x1111, 0xBEEF, 0x3333, 0x4444};
    plug({}, profile);
    ASSERT_TRUE(host.open());

    std::uint8_t word[2] = {};
    std::uint32_t transferred = 0;
    ASSERT_EQ(host.control(0xC0, 0xB3, 0, 29, word, &transferred), 0u);
    EXPECT_EQ(transferred, 2u);
    // The word arrives low byte first.
    EXPECT_THAT(word, ElementsAre(0xEF, 0xBE));

    // A one-byte buffer gets just the low byte. wIndex 27, wIndex 32 and request 0xB4 each stall
    // with code 31.
    EXPECT_EQ(host.control(0xC0, 0xB3, 0, 29, std::span(word, 1), &transferred), 0u);
    EXPECT_EQ(transferred, 1u);
    EXPECT_EQ(host.control(0xC0, 0xB3, 0, 27, word), 31u);
    EXPECT_EQ(host.control(0xC0, 0xB3, 0, 32, word), 31u);
    EXPECT_EQ(host.control(0xC0, 0xB4, 0, 29, word), 31u);

    // After replugging in DFU mode the same request stalls, so the vendor word is served only in
    // normal operation.
    device->unplug(now());
    device->plugIn(now(), eOperatingMode::dfu);
    ASSERT_TRUE(host.open());
    EXPECT_EQ(host.control(0xC0, 0xB3, 0, 29, word), 31u);
}

} // namespace
} // namespace VQ::VirtualDevice::Testing
