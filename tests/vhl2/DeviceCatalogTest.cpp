/*
 * Checks the built-in device catalog and its two lookups against fixed expectations. The first
 * four rows are group filters with product id 0 and no descriptor summary, and row 4 carries the
 * target device's HID and vendor-driver filters. findFilter needs vendor, product and type to
 * match, findFilterByProduct ignores the vendor, and a type of 0 takes a row's first filter. The
 * last test runs both searches over a hand-built row list to show which rows each one passes over.
 */
#include "VQ/VHL2/DeviceCatalog.h"
#include "VQ/VHL2/GuidTokens.h"
#include "VQ/VHL2/InterfaceType.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace VQ::VHL2 {
namespace {

// typeCode turns each InterfaceType into the number that filters hold in their type field and that
// the lookups take as their type argument.
constexpr std::uint32_t genericUsb = typeCode(InterfaceType::GenericUsb);
constexpr std::uint32_t vendorAudio = typeCode(InterfaceType::VendorAudio);
constexpr std::uint32_t hid = typeCode(InterfaceType::Hid);
constexpr std::uint32_t vendorDriver = typeCode(InterfaceType::VendorDriver);
constexpr std::uint32_t vendorDriverChecked = typeCode(InterfaceType::VendorDriverChecked);

// Index 4 is the row right after the four group rows. The later tests take its filters by
// position, so reordering the catalog breaks them.
const DeviceCatalogEntry& targetRow()
{
    return DeviceCatalog::entries().at(4);
}

TEST(DeviceCatalog, StartsWithTheFourGroupRows)
{
    struct tGroup {
        std::vector<std::string> names;
        USBDeviceFilter filter;
    };
    const tGroup groups[] = {
        {{"USB Devices", "USB"}, {genericUsb, 0, 0, GuidTokens::usbDevice, "IOUSBDevice"}},
        {{"HID Devices", "HID"}, {hid, 0, 0, GuidTokens::hid, "IOHIDDevice"}},
        {{"VQ USB Devices", "VQUSB"}, {genericUsb, 0x1D2B, 0, GuidTokens::usbDevice, "IOUSBDevice"}},
        {{"VQ HID Devices", "VQHID"}, {hid, 0x1D2B, 0, GuidTokens::hid, "IOHIDDevice"}},
    };
    const auto& rows = DeviceCatalog::entries();
    // Five rows are needed: the four groups plus the target row read by targetRow.
    ASSERT_GE(rows.size(), 5u);
    for (std::size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        const DeviceCatalogEntry& row = rows[i];
        EXPECT_EQ(row.names, groups[i].names);
        ASSERT_EQ(row.filters.size(), 1u);
        // Rows hold pointers to filters, so the filter each pointer refers to is compared, not the
        // pointer.
        EXPECT_TRUE(*row.filters[0] == groups[i].filter);
        EXPECT_EQ(row.productId, 0);
        EXPECT_EQ(row.descriptorSummary, nullptr);
        EXPECT_EQ(row.attrGroupA.a, 0xFFu);
        EXPECT_EQ(row.attrGroupB.b, 0xFF);
    }
}

TEST(DeviceCatalog, TargetRowIsTheUpdatedDevice)
{
    const DeviceCatalogEntry& row = targetRow();
    EXPECT_EQ(row.names, (std::vector<std::string>{"Mixora Pilot Q4 Duo", "mq4du", "PD4410"}));
    ASSERT_EQ(row.filters.size(), 2u);
    // The HID filter comes first, which is why a type of 0 in the lookup test returns it.
    EXPECT_TRUE(*row.filters[0] == (USBDeviceFilter{hid, 0x1D2B, 0x2400, GuidTokens::hid, "IOHIDDevice"}));
    EXPECT_TRUE(*row.filters[1] ==
                (USBDeviceFilter{vendorDriver, 0x1D2B, 0x2400, GuidTokens::vendorDfu, "IOUSBDevice"}));
    EXPECT_EQ(row.productId, 0x2400);
    EXPECT_EQ(row.attrByteA, 0);
    EXPECT_EQ(row.attrByteB, 4);
    ASSERT_NE(row.descriptorSummary, nullptr);
    EXPECT_EQ(std::string(row.descriptorSummary),
              "I-1 b10 W10 O-80 B2E O-E0 W4 B100 O-E1 W4 B100 O-E2 W4 B100 "
              "F-D8 D2 W4 B10 F-F8 W2 B6 F-F9 W2 B6 F-FA W2 B6 ");
    EXPECT_EQ(row.attrGroupA.a, 0xFFu);
    EXPECT_EQ(row.attrGroupA.b, 0);
    EXPECT_EQ(row.attrGroupB.a, 0x0302);
    EXPECT_EQ(row.attrGroupB.b, 0);
    EXPECT_EQ(row.attrGroupB.c, 0x00400080u);
    EXPECT_EQ(row.attrGroupB.d, 0);
}

// Both lookups return pointers into the catalog, so the cases compare addresses. Product ids must
// match exactly: 0x2402 and 0x2401 find nothing. findFilterByProduct ignores the vendor, so 0x1D2C
// and 0 still reach the DFU filter, while findFilter returns nullptr for them. Product 0 finds
// nothing even though the group rows carry product id 0.
TEST(DeviceCatalog, LookupsFindTheTargetsFiltersByExactIds)
{
    const USBDeviceFilter* hidFilter = targetRow().filters[0];
    const USBDeviceFilter* dfuFilter = targetRow().filters[1];
    struct tCase {
        std::uint16_t vendorId;
        std::uint16_t productId;
        std::uint32_t type;
        const USBDeviceFilter* byIds;
        const USBDeviceFilter* byProduct;
    };
    const tCase cases[] = {
        {0x1D2B, 0x2400, vendorDriver, dfuFilter, dfuFilter},
        {0x1D2B, 0x2400, hid, hidFilter, hidFilter},
        {0x1D2B, 0x2400, 0, hidFilter, hidFilter},  // 0: the row's first filter
        {0x1D2B, 0x2400, vendorAudio, nullptr, nullptr},
        {0x1D2B, 0x2400, vendorDriverChecked, nullptr, nullptr},
        {0x1D2B, 0x2400, 99, nullptr, nullptr},
        {0x1D2B, 0x2402, vendorDriver, nullptr, nullptr},  // no masking of the DFU-mode id
        {0x1D2B, 0x2401, 0, nullptr, nullptr},
        {0x1D2C, 0x2400, vendorDriver, nullptr, dfuFilter},
        // An id of 0 never reaches the group rows.
        {0x1D2B, 0, 0, nullptr, nullptr},
        {0x1D2B, 0, hid, nullptr, nullptr},
        {0, 0x2400, vendorDriver, nullptr, dfuFilter},
        {0, 0, 0, nullptr, nullptr},
    };
    for (const auto& c : cases) {
        // std::hex stays in effect, so the type is printed in hex too.
        SCOPED_TRACE(testing::Message() << std::hex << c.vendorId << ':' << c.productId << " type " << c.type);
        EXPECT_EQ(DeviceCatalog::findFilter(c.vendorId, c.productId, c.type), c.byIds);
        EXPECT_EQ(DeviceCatalog::findFilterByProduct(c.productId, c.type), c.byProduct);
    }
}

// Changing productId on the copy leaves the catalog's filter at 0x2400. resolveInterfaceGuid on
// the copy must still yield vendorDfuClass from the guidText it kept.
TEST(DeviceCatalog, CopyOfTheTargetFilterForDfuModeKeepsTheOtherFields)
{
    const USBDeviceFilter* catalogFilter = DeviceCatalog::findFilter(0x1D2B, 0x2400, vendorDriver);
    ASSERT_NE(catalogFilter, nullptr);
    USBDeviceFilter dfuMode = *catalogFilter;
    dfuMode.productId = 0x2402;

    EXPECT_EQ(dfuMode.type, vendorDriver);
    EXPECT_EQ(dfuMode.vendorId, 0x1D2B);
    EXPECT_EQ(dfuMode.guidText, GuidTokens::vendorDfu);
    EXPECT_EQ(dfuMode.platformClass.view(), "IOUSBDevice");
    EXPECT_EQ(catalogFilter->productId, 0x2400);
    GP::Guid guid{};
    ASSERT_TRUE(dfuMode.resolveInterfaceGuid(guid));
    EXPECT_TRUE(guid == GuidTokens::vendorDfuClass);
}

// Rows that match the ids but cannot give the type let the search go on;
// rows of another vendor are passed over by findFilter only.
TEST(DeviceCatalogSearch, GoesOnPastRowsThatCannotAnswer)
{
    const USBDeviceFilter hidOfVendor1{hid, 1, 0x10, GuidTokens::hid, "IOHIDDevice"};
    const USBDeviceFilter hidOfVendor2{hid, 2, 0x10, GuidTokens::hid, "IOHIDDevice"};
    const USBDeviceFilter driverOfVendor2{vendorDriver, 2, 0x10, GuidTokens::vendorDfu, "IOUSBDevice"};
    const USBDeviceFilter driverOfVendor1{vendorDriver, 1, 0x10, GuidTokens::vendorDfu, "IOUSBDevice"};
    const USBDeviceFilter anyVendor{genericUsb, 0, 0x10, GuidTokens::usbDevice, "IOUSBDevice"};

    // Rows are default-constructed with only productId and filters set. Row 0 has no filters, so
    // every search has to step past it.
    std::vector<DeviceCatalogEntry> rows(5);
    rows[0].productId = 0x10;  // no filters at all
    rows[1].productId = 0x10;
    rows[1].filters = {&hidOfVendor1};
    rows[2].productId = 0x10;
    rows[2].filters = {&hidOfVendor2, &driverOfVendor2};
    rows[3].productId = 0x10;
    rows[3].filters = {&driverOfVendor1};
    rows[4].productId = 0x10;
    rows[4].filters = {&anyVendor};

    // For vendor 1 with vendorDriver, row 1 matches the ids but has only a HID filter, so the
    // search goes on to row 3. Type 0 stops at row 1's first filter. Asking genericUsb of vendor 2
    // yields its HID filter.
    EXPECT_EQ(DeviceCatalog::findFilter(rows, 1, 0x10, vendorDriver), &driverOfVendor1);
    EXPECT_EQ(DeviceCatalog::findFilter(rows, 1, 0x10, 0), &hidOfVendor1);
    EXPECT_EQ(DeviceCatalog::findFilter(rows, 2, 0x10, hid), &hidOfVendor2);
    EXPECT_EQ(DeviceCatalog::findFilter(rows, 2, 0x10, genericUsb), &hidOfVendor2);
    EXPECT_EQ(DeviceCatalog::findFilter(rows, 1, 0x10, vendorAudio), nullptr);
    // A row whose vendor is 0 cannot be asked for: vendor 0 means no search.
    EXPECT_EQ(DeviceCatalog::findFilter(rows, 0, 0x10, genericUsb), nullptr);

    // Without the vendor, row 2 is the first in order to hold a vendorDriver filter, so vendor 2's
    // filter wins over vendor 1's. Type 0 skips the empty row 0 and takes row 1's first filter.
    // Product 0x11 matches no row.
    EXPECT_EQ(DeviceCatalog::findFilterByProduct(rows, 0x10, vendorDriver), &driverOfVendor2);
    EXPECT_EQ(DeviceCatalog::findFilterByProduct(rows, 0x10, 0), &hidOfVendor1);
    EXPECT_EQ(DeviceCatalog::findFilterByProduct(rows, 0x10, vendorAudio), nullptr);
    EXPECT_EQ(DeviceCatalog::findFilterByProduct(rows, 0x11, 0), nullptr);
}

} // namespace
} // namespace VQ::VHL2
