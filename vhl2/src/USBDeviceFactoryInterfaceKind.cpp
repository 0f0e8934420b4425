#include "src/USBDeviceFactoryInterfaceKind.h"

#include "VQ/VHL2/GuidTokens.h"

namespace VQ::VHL2 {

namespace {

constexpr std::uint8_t hidClass = 0x03;
constexpr std::uint8_t dfuClass = 0xFE;
constexpr std::uint8_t dfuSubClass = 0x01;
constexpr std::uint8_t vendorClass = 0xFF;

} // namespace

eInterfaceKind interfaceKindOf(const std::optional<GP::Guid>& interfaceClass)
{
    if (!interfaceClass)
        return eInterfaceKind::none;
    if (*interfaceClass == GuidTokens::usbDeviceClass)
        return eInterfaceKind::device;
    if (*interfaceClass == GuidTokens::vendorDfuClass)
        return eInterfaceKind::dfu;
    if (*interfaceClass == GuidTokens::hidClass())
        return eInterfaceKind::hid;
    return eInterfaceKind::vendor;
}

bool interfaceMatches(eInterfaceKind kind, std::uint8_t interfaceClass, std::uint8_t subClass)
{
    switch (kind) {
    case eInterfaceKind::dfu:
        return interfaceClass == dfuClass && subClass == dfuSubClass;
    case eInterfaceKind::hid:
        return interfaceClass == hidClass;
    case eInterfaceKind::vendor:
        return interfaceClass == vendorClass;
    case eInterfaceKind::none:
    case eInterfaceKind::device:
        break;
    }
    return false;
}

} // namespace VQ::VHL2
