/*
 * Builds the rows of --list. A device factory runs twice, once for the normal and once for the
 * DFU-mode product ID, and each device it reports is opened to read its serial and revision.
 * Devices the system reports as unusable are then merged in by bus location, either marking an
 * existing row or adding a row of their own. The result is sorted by location, and
 * printDeviceTable prints it as fixed-width columns.
 */
#include "VQ/MQ4DUO/CLI/DeviceListing.h"

#include "VQ/MQ4DUO/RevisionRules.h"

#include "VQ/VHL2/DFUDevice.h"
#include "VQ/VHL2/DeviceCatalog.h"
#include "VQ/VHL2/InterfaceType.h"
#include "VQ/VHL2/TargetDevice.h"
#include "VQ/VHL2/USBDeviceFactory.h"
#include "VQ/VHL2/UsbAccessProblem.h"
#include "VQ/VHL2/UsbDevicePathParser.h"
#include "VQ/VHL2/bus/UsbErrorCode.h"

#include <algorithm>
#include <array>

#include <fmt/format.h>

namespace VQ::MQ4DUO::CLI {

namespace {

void noteFound(const VHL2::USBDeviceOSHandle& handle, std::vector<tListedDevice>& devices)
{
    // When the path cannot be parsed, the raw path becomes the location and dfuMode stays false.
    const auto parts = VHL2::parseUsbDevicePath(handle.path());
    tListedDevice device;
    device.location = parts ? parts->location : handle.path();
    device.dfuMode = parts && parts->productId == VHL2::TargetDevice::dfuModeProductId;
    VHL2::DFUDevice scratch;
    // A device that cannot be opened is dropped here; findUnusableDevices adds it later with its
    // reason.
    if (!scratch.openDfuCapable(handle))
        return; // one that refuses us is found below, with the reason
    device.serial = scratch.info().serialNumber;
    device.revision = revisionText(scratch.info().bcdDevice);
    // In DFU mode the device waits for an image whatever it reports.
    device.updateNeeded = device.dfuMode || updateNeeded(scratch.info().bcdDevice);
    // The factory runs once per product ID, so the same location can come up twice; only its first
    // row is kept.
    const bool known = std::ranges::any_of(devices, [&](const tListedDevice& d) { return d.location == device.location; });
    if (!known)
        devices.push_back(std::move(device));
}

} // namespace

std::vector<tListedDevice> listDevices()
{
    std::vector<tListedDevice> devices;
    // Without a catalog filter no pass runs, and only unusable devices can appear in the list.
    const VHL2::USBDeviceFilter* target = VHL2::DeviceCatalog::findFilter(
        VHL2::TargetDevice::vendorId, VHL2::TargetDevice::productId, VHL2::typeCode(VHL2::InterfaceType::VendorDriver));
    if (target) {
        VHL2::USBDeviceFilter filter = *target;
        VHL2::USBDeviceFactory factory;
        factory.setCallbacks([&](const VHL2::USBDeviceOSHandle& handle, const VHL2::USBDeviceFilter&) {
            noteFound(handle, devices);
        }, {});
        factory.start(filter, false);
        // The second pass uses the DFU-mode product ID derived from the normal one, so devices
        // waiting in DFU mode are listed too.
        filter.productId = VHL2::TargetDevice::dfuModeProductOf(filter.productId);
        factory.start(filter, false);
        factory.stop();
    }
    constexpr std::array kProducts{VHL2::TargetDevice::productId, VHL2::TargetDevice::dfuModeProductId};
    // A problem at a known location only updates that row's access and node. An unknown location
    // gets a new row with an empty serial, revision "-" and no update marked.
    for (const VHL2::tUsbAccessProblem& problem : VHL2::findUnusableDevices(VHL2::TargetDevice::vendorId, kProducts)) {
        const eDeviceAccess access =
            problem.code == VHL2::UsbErrorCode::busy ? eDeviceAccess::busy : eDeviceAccess::noPermission;
        auto known = std::ranges::find_if(devices, [&](const tListedDevice& d) { return d.location == problem.location; });
        if (known != devices.end()) {
            known->access = access;
            known->node = problem.node;
        } else {
            devices.push_back(tListedDevice{problem.location, problem.productId == VHL2::TargetDevice::dfuModeProductId,
                                            std::string(), std::string(1, '-'), false, access, problem.node});
        }
    }
    // This is a plain string sort on the location, so "1-10" comes before "1-4".
    std::ranges::sort(devices, {}, &tListedDevice::location);
    return devices;
}

std::string_view accessText(eDeviceAccess access)
{
    switch (access) {
    case eDeviceAccess::usable:
        return "ok";
    case eDeviceAccess::noPermission:
        return "no permission";
    case eDeviceAccess::busy:
        return "in use by another program";
    }
    // Reached only for a value outside the three enumerators.
    return "?";
}

void printDeviceTable(const std::vector<tListedDevice>& devices, std::ostream& out)
{
    if (devices.empty()) {
        out << "no device found\n";
        return;
    }
    // The headings use the same left-aligned widths (12, 7, 16, 9, 7) as the rows below, so the
    // columns line up.
    out << fmt::format("{:<12} {:<7} {:<16} {:<9} {:<7} {}\n", "LOCATION", "MODE", "SERIAL", "REVISION", "UPDATE",
                       "ACCESS");
    for (const tListedDevice& d : devices)
        out << fmt::format("{:<12} {:<7} {:<16} {:<9} {:<7} {}{}\n", d.location, d.dfuMode ? "dfu" : "normal",
                           d.serial.empty() ? "-" : d.serial, d.revision,
                           d.access != eDeviceAccess::usable ? "?" : d.updateNeeded ? "yes" : "no",
                           accessText(d.access), d.node.empty() ? "" : fmt::format(" ({})", d.node));
    out << std::flush;
}

} // namespace VQ::MQ4DUO::CLI
