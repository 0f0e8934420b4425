#pragma once
// One open file of an emulated device node, as usbfs keeps it per file: the
// enumeration it was opened on, the interfaces it claimed and its URBs.
#include "VQ/UmockdevDevice/GObjectPtr.h"

#include "VQ/VirtualDevice/ControlTransfer.h"

#include <umockdev.h>

#include <chrono>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

namespace VQ::UmockdevDevice {

// A URB the program submitted, held until it is reaped.
struct tSubmittedUrb {
    GObjectPtr<UMockdevIoctlData> urb;    // the program's struct, as read at submission
    GObjectPtr<UMockdevIoctlData> buffer; // setup packet and data stage
    VirtualDevice::UsbSetup setup;
    int status = 0;
    std::uint32_t length = 0;             // bytes of the data stage that went through
    std::vector<std::uint8_t> received;   // what an IN transfer brings back
    std::chrono::steady_clock::time_point submitted{};

    // How the program names it (DISCARDURB's argument, REAPURB's answer).
    unsigned long address() const { return urb->client_addr; }
};

struct UsbdevfsFile {
    // Held until the file is closed, so that umockdev's client outlives its entry.
    GObjectPtr<UMockdevIoctlClient> client;
    std::string devnode;
    std::uint32_t enumeration = 0; // 0: opened on no enumeration the handler knows
    std::uint8_t address = 0;
    std::uint64_t claimed = 0;     // bit n: interface n
    std::deque<tSubmittedUrb> pending;   // the device has not ended them
    std::deque<tSubmittedUrb> completed; // ended, waiting to be reaped
    // A blocking REAPURB that found nothing to reap yet.
    bool reapWaiting = false;
    // A synchronous CONTROL the device has not finished, and its time-out.
    bool controlWaiting = false;
    VirtualDevice::UsbSetup waitingSetup;
    std::chrono::steady_clock::time_point waitingSince{};
    GSourcePtr waitingTimer;
    // A request that found an interface busy is asked again shortly.
    GSourcePtr busyRetry;
    int busyAttempts = 0;
};

} // namespace VQ::UmockdevDevice
