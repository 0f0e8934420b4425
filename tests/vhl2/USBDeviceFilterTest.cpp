/*
 * Checks how USBDeviceFilter::resolveInterfaceGuid turns a filter's guidText into a GUID. Known
 * tokens give fixed class GUIDs, and braced GUID text in either case comes back formatted in upper
 * case. Any other text fails and leaves the output GUID as it was. The HID class GUID is a single
 * object for the whole process.
 */
#include "VQ/VHL2/GuidText.h"
#include "VQ/VHL2/GuidTokens.h"
#include "VQ/VHL2/USBDeviceFilter.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace VQ::VHL2 {
namespace {

using namespace std::string_view_literals;

// Only guidText varies between cases; the type 3, the ids and the last field are held fixed.
USBDeviceFilter filterNaming(std::string_view guidText)
{
    return {3, 0x1D2B, 0x2400, FixedString<40>(guidText), "IOUSBDevice"};
}

TEST(USBDeviceFilterResolve, TokensAndRegistryFormsGiveTheirClass)
{
    struct tCase {
        std::string_view guidText;
        std::string_view expected;
    };
    const tCase cases[] = {
        {"usb-guid-magic", "{A5DCBF10-6530-11D2-901F-00C04FB951ED}"},
        {"hid-guid-magic", "{4D1E55B2-F16F-11CF-88CB-001111000030}"},
        {"rrvxt-vzsp-bujzu", "{3E7A9C51-0B6D-4A2F-B8C4-61D0E59F2A73}"},
        {"vqiap-guid-magic", "{C41F8B26-7D3E-4C95-A0E7-2B96D8F15C04}"},
        {"vqbd-guid-magic", "{72B5E0A9-1C48-4D6B-9F3A-E8C27041B6D5}"},
        {"{0123abcd-4567-89ef-0a1b-2c3d4e5f6a7b}", "{0123ABCD-4567-89EF-0A1B-2C3D4E5F6A7B}"},
        {"{0123ABCD-4567-89EF-0A1B-2C3D4E5F6A7B}", "{0123ABCD-4567-89EF-0A1B-2C3D4E5F6A7B}"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.guidText);
        GP::Guid guid{};
        // Lower-case braced text formats back in upper case, so GUID digits are read without
        // regard to case.
        ASSERT_TRUE(filterNaming(c.guidText).resolveInterfaceGuid(guid));
        EXPECT_EQ(GuidText::format(guid), c.expected);
    }
}

TEST(USBDeviceFilterResolve, OtherTextFailsAndLeavesTheGuidAlone)
{
    // Every field is nonzero and differs from the resolved GUIDs, so any write to guid, even a
    // partial one, shows.
    const GP::Guid sentinel{0x11111111, 0x2222, 0x3333, {4, 4, 4, 4, 4, 4, 4, 4}};
    for (const std::string_view text : {""sv,
                                        "USB-GUID-MAGIC"sv,  // tokens match exactly
                                        "hid-guid-magic "sv,
                                        "rrvxt-vzsp-bujz"sv,
                                        "A5DCBF10-6530-11D2-901F-00C04FB951ED"sv,
                                        "{A5DCBF10-6530-11D2-901F-00C04FB951EX}"sv}) {
        SCOPED_TRACE(std::string(text));
        GP::Guid guid = sentinel;
        // A trailing space, a missing last character, a GUID without braces or one with a non-hex
        // digit all fail.
        EXPECT_FALSE(filterNaming(text).resolveInterfaceGuid(guid));
        EXPECT_TRUE(guid == sentinel);
    }
}

TEST(USBDeviceFilterResolve, HidClassIsObtainedOnceForTheProcess)
{
    const GP::Guid* first = &GuidTokens::hidClass();
    GP::Guid resolved{};
    ASSERT_TRUE(filterNaming("hid-guid-magic").resolveInterfaceGuid(resolved));
    // The same address on each call: the class GUID is obtained once and then kept.
    EXPECT_EQ(&GuidTokens::hidClass(), first);
    EXPECT_TRUE(resolved == *first);
}

} // namespace
} // namespace VQ::VHL2
