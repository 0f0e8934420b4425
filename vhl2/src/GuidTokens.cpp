#include "VQ/VHL2/GuidTokens.h"

namespace VQ::VHL2::GuidTokens {

namespace {

// There is no HID library to ask on this platform; the HID interface class is
// a fixed, well-known value: {4D1E55B2-F16F-11CF-88CB-001111000030}.
GP::Guid queryHidClass()
{
    return {0x4D1E55B2, 0xF16F, 0x11CF, {0x88, 0xCB, 0x00, 0x11, 0x11, 0x00, 0x00, 0x30}};
}

} // namespace

const GP::Guid& hidClass()
{
    static const GP::Guid guid = queryHidClass();
    return guid;
}

std::optional<GP::Guid> classOf(const tToken& text)
{
    if (text == usbDevice)
        return usbDeviceClass;
    if (text == hid)
        return hidClass();
    if (text == vendorDfu)
        return vendorDfuClass;
    if (text == vendorIap)
        return vendorIapClass;
    if (text == vendorBd)
        return vendorBdClass;
    return std::nullopt;
}

} // namespace VQ::VHL2::GuidTokens
