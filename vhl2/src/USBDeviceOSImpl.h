#pragma once
// The platform connection of a USBDevice: the opened interface on the process-
// wide USB bus, and the mapping of each device request to the standard USB or
// DFU class request that carries it. Every request is bounded by 500 ms.
#include "VQ/VHL2/DfuProtocol.h"
#include "VQ/VHL2/USBDevice.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <shared_mutex>
#include <string>
#include <string_view>

namespace VQ::VHL2 {

class UsbBusHandle;

class USBDevice::OSImpl {
public:
    static constexpr unsigned kRequestTimeoutMs = 500;

    explicit OSImpl(USBDevice& owner);
    virtual ~OSImpl();                                   // closes
    OSImpl(const OSImpl&) = delete;
    OSImpl& operator=(const OSImpl&) = delete;

    // Opens the device interface named by path (UsbDevicePath form) and claims
    // the interface, shared only when another opening of this process holds
    // it. False, leaving nothing open, when that fails (busy when another
    // program holds the interface).
    virtual bool open(const std::string& path);
    virtual void close();
    // The descriptor identity with strings; when that fails, the ids from the
    // path. False only when the device answers with other ids than the path
    // names: another device has taken the place the path was made for.
    virtual bool readInfo(USBDeviceInfo& info);
    // There is no driver of ours on this platform to ask: always false.
    virtual bool driverVersion(std::uint32_t& version);

    // Opens the device that path names without claiming its interface: enough
    // for descriptor requests, and no kernel driver is detached from it.
    // Identity probes use it.
    bool openDevice(const std::string& path);

    bool isOpen() const;

    // One control transfer on endpoint 0. Returns 0 or an error code; on 258
    // the request was cancelled and has completed before this returns.
    // transferred (may be null) receives the bytes moved.
    std::uint32_t request(std::uint8_t requestType, std::uint8_t request, std::uint16_t value,
                          std::uint16_t index, std::uint8_t* data, std::uint16_t length,
                          std::uint32_t* transferred);

    // A class request addressed to the opened interface (wIndex = its number).
    std::uint32_t interfaceRequest(std::uint8_t requestType, std::uint8_t request, std::uint16_t value,
                                   std::uint8_t* data, std::uint16_t length, std::uint32_t* transferred);

    // Reads the configuration and answers the opened interface as a DFU
    // interface: nothing when it is not one. Returns 0 or the request's error.
    std::uint32_t dfuInterface(std::optional<Dfu::tInterface>& answer);

    // A USB reset of the device ("leave DFU mode").
    std::uint32_t resetDevice();

    std::uint8_t interfaceNumber() const;

private:
    bool openAt(const std::string& path, bool claimInterface);

    USBDevice& m_owner;
    // Requests from several threads read the handle shared; open and close
    // replace it exclusively.
    mutable std::shared_mutex m_mutex;
    std::unique_ptr<UsbBusHandle> m_handle;
    std::string m_path;
    std::uint8_t m_interfaceNumber = 0;
    bool m_hasInterface = false; // false for the device itself ("dev")
    std::string m_claimLocation;  // where our claim is counted; empty without one
};

} // namespace VQ::VHL2
