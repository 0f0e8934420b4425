#pragma once
// The software model of the Q4 Duo, independent of the bus it is attached to.
// It reads DFU 1.1 on its own (Dfu.h), apart from the host's vocabulary in
// the device layer: a wrong number shared by host and model would pass every
// test, and the peer check against a third-party DFU host guards the model.
// In normal operation it answers the standard requests, the vendor request
// 0xB3 and the DFU run-time requests; DFU_DETACH sends it off the bus and back
// as the DFU-mode device with the same serial number. In DFU mode it follows
// the DFU 1.1 state machine; after a manifested image it comes back in normal
// operation with the revision after update. The firmware that runs only
// changes when a complete image has been manifested: any other way out of DFU
// mode (abort and reset, a failed manifestation, unplugging) brings back the
// old revision, unless the download erased the old firmware (a fault
// switch). All delays are measured in the time the caller passes in.
#include "VQ/VirtualDevice/Dfu.h"
#include "VQ/VirtualDevice/DfuFunction.h"
#include "VQ/VirtualDevice/OperatingMode.h"
#include "VQ/VirtualDevice/Q4DuoDescriptors.h"
#include "VQ/VirtualDevice/VirtualQ4DuoFaults.h"
#include "VQ/VirtualDevice/VirtualQ4DuoProfile.h"
#include "VQ/VirtualDevice/VirtualUsbDevice.h"

#include <cstdint>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace VQ::VirtualDevice {

class VirtualQ4Duo final : public VirtualUsbDevice {
public:
    explicit VirtualQ4Duo(VirtualQ4DuoProfile profile = {}, VirtualQ4DuoFaults faults = {});

    tPresence presence(time_point now) override;
    std::optional<tDescription> describe(time_point now) override;
    std::optional<time_point> nextPresenceChange(time_point now) override;
    ControlTransferResult controlTransfer(std::uint32_t enumeration, const UsbSetup& setup,
                                          std::span<std::uint8_t> data, time_point now) override;
    bool reset(std::uint32_t enumeration, time_point now) override;
    eHostAccess hostAccess() const override;

    // Behaviour changes at once; descriptor values (transfer size, DFU
    // attributes) at the next enumeration; startsInDfuMode and absent never.
    void setFaults(const VirtualQ4DuoFaults& faults);
    VirtualQ4DuoFaults faults() const;

    // The cable. Unplugging also cancels a pending return; plugging in powers
    // the device up at once with the firmware it has.
    void unplug(time_point now);
    void plugIn(time_point now, eOperatingMode mode = eOperatingMode::normal);

    // Nothing while off the bus.
    std::optional<eOperatingMode> mode(time_point now);
    std::optional<Dfu::eState> dfuState(time_point now);
    // Of the installed firmware (DFU mode may report another serial number).
    std::uint16_t firmwareRevision() const;
    // An interrupted download left nothing to run: the device comes up in
    // DFU mode until an image has been manifested.
    bool firmwareErased() const;
    std::string serialNumber() const;
    // The bytes of the last download, in order, as far as it went.
    std::vector<std::uint8_t> receivedImage() const;
    std::uint32_t completedUpdates() const;

private:
    void advance(time_point now);
    void arrive(eOperatingMode mode);
    void depart(time_point at, std::optional<eOperatingMode> returnMode);
    void leaveDfuMode(time_point at);
    void commitUpdate();
    bool addressesDfuInterface(const UsbSetup& setup) const;

    ControlTransferResult standardRequest(const UsbSetup& setup, std::span<std::uint8_t> data);
    ControlTransferResult getDescriptor(const UsbSetup& setup, std::span<std::uint8_t> data) const;
    ControlTransferResult vendorRequest(const UsbSetup& setup, std::span<std::uint8_t> data) const;
    ControlTransferResult runtimeRequest(const UsbSetup& setup, std::span<std::uint8_t> data, time_point now);

    mutable std::mutex m_mutex;
    const VirtualQ4DuoProfile m_profile;
    VirtualQ4DuoFaults m_faults;

    // The installed firmware.
    std::uint16_t m_revision;
    std::string m_serial;
    std::uint32_t m_updates = 0;
    bool m_firmwareErased = false;

    // On the bus, or away and perhaps coming back.
    bool m_present = false;
    std::uint32_t m_enumeration = 0;
    eOperatingMode m_mode = eOperatingMode::normal;
    std::optional<time_point> m_returnAt;
    eOperatingMode m_returnMode = eOperatingMode::normal;
    std::optional<Q4DuoDescriptors> m_descriptors;
    DfuFunction::tAttributes m_attributes;
    std::uint8_t m_configuration = 1;

    Dfu::eState m_runtimeState = Dfu::appIdle;
    time_point m_detachDeadline{};
    bool m_manifestedThisVisit = false;
    DfuFunction m_dfu;
};

} // namespace VQ::VirtualDevice
