#pragma once
// What the upgrade logic's tests run against: the virtual Q4 Duo on the
// simulated bus, installed as the process-wide bus, on a virtual clock; a way
// to catch the update thread in the middle of its download; and the wizard's
// two polling loops (the result every 40 ms, the restarted device once a
// second) on that clock.
#include "VQ/MQ4DUO/DeviceDetails.h"
#include "VQ/MQ4DUO/MQ4DUOUpdaterUpgradeLogic.h"
#include "VQ/MQ4DUO/UpdateResult.h"

#include "VQ/VirtualDevice/SimulatedUsbBus.h"
#include "VQ/VirtualDevice/VirtualQ4Duo.h"
#include "VQ/VirtualDevice/VirtualUsbDevice.h"

#include "VQ/GP/Clock.h"
#include "VQ/VHL2/DfuProtocol.h"
#include "VQ/VHL2/bus/UsbBus.h"

#include <boost/thread/thread.hpp>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace VQ::MQ4DUO::Testing {

using namespace std::chrono_literals;
using VirtualDevice::RequestLog;
using VirtualDevice::UsbSetup;
using VirtualDevice::VirtualQ4Duo;
using VirtualDevice::VirtualQ4DuoFaults;

namespace Dfu = VHL2::Dfu;

// A block in the middle of the image at a transfer size of 4096.
inline constexpr std::uint16_t kMiddleBlock = 43;

// Real-time bounds that only a broken build ever reaches; they keep such a
// build from hanging the suite.
inline constexpr auto safetyLimit = std::chrono::seconds(20);

// The Q4 Duo as the bus sees it, except that the download request of one
// block can be held on the thread that sends it. A held request goes on when
// the test releases it, or when that thread is asked to stop (a boost
// interruption request), which is what stopping the update does.
class HoldingDevice final : public VirtualDevice::VirtualUsbDevice {
public:
    explicit HoldingDevice(std::shared_ptr<VirtualQ4Duo> device)
        : m_device(std::move(device))
    {
    }

    void holdAtBlock(std::uint16_t block)
    {
        std::lock_guard lock(m_mutex);
        m_holdAt = block;
        m_released = false;
    }

    void release()
    {
        {
            std::lock_guard lock(m_mutex);
            m_released = true;
        }
        m_changed.notify_all();
    }

    // True once a request is held.
    bool waitUntilHeld()
    {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, safetyLimit, [this] { return m_holding; });
    }

    tPresence presence(time_point now) override { return m_device->presence(now); }
    std::optional<tDescription> describe(time_point now) override { return m_device->describe(now); }
    eHostAccess hostAccess() const override { return m_device->hostAccess(); }
    std::optional<time_point> nextPresenceChange(time_point now) override
    {
        return m_device->nextPresenceChange(now);
    }
    bool reset(std::uint32_t enumeration, time_point now) override { return m_device->reset(enumeration, now); }

    VirtualDevice::ControlTransferResult controlTransfer(std::uint32_t enumeration, const UsbSetup& setup,
                                                         std::span<std::uint8_t> data, time_point now) override
    {
        holdIfAsked(setup);
        return m_device->controlTransfer(enumeration, setup, data, now);
    }

private:
    void holdIfAsked(const UsbSetup& setup)
    {
        std::unique_lock lock(m_mutex);
        if (!m_holdAt || setup.requestType != Dfu::requestTypeOut || setup.request != Dfu::dnload
            || setup.length == 0 || setup.value != *m_holdAt)
            return;
        m_holdAt.reset();
        m_holding = true;
        m_changed.notify_all();
        const auto giveUpAt = std::chrono::steady_clock::now() + safetyLimit;
        while (!m_released && !boost::this_thread::interruption_requested()
               && std::chrono::steady_clock::now() < giveUpAt)
            m_changed.wait_for(lock, 1ms);
        m_holding = false;
    }

    const std::shared_ptr<VirtualQ4Duo> m_device;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::optional<std::uint16_t> m_holdAt;
    bool m_holding = false;
    bool m_released = false;
};

// The simulated bus with one Q4 Duo at "1-4", installed as the process-wide
// bus, on a virtual clock.
struct VirtualQ4DuoBench {
    explicit VirtualQ4DuoBench(VirtualQ4DuoFaults faults = {}, VirtualDevice::VirtualQ4DuoProfile profile = {})
        : device(std::make_shared<VirtualQ4Duo>(std::move(profile), std::move(faults)))
        , attachment(std::make_shared<HoldingDevice>(device))
    {
        bus.attach(attachment, 1, "4");
    }

