/*
 * Holds a fixed table of USB device rows and looks up the device filter to use for a vendor,
 * product and interface type. Each row lists names and pointers to constant filters: four group
 * rows hold one catch-all filter each, and the product row holds a HID filter and a vendor-driver
 * filter together with its id and descriptor data. entries builds the table once. findFilter and
 * findFilterByProduct reject a zero id and then share search, which compares a row's product id,
 * optionally the vendor id of its first filter, and finally picks a filter by type.
 */
#include "VQ/VHL2/DeviceCatalog.h"

#include "VQ/VHL2/GuidTokens.h"
#include "VQ/VHL2/InterfaceType.h"
#include "VQ/VHL2/TargetDevice.h"

#include <optional>
#include <string>
#include <utility>

namespace VQ::VHL2 {

namespace {

// Interface types are held as numeric codes, so these constants are compared against
// USBDeviceFilter::type and against the type argument of the lookups.
constexpr std::uint32_t genericUsb = typeCode(InterfaceType::GenericUsb);
constexpr std::uint32_t hid = typeCode(InterfaceType::Hid);
constexpr std::uint32_t vendorDriver = typeCode(InterfaceType::VendorDriver);

// Constant-initialised, so the catalog's pointers to them are good from the
// first moment of the process to its last.
constexpr USBDeviceFilter kAnyUsbFilter{genericUsb, 0, 0, GuidTokens::usbDevice, "IOUSBDevice"};
constexpr USBDeviceFilter kAnyHidFilter{hid, 0, 0, GuidTokens::hid, "IOHIDDevice"};
constexpr USBDeviceFilter kMakerUsbFilter{genericUsb, TargetDevice::vendorId, 0, GuidTokens::usbDevice, "IOUSBDevice"};
constexpr USBDeviceFilter kMakerHidFilter{hid, TargetDevice::vendorId, 0, GuidTokens::hid, "IOHIDDevice"};
constexpr USBDeviceFilter kMq4duoHidFilter{hid, TargetDevice::vendorId, TargetDevice::productId, GuidTokens::hid, "IOHIDDevice"};
constexpr USBDeviceFilter kMq4duoVendorDriverFilter{vendorDriver, TargetDevice::vendorId, TargetDevice::productId,
                                                   GuidTokens::vendorDfu, "IOUSBDevice"};

// Only names and filters are set here; productId and the other fields keep their defaults, so
// search reaches a group row only when the asked product id equals that default.
DeviceCatalogEntry groupRow(std::string name, std::string tag, const USBDeviceFilter& filter)
{
    DeviceCatalogEntry row;
    row.names = {std::move(name), std::move(tag)};
    row.filters = {&filter};
    return row;
}

DeviceCatalogEntry mq4duoRow()
{
    DeviceCatalogEntry row;
    row.names = {"Mixora Pilot Q4 Duo", "mq4du", "PD4410"};
    // The HID filter comes first, so it is the one returned for type 0 and the one whose vendor id
    // search compares.
    row.filters = {&kMq4duoHidFilter, &kMq4duoVendorDriverFilter};
    row.productId = TargetDevice::productId;
    row.attrByteA = 0;
    row.attrByteB = 4;
    row.descriptorSummary = "I-1 b10 W10 O-80 B2E O-E0 W4 B100 O-E1 W4 B100 O-E2 W4 B100 "
                            "F-D8 D2 W4 B10 F-F8 W2 B6 F-F9 W2 B6 F-FA W2 B6 ";
    row.attrGroupA = {0xFF, 0};
    row.attrGroupB = {0x0302, 0, 0x00400080, 0};
    return row;
}

std::vector<DeviceCatalogEntry> buildCatalog()
{
    return {
        groupRow("USB Devices", "USB", kAnyUsbFilter),
        groupRow("HID Devices", "HID", kAnyHidFilter),
        groupRow("VQ USB Devices", "VQUSB", kMakerUsbFilter),
        groupRow("VQ HID Devices", "VQHID", kMakerHidFilter),
        mq4duoRow(),
    };
}

// Type 0 asks for any filter and yields the first; any other type yields the first filter of that
// type, or nullptr. Example: for the product row, type vendorDriver gives
// kMq4duoVendorDriverFilter, while genericUsb gives nothing.
const USBDeviceFilter* filterOfType(const DeviceCatalogEntry& row, std::uint32_t type)
{
    if (row.filters.empty())
        return nullptr;
    if (type == 0)
        return row.filters.front();
    for (const USBDeviceFilter* filter : row.filters) {
        if (filter->type == type)
            return filter;
    }
    return nullptr;
}

// Rows are tried in order; one that matches but has no such filter does not
// end the search.
const USBDeviceFilter* search(std::span<const DeviceCatalogEntry> rows, std::optional<std::uint16_t> vendorId,
                              std::uint16_t productId, std::uint32_t type)
{
    for (const DeviceCatalogEntry& row : rows) {
        // Rows with no filters are skipped before front() can be called on them.
        if (row.productId != productId || row.filters.empty())
            continue;
        // The first filter's vendor id stands for the whole row; when no vendor is given
        // (nullopt), any vendor matches.
        if (vendorId && row.filters.front()->vendorId != *vendorId)
            continue;
        if (const USBDeviceFilter* filter = filterOfType(row, type))
            return filter;
    }
    return nullptr;
}

} // namespace

const std::vector<DeviceCatalogEntry>& DeviceCatalog::entries()
{
    // Built on first use rather than by a namespace-scope initialiser, so that
    // static initialisers of other files may already look things up.
    static const std::vector<DeviceCatalogEntry> catalog = buildCatalog();
    return catalog;
}

const USBDeviceFilter* DeviceCatalog::findFilter(std::uint16_t vendorId, std::uint16_t productId,
                                                 std::uint32_t type)
{
    return findFilter(entries(), vendorId, productId, type);
}

const USBDeviceFilter* DeviceCatalog::findFilterByProduct(std::uint16_t productId, std::uint32_t type)
{
    return findFilterByProduct(entries(), productId, type);
}

const USBDeviceFilter* DeviceCatalog::findFilter(std::span<const DeviceCatalogEntry> rows,
                                                 std::uint16_t vendorId, std::uint16_t productId,
                                                 std::uint32_t type)
{
    // A zero in either id gives nullptr without searching.
    if (vendorId == 0 || productId == 0)
        return nullptr;
    return search(rows, vendorId, productId, type);
}

const USBDeviceFilter* DeviceCatalog::findFilterByProduct(std::span<const DeviceCatalogEntry> rows,
                                                          std::uint16_t productId, std::uint32_t type)
{
    // Any vendor matches here; the first row in table order that has this product id and a filter
    // of the type wins.
    if (productId == 0)
        return nullptr;
    return search(rows, std::nullopt, productId, type);
}

} // namespace VQ::VHL2
