#pragma once
// Finds the devices that match a filter and reports each one to the arrival
// callback; started with watching, it also reports later arrivals and the
// removal of devices it had reported (on the thread that delivers the
// platform base's device-change notifications).
#include "VQ/VHL2/USBDeviceFilter.h"
#include "VQ/VHL2/USBDeviceOSHandle.h"

#include <functional>
#include <map>
#include <memory>
#include <string>

namespace VQ::VHL2 {

class USBDeviceFactory {
public:
    class OSImpl;
    using tCallback = std::function<void(const USBDeviceOSHandle&, const USBDeviceFilter&)>;

    USBDeviceFactory();
    ~USBDeviceFactory();
    USBDeviceFactory(const USBDeviceFactory&) = delete;
    USBDeviceFactory& operator=(const USBDeviceFactory&) = delete;

    // Either may be empty.
    void setCallbacks(tCallback arrival, tCallback removal);

    // Enumerates the present devices that match filter, calling back before
    // it returns. False only when the bus cannot be asked.
    bool start(const USBDeviceFilter& filter, bool watch);
    void stop();

    bool isStarted() const { return m_started; }
    // Every path seen since the last stop; true when it was reported.
    const std::map<std::string, bool>& knownPaths() const;
    // Whether found devices must pass the identity test for the last filter.
    bool checkIdentity() const;

private:
    friend class OSImpl;

    std::unique_ptr<OSImpl> m_impl;
    bool m_started = false;
    tCallback m_arrival;
    tCallback m_removal;
};

} // namespace VQ::VHL2