    // What every failure message tells the user to do.
    void powerCycle()
    {
        device->unplug(clock.now());
        device->plugIn(clock.now());
    }

    std::vector<RequestLog::tEntry> requests() const { return bus.requestLog(); }

    bool sent(std::uint8_t requestType, std::uint8_t request) const { return countSent(requestType, request) > 0; }

    std::size_t countSent(std::uint8_t requestType, std::uint8_t request) const
    {
        const auto log = requests();
        return std::size_t(std::count_if(log.begin(), log.end(), [&](const RequestLog::tEntry& entry) {
            return entry.kind == RequestLog::eKind::controlTransfer && entry.setup.requestType == requestType
                && entry.setup.request == request;
        }));
    }

    bool sentReset() const
    {
        const auto log = requests();
        return std::any_of(log.begin(), log.end(),
                           [](const RequestLog::tEntry& entry) { return entry.kind == RequestLog::eKind::reset; });
    }

    GP::VirtualClock clock;
    GP::ScopedClock scopedClock{clock};
    // Room for two whole updates with everything around them.
    VirtualDevice::SimulatedUsbBus bus{VirtualDevice::HotplugAnnounce{}, 8192};
    VHL2::ScopedUsbBus scopedBus{bus};
    std::shared_ptr<VirtualQ4Duo> device;
    std::shared_ptr<HoldingDevice> attachment;
};

// Reads the slot every 40 ms of virtual time, as the wizard's timer does, and
// returns the first value other than 0; 0 when the thread ended without one.
// Between two reads the update thread gets to send at least one more request
// (or to report): both threads move the clock, and this keeps the poller from
// running ahead of the download, so that the device's and the device
// layer's time limits hold however fast or slow this machine is.
inline std::int32_t pollUpdateResult(MQ4DUOUpdaterUpgradeLogic& logic, tUpdateResultSlot& result,
                                     VirtualQ4DuoBench& bench, int maxTicks = 30000)
{
    for (int tick = 0; tick < maxTicks; ++tick) {
        if (const std::int32_t value = result.load(); value != updateRunning)
            return value;
        const std::uint64_t requestsBefore = bench.bus.controlTransferCount() + bench.bus.resetCount();
        bench.clock.advance(40ms);
        const auto giveUpAt = std::chrono::steady_clock::now() + 2s;
        while (result.load() == updateRunning
               && bench.bus.controlTransferCount() + bench.bus.resetCount() == requestsBefore) {
            if (std::chrono::steady_clock::now() >= giveUpAt) {
                if (!logic.isUpdateRunning())
                    return result.load();
                break;
            }
            std::this_thread::sleep_for(20us);
        }
    }
    return result.load();
}

// The wizard's wait for the restarted device: one search a second, up to 300
// before it asks the user whether to wait longer.
inline std::optional<tDeviceDetails> awaitRestartedDevice(MQ4DUOUpdaterUpgradeLogic& logic, GP::VirtualClock& clock,
                                                          int searches = 300)
{
    for (int search = 0; search < searches; ++search) {
        if (logic.findDevice())
            return readDeviceDetails(logic);
        clock.advance(1s);
    }
    return std::nullopt;
}

// A virtual clock for a poller that sleeps through the clock service: each
// sleep advances the clock, then gives the other thread time to show
// progress (in the way pollUpdateResult does), so that polling cannot run
// the clock ahead of the work it waits for.
class LockstepClock final : public GP::Clock {
public:
    using tProgress = std::function<std::uint64_t()>;

    LockstepClock(GP::VirtualClock& clock, tProgress progress)
        : m_clock(clock)
        , m_progress(std::move(progress))
    {
    }

    time_point now() const override { return m_clock.now(); }

    void sleepFor(duration d) override
    {
        const std::uint64_t before = m_progress();
        m_clock.advance(d);
        // Short: when nobody else is at work, every sleep waits this long.
        const auto giveUpAt = std::chrono::steady_clock::now() + 5ms;
        while (m_progress() == before && std::chrono::steady_clock::now() < giveUpAt)
            std::this_thread::sleep_for(20us);
    }

    void interruptibleSleepFor(duration d) override
    {
        boost::this_thread::interruption_point();
        sleepFor(d);
    }

private:
    GP::VirtualClock& m_clock;
    const tProgress m_progress;
};

} // namespace VQ::MQ4DUO::Testing
