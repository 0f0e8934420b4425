/*
 * Finds present devices of one vendor and a listed product whose DFU interface this process cannot
 * use. Each such device is opened and its DFU interface claimed, and a refusal as access denied or
 * busy becomes a problem record. Busy records also carry the holders of the device node as the bus
 * reports them.
 */
#include "VQ/VHL2/UsbAccessProblem.h"

#include "VQ/VHL2/DescriptorParser.h"
#include "VQ/VHL2/DfuProtocol.h"
#include "VQ/VHL2/bus/UsbBus.h"
#include "VQ/VHL2/bus/UsbErrorCode.h"
#include "src/OwnInterfaceClaims.h"

#include <algorithm>

namespace VQ::VHL2 {

namespace {

std::optional<std::uint8_t> dfuInterfaceNumber(const std::vector<std::uint8_t>& configuration)
{
    for (const auto& interface : DescriptorParser::parseInterfaces(configuration)) {
        // The first interface with the DFU class and subclass is taken.
        if (interface.interfaceClass == Dfu::interfaceClass && interface.subClass == Dfu::interfaceSubClass)
            return interface.number;
    }
    return std::nullopt;
}

// What opening the device and claiming its DFU interface gives; the claim is
// released again at once.
std::uint32_t tryToUse(const tUsbBusDevice& device)
{
    std::uint32_t error = UsbErrorCode::success;
    const auto handle = usbBus().open(device.location(), error);
    // An open that fails gives the bus's error, which may itself be access denied.
    if (!handle)
        return error;
    const auto interface = dfuInterfaceNumber(device.configDescriptor);
    // Without a DFU interface there is nothing to claim. A claim held by our own opening would be
    // refused as busy even though we can share it, so both cases count as usable.
    if (!interface || OwnInterfaceClaims::held(device.location(), *interface))
        return UsbErrorCode::success;
    return handle->claimInterface(*interface);
}

} // namespace

std::vector<tUsbAccessProblem> findUnusableDevices(std::uint16_t vendorId, std::span<const std::uint16_t> productIds)
{
    std::vector<tUsbAccessProblem> problems;
    std::vector<tUsbBusDevice> present;
    // When the bus cannot list devices the result is empty, the same as when there are no
    // problems.
    if (!usbBus().presentDevices(present))
        return problems;
    for (const tUsbBusDevice& device : present) {
        const auto identity = DescriptorParser::parseDeviceDescriptor(device.deviceDescriptor);
        if (!identity || identity->vendorId != vendorId
            || std::find(productIds.begin(), productIds.end(), identity->productId) == productIds.end())
            continue;
        const std::uint32_t code = tryToUse(device);
        // Success and any other error are skipped.
        if (code != UsbErrorCode::accessDenied && code != UsbErrorCode::busy)
            continue;
        tUsbAccessProblem problem;
        problem.code = code;
        problem.productId = identity->productId;
        problem.location = device.location();
        problem.node = device.deviceNode;
        if (code == UsbErrorCode::busy)
            problem.holders = usbBus().nodeHolders(device);
        problems.push_back(std::move(problem));
    }
    return problems;
}

std::optional<tUsbAccessProblem> findUnusableDevice(std::uint16_t vendorId,
                                                    std::span<const std::uint16_t> productIds)
{
    auto problems = findUnusableDevices(vendorId, productIds);
    if (problems.empty())
        return std::nullopt;
    return std::move(problems.front());
}

} // namespace VQ::VHL2
