/*
 * Maps a filter's resolved interface class GUID to one kind of USB interface, and tells whether an
 * interface's class and subclass codes belong to that kind.
 */
#include "src/USBDeviceFactoryInterfaceKind.h"

#include "VQ/VHL2/GuidTokens.h"

namespace VQ::VHL2 {

namespace {

constexpr std::uint8_t kHidClass = 0x03;
constexpr std::uint8_t kDfuClass = 0xFE;
constexpr std::uint8_t kDfuSubClass = 0x01;
constexpr std::uint8_t kVendorClass = 0xFF;

} // namespace

eInterfaceKind interfaceKindOf(const std::optional<GP::Guid>& interfaceClass)
{
    // An unresolved class gives none, which matches nothing.
    if (!interfaceClass)
        return eInterfaceKind::none;
    if (*interfaceClass == GuidTokens::usbDeviceClass)
        return eInterfaceKind::device;
    if (*interfaceClass == GuidTokens::vendorDfuClass)
        return eInterfaceKind::dfu;
    if (*interfaceClass == GuidTokens::hidClass())
        return eInterfaceKind::hid;
    // Any other resolved GUID falls to the vendor kind, which matches class 0xFF interfaces.
    return eInterfaceKind::vendor;
}

bool interfaceMatches(eInterfaceKind kind, std::uint8_t interfaceClass, std::uint8_t subClass)
{
    switch (kind) {
    case eInterfaceKind::dfu:
        // DFU needs both codes: class 0xFE with another subclass is not matched.
        return interfaceClass == kDfuClass && subClass == kDfuSubClass;
    case eInterfaceKind::hid:
        return interfaceClass == kHidClass;
    case eInterfaceKind::vendor:
        return interfaceClass == kVendorClass;
    case eInterfaceKind::none:
    case eInterfaceKind::device:
        break;
    }
    return false;
}

} // namespace VQ::VHL2
