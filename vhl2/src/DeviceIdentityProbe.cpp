/*
 * Opens a device path briefly to read its identity, choosing descriptor or HID reading by the
 * interface type the path was found with. Each call makes its own ProbeDevice, so the device is
 * opened and released within that call.
 */
#include "src/DeviceIdentityProbe.h"

#include "src/IdentityReaders.h"
#include "VQ/VHL2/InterfaceType.h"
#include "VQ/VHL2/USBDevice.h"
#include "src/USBDeviceOSImpl.h"

namespace VQ::VHL2 {

namespace {

// Opens a path only to ask the device who it is; closed when it goes.
class ProbeDevice final : public USBDevice {
public:
    using USBDevice::impl;
};

} // namespace

bool canOpen(const std::string& path)
{
    ProbeDevice probe;
    return probe.impl().openDevice(path);
}

bool probeIdentity(const std::string& path, std::uint32_t type, bool withStrings, ePathFallback fallback,
                   USBDeviceInfo& info)
{
    ProbeDevice probe;
    auto& device = probe.impl();
    switch (static_cast<InterfaceType>(type)) {
    case InterfaceType::GenericUsb:
    case InterfaceType::VendorDriverChecked:
        // The path fallback below still returns true, even when the path carries no ids and they
        // read as 0.
        if (device.openDevice(path) && readDescriptorIdentity(device, info, withStrings))
            return true;
        if (fallback == ePathFallback::never)
            return false;
        readPathIdentity(path, info);
        return true;
    case InterfaceType::VendorAudio:
    case InterfaceType::VendorDriver:
        // These types have no fallback: if the device cannot be opened or read, the result is
        // false.
        return device.openDevice(path) && readDescriptorIdentity(device, info, withStrings);
    case InterfaceType::Hid:
        return device.openDevice(path) && readHidIdentity(device, info, withStrings);
    }
    // Reached only by type codes that match none of the listed InterfaceType values.
    return false;
}

} // namespace VQ::VHL2
