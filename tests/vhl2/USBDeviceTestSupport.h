#pragma once
// What the device layer's tests run against: the simulated bus installed as
// the process-wide one, on a virtual clock, with the virtual Q4 Duo or a
// scripted device that answers exactly what a test tells it to.
#include "VQ/VirtualDevice/SimulatedUsbBus.h"
#include "VQ/VirtualDevice/VirtualQ4Duo.h"
#include "VQ/VirtualDevice/VirtualUsbDevice.h"

#include "VQ/GP/Clock.h"
#include "VQ/VHL2/USBDevice.h"
#include "src/USBDeviceOSImpl.h"
#include "VQ/VHL2/bus/UsbBus.h"

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace VQ::VHL2::Testing {

using VirtualDevice::eTransferOutcome;
using VirtualDevice::RequestLog;
using VirtualDevice::VirtualQ4Duo;
using VirtualDevice::VirtualQ4DuoFaults;
using VirtualDevice::VirtualQ4DuoProfile;

// The Q4 Duo at "1-4": its interfaces as the enumeration names them.
inline const std::string q4Audio = "usb#vid_1d2b&pid_2400&rev_0028#1-4#0";
inline const std::string q4Vendor = "usb#vid_1d2b&pid_2400&rev_0028#1-4#1";
inline const std::string q4Runtime = "usb#vid_1d2b&pid_2400&rev_0028#1-4#2";
inline const std::string q4Device = "usb#vid_1d2b&pid_2400&rev_0028#1-4#dev";
inline const std::string q4DfuMode = "usb#vid_1d2b&pid_2402&rev_0028#1-4#0";

// A USBDevice whose platform side a test may use directly.
class OpenableDevice : public USBDevice {
public:
    using USBDevice::impl;
};

// A device that answers each request from a script and stalls everything
// else: for descriptors and answers the Q4 Duo would never give.
class ScriptedUsbDevice final : public VirtualDevice::VirtualUsbDevice {
public:
    using tKey = std::tuple<std::uint8_t, std::uint8_t, std::uint16_t, std::uint16_t>; // type, request, value, index

    struct tAnswer {
        eTransferOutcome outcome = eTransferOutcome::completed;
        std::vector<std::uint8_t> bytes;
    };

    ScriptedUsbDevice(std::uint16_t vendorId, std::uint16_t productId, std::uint16_t bcdDevice,
                      std::vector<std::uint8_t> configuration = {})
        : m_configuration(std::move(configuration))
    {
        m_device = {18, 1, 0x00, 0x02, 0, 0, 0, 64,
                    lo(vendorId), hi(vendorId), lo(productId), hi(productId), lo(bcdDevice), hi(bcdDevice),
                    0, 0, 0, 1};
    }

    // Only before the device is on a bus: requests read the script unlocked.
    void script(tKey key, tAnswer answer) { m_script[key] = std::move(answer); }
    void scriptDescriptor(std::uint8_t type, std::uint8_t index, std::uint16_t language,
                          std::vector<std::uint8_t> bytes)
    {
        script({0x80, 6, std::uint16_t(type << 8 | index), language}, {eTransferOutcome::completed, std::move(bytes)});
    }
    // The device descriptor as it is, answered to GET_DESCRIPTOR.
    void answerDeviceDescriptor(std::uint8_t manufacturer = 0, std::uint8_t product = 0, std::uint8_t serial = 0)
    {
        m_device[14] = manufacturer;
        m_device[15] = product;
        m_device[16] = serial;
        scriptDescriptor(1, 0, 0, {m_device.begin(), m_device.end()});
    }

    tPresence presence(time_point) override { return {true, 1}; }
    std::optional<tDescription> describe(time_point) override { return tDescription{1, m_device, m_configuration}; }
    std::optional<time_point> nextPresenceChange(time_point) override { return std::nullopt; }

    VirtualDevice::ControlTransferResult controlTransfer(std::uint32_t, const VirtualDevice::UsbSetup& setup,
                                                         std::span<std::uint8_t> data, time_point) override
    {
        const auto found = m_script.find({setup.requestType, setup.request, setup.value, setup.index});
        if (found == m_script.end())
            return VirtualDevice::ControlTransferResult::stalled();
        if (found->second.outcome != eTransferOutcome::completed)
            return {found->second.outcome, 0};
        if (!setup.deviceToHost())
            return VirtualDevice::ControlTransferResult::completed(setup.length);
        return VirtualDevice::answer(found->second.bytes, data);
    }

    bool reset(std::uint32_t, time_point) override { return true; }

private:
    static std::uint8_t lo(std::uint16_t v) { return std::uint8_t(v & 0xFF); }
    static std::uint8_t hi(std::uint16_t v) { return std::uint8_t(v >> 8); }

    std::array<std::uint8_t, 18> m_device{};
    std::vector<std::uint8_t> m_configuration;
    std::map<tKey, tAnswer> m_script;
};

inline VirtualQ4DuoFaults startingInDfuMode()
{
    VirtualQ4DuoFaults faults;
    faults.startsInDfuMode = true;
    return faults;
}

// The simulated bus as the process-wide bus, on a virtual clock.
struct VirtualBus {
    explicit VirtualBus(VirtualDevice::HotplugAnnounce announce = {})
        : bus(std::move(announce))
    {
    }

    std::shared_ptr<VirtualQ4Duo> plugQ4Duo(VirtualQ4DuoFaults faults = {}, VirtualQ4DuoProfile profile = {},
                                            std::string port = "4")
    {
        auto device = std::make_shared<VirtualQ4Duo>(std::move(profile), std::move(faults));
        bus.attach(device, 1, std::move(port));
        return device;
    }

    std::vector<RequestLog::tEntry> requests() const { return bus.requestLog(); }

    GP::VirtualClock clock;
    GP::ScopedClock scopedClock{clock};
    VirtualDevice::SimulatedUsbBus bus;
    ScopedUsbBus scopedBus{bus};
};

} // namespace VQ::VHL2::Testing
