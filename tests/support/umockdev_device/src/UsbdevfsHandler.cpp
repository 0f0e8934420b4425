/*
 * Emulates a Linux usbfs device node for umockdev by answering the tested program's ioctl requests
 * from a shared virtual USB device. The handler connects a umockdev ioctl base object's signals to
 * a shared Core. Under one mutex, Core keeps a record per open client (UsbdevfsFile) and, per
 * shown device node, its enumeration and interface claims. A file takes its enumeration and
 * address from the node known when it is first seen, and once the device leaves that enumeration
 * it gets ENODEV. Control transfers, submitted or synchronous, go to the virtual device. Those
 * with no response stay open until a discard, a timeout or the node being hidden ends them, and
 * every ended transfer goes into a log along with a cost for each request.
 */
#include "VQ/UmockdevDevice/UsbdevfsHandler.h"

#include "VQ/UmockdevDevice/InterfaceClaims.h"
#include "VQ/UmockdevDevice/UsbdevfsFile.h"

#include "VQ/GP/Clock.h"

#include <sys/ioctl.h>
#include <linux/usbdevice_fs.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstring>
#include <map>
#include <mutex>
#include <optional>
#include <set>

namespace VQ::UmockdevDevice {

namespace {

using VirtualDevice::eTransferOutcome;
using VirtualDevice::UsbSetup;
using Clock = std::chrono::steady_clock;

// A control URB's buffer starts with the setup packet and its data stage follows. Submit, deliver
// and the length checks all offset by this.
constexpr std::size_t kSetupLength = 8;
// Only what is emulated: no bulk data path, no mmap, no suspend control.
constexpr std::uint32_t kCapabilities = USBDEVFS_CAP_REAP_AFTER_DISCONNECT;
constexpr long kHighSpeed = 3;      // USB_SPEED_HIGH
constexpr char kUsbfsDriver[] = "usbfs";
// Together with kBusyAttempts, an EBUSY answer is asked again every 2 ms up to 25 times, about 50
// ms in all, before the program sees it.
constexpr unsigned int kBusyRetryMs = 2;
constexpr int kBusyAttempts = 25;

// Passed as is to umockdev_ioctl_client_complete. An error of 0 means success and result is the
// ioctl's return value.
struct tAnswer {
    long result = 0;
    int error = 0;
};

tAnswer ok(long result = 0)
{
    return {result, 0};
}

tAnswer failure(int error)
{
    return {-1, error};
}

// Null when the program passed no readable memory there.
GObjectPtr<UMockdevIoctlData> resolve(UMockdevIoctlData* data, std::size_t offset, std::size_t length)
{
    GError* raw = nullptr;
    GObjectPtr<UMockdevIoctlData> resolved(umockdev_ioctl_data_resolve(data, offset, length, &raw));
    const GErrorPtr error(raw);
    // A block shorter than length also counts as unreadable, so callers may touch length bytes
    // without checking again.
    if (error || !resolved || std::size_t(resolved->data_len) < length)
        return nullptr;
    return resolved;
}

template <typename T>
T* as(const GObjectPtr<UMockdevIoctlData>& data)
{
    // Reinterprets the resolved bytes in place, so writes through the pointer change the resolved
    // buffer itself.
    return reinterpret_cast<T*>(data->data);
}

// The argument itself, for requests that take a number rather than memory.
unsigned long argumentValue(UMockdevIoctlClient* client)
{
    UMockdevIoctlData* arg = umockdev_ioctl_client_get_arg(client);
    unsigned long value = 0;
    // Copies at most sizeof(unsigned long) bytes. If the argument is shorter, the bytes it does
    // not reach stay zero.
    std::memcpy(&value, arg->data, std::min(sizeof value, std::size_t(arg->data_len)));
    return value;
}

std::uint16_t wordAt(const std::uint8_t* bytes)
{
    // Reads a little-endian 16-bit field as laid out in a setup packet: bytes {0x34, 0x12} give
    // 0x1234.
    return std::uint16_t(bytes[0] | bytes[1] << 8);
}

int urbStatusOf(eTransferOutcome outcome)
{
    // Gives the negative errno that usbfs puts in a URB's status. Synchronous paths negate it to
    // get an error for the caller.
    switch (outcome) {
    case eTransferOutcome::completed:
        return 0;
    case eTransferOutcome::stalled:
        return -EPIPE;
    case eTransferOutcome::noResponse:
        return -ETIMEDOUT;
    case eTransferOutcome::disconnected:
        break;
    }
    return -ESHUTDOWN; // as the host controller ends what was in flight on a vanished device
}

} // namespace

// Holds all emulation state. Signal connections share ownership of it and timers only point at it
// weakly, so it can outlive the handler.
class UsbdevfsHandler::Core : public std::enable_shared_from_this<Core> {
public:
    Core(std::shared_ptr<VirtualDevice::VirtualUsbDevice> device, std::function<void()> requestsDone)
        : m_device(std::move(device)), m_requestsDone(std::move(requestsDone))
    {
    }

    // Called by the handler's destructor. Because notify holds the same mutex while calling, this
    // waits for a running callback to end, and none starts afterwards.
    void stopNotifying()
    {
        std::lock_guard lock(m_notifyMutex);
        m_requestsDone = nullptr;
    }

    // Registers the file when it is opened, so its enumeration and address come from the node
    // current at open time rather than at its first ioctl.
    void opened(UMockdevIoctlClient* client)
    {
        std::lock_guard lock(m_mutex);
        fileOf(client);
    }

    // Main entry for every ioctl. An empty answer from dispatch leaves the request open, and
    // wakeReaper, endWaitingControl or a retry completes it later. Cost and notify run after
    // m_mutex is released, so requestsDone may call back into the handler.
    void handle(UMockdevIoctlClient* client)
    {
        const auto started = Clock::now();
        const unsigned long request = umockdev_ioctl_client_get_request(client);
        bool controlTransfer = false;
        bool mayChangePresence = false;
        {
            const auto keep = shareObject(client); // its file may be forgotten below
            std::lock_guard lock(m_mutex);
            forgetClosedFiles();
            if (!umockdev_ioctl_client_get_connected(client))
                return; // asked again after the program closed the file
            UsbdevfsFile& file = fileOf(client);
            // retry ignores any timer that is no longer the file's busyRetry, so clearing it here
            // voids an earlier retry.
            file.busyRetry.reset();
            const auto answer = dispatch(client, file, request, controlTransfer, mayChangePresence);
            if (answer && answer->error == EBUSY && file.busyAttempts < kBusyAttempts) {
                // The kernel lets go of a closed file's interfaces before
                // close() returns; umockdev hears of the close a little later.
                // Asking again shortly keeps a program that claims right
                // after closing another opening from seeing a stale claim.
                ++file.busyAttempts;
                file.busyRetry = startTimer(client, kBusyRetryMs, &Core::retry);
            } else if (answer) {
                // Counting from 0, attempts 1 to 25 are retried. The next EBUSY is answered and
                // the count starts over.
                file.busyAttempts = 0;
                umockdev_ioctl_client_complete(client, answer->result, answer->error);
            }
        }
        log.addCost(controlTransfer, Clock::now() - started);
        if (mayChangePresence)
            notify();
    }

    // Replaces any entry for the same devnode, claims included. Files of the older enumeration
    // then no longer match it in enumerationOf.
    void nodeShown(const tNode& node)
    {
        std::lock_guard lock(m_mutex);
        m_nodes.insert_or_assign(node.devnode, tEnumeration{node, InterfaceClaims(node.configDescriptor)});
    }

    // Only files of the hidden enumeration are touched. Their pending URBs end with -ESHUTDOWN, a
    // blocked REAPURB is woken to take one, and a waiting CONTROL fails with ESHUTDOWN.
    void nodeHidden(const std::string& devnode)
    {
        std::lock_guard lock(m_mutex);
        const auto found = m_nodes.find(devnode);
        if (found == m_nodes.end())
            return;
        // Read before the erase invalidates found.
        const std::uint32_t enumeration = found->second.node.enumeration;
        found->second.claims.unbindAll();
        m_nodes.erase(found);
        for (auto& [client, file] : m_files) {
            if (file.devnode != devnode || file.enumeration != enumeration)
                continue;
            endPending(file, -ESHUTDOWN);
            wakeReaper(file);
            endWaitingControl(file, ESHUTDOWN, -ESHUTDOWN);
        }
    }

    // Drops stale timers: a file already forgotten, or one whose busyRetry has since changed. The
    // lock is released before handle, which takes the non-recursive m_mutex itself.
    void retry(UMockdevIoctlClient* client, GSource* timer)
    {
        {
            std::lock_guard lock(m_mutex);
            const auto found = m_files.find(client);
            if (found == m_files.end() || found->second.busyRetry.get() != timer)
                return;
        }
        handle(client);
    }

    // Same staleness check against waitingTimer, then fails the waiting CONTROL with ETIMEDOUT.
    void timedOut(UMockdevIoctlClient* client, GSource* timer)
    {
        std::lock_guard lock(m_mutex);
        const auto found = m_files.find(client);
        if (found == m_files.end() || found->second.waitingTimer.get() != timer)
            return;
        endWaitingControl(found->second, ETIMEDOUT, -ETIMEDOUT);
    }

    // Shared by all files. It locks its own mutex, so tests can read it without m_mutex.
    UsbdevfsLog log;

private:
    struct tEnumeration {
        tNode node;
        InterfaceClaims claims;
    };

    using tTimerAction = void (Core::*)(UMockdevIoctlClient*, GSource*);

    // Heap data for one timer. The weak core makes a timer firing after the core is gone do
    // nothing, and timer lets the action match it against the file's current source.
    struct tTimerData {
        std::weak_ptr<Core> core;
        UMockdevIoctlClient* client; // looked up, never followed
        GSource* timer;
        tTimerAction action;
    };

    // Timers fire once: the source is removed after its first callback.
    static gboolean onTimer(gpointer data)
    {
        const auto* timer = static_cast<tTimerData*>(data);
        if (const auto core = timer->core.lock())
            ((*core).*(timer->action))(timer->client, timer->timer);
        return G_SOURCE_REMOVE;
    }

    static void freeTimerData(gpointer data)
    {
        delete static_cast<tTimerData*>(data);
    }

    void notify()
    {
        std::lock_guard lock(m_notifyMutex);
        if (m_requestsDone)
            m_requestsDone();
    }

    // umockdev 0.17 never says when a file was closed (client-vanished is
    // not emitted); its client just turns disconnected. Closing a file
    // releases its interfaces and discards its URBs.
    void forgetClosedFiles()
    {
        // Runs at the start of every handle. A file's claims are forgotten only while its
        // enumeration's entry still exists; otherwise they went with the node.
        for (auto it = m_files.begin(); it != m_files.end();) {
            if (umockdev_ioctl_client_get_connected(it->first)) {
                ++it;
                continue;
            }
            if (tEnumeration* e = enumerationOf(it->second))
                e->claims.forget(it->second);
            it = m_files.erase(it);
        }
    }

    // Creates the record the first time a client is seen. If its devnode is not a shown node,
    // enumeration and address keep their defaults.
    UsbdevfsFile& fileOf(UMockdevIoctlClient* client)
    {
        const auto [it, added] = m_files.try_emplace(client);
        if (added) {
            it->second.client = shareObject(client);
            it->second.devnode = umockdev_ioctl_client_get_devnode(client);
            if (const auto node = m_nodes.find(it->second.devnode); node != m_nodes.end()) {
                it->second.enumeration = node->second.node.enumeration;
                it->second.address = node->second.node.address;
            }
        }
        return it->second;
    }

    // Null when the node was hidden or has been shown again under a newer enumeration.
    tEnumeration* enumerationOf(const UsbdevfsFile& file)
    {
        const auto found = m_nodes.find(file.devnode);
        if (found == m_nodes.end() || found->second.node.enumeration != file.enumeration)
            return nullptr;
        return &found->second;
    }

    // Asks the virtual device at the current GP clock time. For example, a file opened at
    // enumeration 2 is off the bus once the device is present as enumeration 3.
    bool onBus(const UsbdevfsFile& file) const
    {
        if (file.enumeration == 0)
            return false;
        const auto presence = m_device->presence(GP::clock().now());
        return presence.present && presence.enumeration == file.enumeration;
    }

    // Returns no answer when the request must stay open. The two flags tell handle whether to
    // count a control transfer and whether to notify.
    std::optional<tAnswer> dispatch(UMockdevIoctlClient* client, UsbdevfsFile& file, unsigned long request,
                                    bool& controlTransfer, bool& mayChangePresence)
    {
        // Reaping goes on after a disconnection; nothing else does.
        if (request == USBDEVFS_REAPURB || request == USBDEVFS_REAPURBNDELAY)
            return reap(client, file, request == USBDEVFS_REAPURB);
        if (!onBus(file))
            return failure(ENODEV);
        switch (request) {
        case USBDEVFS_GET_CAPABILITIES:
            return writeValue<std::uint32_t>(client, kCapabilities);
        case USBDEVFS_CLAIMINTERFACE:
            return withValue<unsigned int>(client, [&](unsigned int n) { return result(claims(file).claim(file, n)); });
        case USBDEVFS_RELEASEINTERFACE:
            return withValue<unsigned int>(client, [&](unsigned int n) { return result(claims(file).release(file, n)); });
        case USBDEVFS_DISCONNECT_CLAIM:
            return disconnectClaim(client, file);
        case USBDEVFS_GETDRIVER:
            return getDriver(client, file);
        case USBDEVFS_IOCTL:
            return driverIoctl(client, file);
        case USBDEVFS_SUBMITURB:
            controlTransfer = mayChangePresence = true;
            return submit(client, file);
        case USBDEVFS_DISCARDURB:
            return discard(client, file);
        case USBDEVFS_CONTROL:
            controlTransfer = mayChangePresence = true;
            return synchronousControl(client, file);
        case USBDEVFS_SETINTERFACE:
            mayChangePresence = true;
            return setInterface(client, file);
        case USBDEVFS_SETCONFIGURATION:
            mayChangePresence = true;
            return withValue<unsigned int>(client, [&](unsigned int v) { return setConfiguration(file, v); });
        case USBDEVFS_RESET:
            mayChangePresence = true;
            return reset(file);
        case USBDEVFS_CONNECTINFO:
            return connectInfo(client, file);
        case USBDEVFS_GET_SPEED:
            // The speed is the ioctl's return value; no memory is written.
            return ok(kHighSpeed);
        default:
            // Anything not emulated, such as bulk requests, answers ENOTTY.
            return failure(ENOTTY);
        }
    }

    static tAnswer result(int error)
    {
        return error == 0 ? ok() : failure(error);
    }

    template <typename T>
    static tAnswer writeValue(UMockdevIoctlClient* client, T value)
    {
        const auto data = resolve(umockdev_ioctl_client_get_arg(client), 0, sizeof(T));
        if (!data)
            return failure(EFAULT);
        std::memcpy(data->data, &value, sizeof(T));
        return ok();
    }

    // Reads a T from the program's argument memory and passes it to use, or answers EFAULT if it
    // cannot be read.
    template <typename T, typename F>
    static tAnswer withValue(UMockdevIoctlClient* client, F&& use)
    {
        const auto data = resolve(umockdev_ioctl_client_get_arg(client), 0, sizeof(T));
        if (!data)
            return failure(EFAULT);
        T value{};
        std::memcpy(&value, data->data, sizeof(T));
        return use(value);
    }

    // A file whose device is on the bus is on an enumeration the handler knows.
    InterfaceClaims& claims(const UsbdevfsFile& file)
    {
        return enumerationOf(file)->claims;
    }

    tAnswer disconnectClaim(UMockdevIoctlClient* client, UsbdevfsFile& file)
    {
        const auto data = resolve(umockdev_ioctl_client_get_arg(client), 0, sizeof(usbdevfs_disconnect_claim));
        if (!data)
            return failure(EFAULT);
        auto* dc = as<usbdevfs_disconnect_claim>(data);
        // The name comes from program memory and may lack a terminator.
        dc->driver[sizeof dc->driver - 1] = '\0';
        InterfaceClaims& interfaces = claims(file);
        if (!interfaces.hasInterface(dc->interface))
            return failure(EINVAL);
        // The only driver here is usbfs itself, on an interface some file holds.
        if (interfaces.isClaimed(dc->interface)) {
            const bool named = std::strncmp(dc->driver, kUsbfsDriver, sizeof dc->driver) == 0;
            if ((dc->flags & USBDEVFS_DISCONNECT_CLAIM_IF_DRIVER) && !named)
                return failure(EBUSY);
            if ((dc->flags & USBDEVFS_DISCONNECT_CLAIM_EXCEPT_DRIVER) && named)
                return failure(EBUSY);
            interfaces.unbind(dc->interface);
        }
        return result(interfaces.claim(file, dc->interface));
    }

    tAnswer getDriver(UMockdevIoctlClient* client, UsbdevfsFile& file)
    {
        const auto data = resolve(umockdev_ioctl_client_get_arg(client), 0, sizeof(usbdevfs_getdriver));
        if (!data)
            return failure(EFAULT);
        auto* request = as<usbdevfs_getdriver>(data);
        // Reports usbfs only while some file holds the interface.
        if (!claims(file).isClaimed(request->interface))
            return failure(ENODATA); // no kernel driver wants any of the device's interfaces
        std::memset(request->driver, 0, sizeof request->driver);
        // The size includes the terminator, and the memset zero-pads the rest.
        std::memcpy(request->driver, kUsbfsDriver, sizeof kUsbfsDriver);
        return ok();
    }

    tAnswer driverIoctl(UMockdevIoctlClient* client, UsbdevfsFile& file)
    {
        const auto data = resolve(umockdev_ioctl_client_get_arg(client), 0, sizeof(usbdevfs_ioctl));
        if (!data)
            return failure(EFAULT);
        const auto* command = as<usbdevfs_ioctl>(data);
        InterfaceClaims& interfaces = claims(file);
        if (command->ifno < 0 || !interfaces.hasInterface(unsigned(command->ifno)))
            return failure(EINVAL);
        const auto number = unsigned(command->ifno);
        // Only the DISCONNECT and CONNECT sub-requests are emulated. CONNECT cannot rebind usbfs,
        // so it reports EBUSY while the interface is held.
        switch (command->ioctl_code) {
        case USBDEVFS_DISCONNECT:
            if (!interfaces.isClaimed(number))
                return failure(ENODATA);
            interfaces.unbind(number);
            return ok();
        case USBDEVFS_CONNECT:
            return interfaces.isClaimed(number) ? failure(EBUSY) : ok();
        default:
            return failure(ENOTTY);
        }
    }

    // Logs the transfer with its submit and end times, then queues it. Reaping returns URBs in the
    // order they ended.
    void finish(UsbdevfsFile& file, tSubmittedUrb urb)
    {
        log.record({urb.setup, file.address, urb.status, urb.length, urb.submitted, Clock::now()});
        file.completed.push_back(std::move(urb));
    }

    void endPending(UsbdevfsFile& file, int status)
    {
        while (!file.pending.empty()) {
            tSubmittedUrb urb = std::move(file.pending.front());
            file.pending.pop_front();
            urb.status = status;
            finish(file, std::move(urb));
        }
    }

    // Accepts only control URBs. A transfer with no response stays pending until a discard or
    // disconnection ends it; any other outcome ends it at once. Either way the submit succeeds,
    // and its status reaches the program through reaping.
    tAnswer submit(UMockdevIoctlClient* client, UsbdevfsFile& file)
    {
        auto urbData = resolve(umockdev_ioctl_client_get_arg(client), 0, sizeof(usbdevfs_urb));
        if (!urbData)
            return failure(EFAULT);
        const auto* urb = as<usbdevfs_urb>(urbData);
        if (urb->type != USBDEVFS_URB_TYPE_CONTROL)
            return failure(EINVAL);
        if (urb->buffer_length < int(kSetupLength))
            return failure(EINVAL);
        // Follows the URB's buffer pointer into the program's memory for the whole buffer_length.
        auto buffer = resolve(urbData.get(), offsetof(usbdevfs_urb, buffer), std::size_t(urb->buffer_length));
        if (!buffer)
            return failure(EFAULT);
        const std::uint8_t* packet = buffer->data;
        const UsbSetup setup{packet[0], packet[1], wordAt(packet + 2), wordAt(packet + 4), wordAt(packet + 6)};
        // The buffer must hold the setup packet plus the data stage: a wLength of 18 needs
        // buffer_length of at least 26.
        if (std::size_t(urb->buffer_length) < kSetupLength + setup.length)
            return failure(EINVAL);
        // checkRecipient returns an errno, or 0 when the file may address that recipient.
        if (const int error = claims(file).checkRecipient(file, setup))
            return failure(error);

        tSubmittedUrb submitted;
        submitted.urb = std::move(urbData);
        submitted.buffer = std::move(buffer);
        submitted.setup = setup;
        submitted.submitted = Clock::now();
        std::vector<std::uint8_t> data(packet + kSetupLength, packet + kSetupLength + setup.length);
        // For IN transfers the device fills the stage, so the program's old buffer contents are
        // not passed as data.
        if (setup.deviceToHost())
            std::fill(data.begin(), data.end(), 0);
        const auto outcome = m_device->controlTransfer(file.enumeration, setup, data, GP::clock().now());
        if (outcome.outcome == eTransferOutcome::noResponse) {
            file.pending.push_back(std::move(submitted));
            return ok();
        }
        submitted.status = urbStatusOf(outcome.outcome);
        if (outcome.outcome == eTransferOutcome::completed) {
            submitted.length = outcome.transferred;
            if (setup.deviceToHost())
                submitted.received.assign(data.begin(), data.begin() + std::min<std::size_t>(outcome.transferred, data.size()));
        }
        finish(file, std::move(submitted));
        return ok();
    }

    // Order matters. Off the bus, pending URBs are ended first so they can still be reaped, and
    // ended URBs are handed out before ENODEV. REAPURBNDELAY answers EAGAIN, while REAPURB stays
    // open with reapWaiting set.
    std::optional<tAnswer> reap(UMockdevIoctlClient* client, UsbdevfsFile& file, bool wait)
    {
        if (!onBus(file))
            endPending(file, -ESHUTDOWN);
        if (!file.completed.empty())
            return deliver(client, file);
        if (!onBus(file))
            return failure(ENODEV);
        if (!wait)
            return failure(EAGAIN);
        file.reapWaiting = true;
        return std::nullopt;
    }

    // Hands the oldest ended URB back, as REAPURB writes its address.
    tAnswer deliver(UMockdevIoctlClient* client, UsbdevfsFile& file)
    {
        tSubmittedUrb urb = std::move(file.completed.front());
        file.completed.pop_front();
        const auto target = resolve(umockdev_ioctl_client_get_arg(client), 0, sizeof(void*));
        if (!target)
            return failure(EFAULT);
        // Writes the outcome into the program's own URB and copies IN data after the setup bytes,
        // then stores the URB's address through the program's pointer.
        auto* raw = as<usbdevfs_urb>(urb.urb);
        raw->status = urb.status;
        raw->actual_length = int(urb.length);
        raw->error_count = 0;
        if (!urb.received.empty())
            std::memcpy(urb.buffer->data + kSetupLength, urb.received.data(), urb.received.size());
        umockdev_ioctl_data_set_ptr(target.get(), 0, urb.urb.get());
        return ok();
    }

    // reap with wait false always returns an answer, so the blocked REAPURB is completed with the
    // oldest ended URB, ENODEV or EAGAIN.
    void wakeReaper(UsbdevfsFile& file)
    {
        if (!file.reapWaiting)
            return;
        file.reapWaiting = false;
        const auto answer = reap(file.client.get(), file, false);
        umockdev_ioctl_client_complete(file.client.get(), answer->result, answer->error);
    }

    tAnswer discard(UMockdevIoctlClient* client, UsbdevfsFile& file)
    {
        // The argument is the URB's address itself; only pending URBs can match it.
        const unsigned long address = argumentValue(client);
        const auto found = std::find_if(file.pending.begin(), file.pending.end(),
                                        [&](const tSubmittedUrb& urb) { return urb.address() == address; });
        if (found == file.pending.end())
            return failure(EINVAL); // unknown, or already ended
        tSubmittedUrb urb = std::move(*found);
        file.pending.erase(found);
        // A discarded URB ends with -ENOENT and wakes a blocked reaper with it.
        urb.status = -ENOENT;
        finish(file, std::move(urb));
        wakeReaper(file);
        return ok();
    }

    // Builds the setup from the struct fields. A data stage is resolved only when wLength is above
    // 0, and OUT data is copied in before the transfer. With no response, the request stays open
    // until endWaitingControl ends it by timeout or disconnection. Otherwise it returns the
    // transferred length and copies IN data back, capped at wLength.
    std::optional<tAnswer> synchronousControl(UMockdevIoctlClient* client, UsbdevfsFile& file)
    {
        const auto data = resolve(umockdev_ioctl_client_get_arg(client), 0, sizeof(usbdevfs_ctrltransfer));
        if (!data)
            return failure(EFAULT);
        const auto* request = as<usbdevfs_ctrltransfer>(data);
        const UsbSetup setup{request->bRequestType, request->bRequest, request->wValue, request->wIndex,
                             request->wLength};
        if (const int error = claims(file).checkRecipient(file, setup))
            return failure(error);
        GObjectPtr<UMockdevIoctlData> stage;
        if (setup.length > 0) {
            stage = resolve(data.get(), offsetof(usbdevfs_ctrltransfer, data), setup.length);
            if (!stage)
                return failure(EFAULT);
        }
        std::vector<std::uint8_t> bytes(setup.length);
        if (stage && !setup.deviceToHost())
            std::memcpy(bytes.data(), stage->data, bytes.size());
        const auto started = Clock::now();
        const auto outcome = m_device->controlTransfer(file.enumeration, setup, bytes, GP::clock().now());
        if (outcome.outcome == eTransferOutcome::noResponse) {
            file.controlWaiting = true;
            file.waitingSetup = setup;
            file.waitingSince = started;
            // Timeout 0 waits for ever, as in the kernel.
            if (request->timeout > 0)
                file.waitingTimer = startTimer(client, request->timeout, &Core::timedOut);
            return std::nullopt;
        }
        const int status = urbStatusOf(outcome.outcome);
        // Failed transfers are logged with length 0.
        const std::uint32_t length = status == 0 ? outcome.transferred : 0;
        log.record({setup, file.address, status, length, started, Clock::now()});
        if (status != 0)
            return failure(-status);
        if (stage && setup.deviceToHost())
            std::memcpy(stage->data, bytes.data(), std::min<std::size_t>(length, bytes.size()));
        return ok(long(length));
    }

    // The file keeps the returned source. It attaches to the thread-default context, so callbacks
    // run on that thread's main loop.
    GSourcePtr startTimer(UMockdevIoctlClient* client, unsigned int milliseconds, tTimerAction action)
    {
        GSourcePtr timer(g_timeout_source_new(milliseconds));
        // GLib owns the callback's data from here and frees it with the source.
        g_source_set_callback(timer.get(), onTimer, new tTimerData{weak_from_this(), client, timer.get(), action},
                              freeTimerData);
        g_source_attach(timer.get(), g_main_context_get_thread_default());
        return timer;
    }

    // Does nothing unless a CONTROL is waiting. Otherwise it drops the timer, logs the transfer
    // with the given status and completes the request with -1 and error.
    void endWaitingControl(UsbdevfsFile& file, int error, int status)
    {
        if (!file.controlWaiting)
            return;
        file.controlWaiting = false;
        file.waitingTimer.reset();
        log.record({file.waitingSetup, file.address, status, 0, file.waitingSince, Clock::now()});
        umockdev_ioctl_client_complete(file.client.get(), -1, error);
    }

    // A standard request the kernel sends on the program's behalf.
    int kernelRequest(UsbdevfsFile& file, const UsbSetup& setup)
    {
        // Sends the request without a data stage and logs it with length 0. Returns 0 or a
        // negative errno.
        const auto started = Clock::now();
        std::vector<std::uint8_t> none;
        const auto outcome = m_device->controlTransfer(file.enumeration, setup, none, GP::clock().now());
        const int status = urbStatusOf(outcome.outcome);
        log.record({setup, file.address, status, 0, started, Clock::now()});
        return status;
    }

    // The file must be able to use the interface (use returns an errno), and the setting must
    // exist, before the request goes to the device.
    tAnswer setInterface(UMockdevIoctlClient* client, UsbdevfsFile& file)
    {
        const auto data = resolve(umockdev_ioctl_client_get_arg(client), 0, sizeof(usbdevfs_setinterface));
        if (!data)
            return failure(EFAULT);
        const auto* request = as<usbdevfs_setinterface>(data);
        InterfaceClaims& interfaces = claims(file);
        if (const int error = interfaces.use(file, request->interface))
            return failure(error);
        if (!interfaces.hasSetting(request->interface, request->altsetting))
            return failure(EINVAL);
        const int status = kernelRequest(file, {0x01, 11, std::uint16_t(request->altsetting),
                                                std::uint16_t(request->interface), 0});
        // A device with one setting may stall the request; the kernel lets that pass.
        if (status == 0 || (status == -EPIPE && interfaces.settingsOf(request->interface) == 1))
            return ok();
        return failure(-status);
    }

    // Refused while any file holds any interface, and only the present configuration value is
    // accepted.
    tAnswer setConfiguration(UsbdevfsFile& file, unsigned int value)
    {
        const InterfaceClaims& interfaces = claims(file);
        if (interfaces.anyClaimed())
            return failure(EBUSY);
        // Only the active configuration exists here; unconfiguring is not emulated.
        if (value != interfaces.configurationValue())
            return failure(EINVAL);
        const int status = kernelRequest(file, {0x00, 9, std::uint16_t(value), 0, 0});
        return status == 0 ? ok() : failure(-status);
    }

    // The device reset failing gives ENODEV. Otherwise every claim is dropped whoever holds it.
    tAnswer reset(UsbdevfsFile& file)
    {
        if (!m_device->reset(file.enumeration, GP::clock().now()))
            return failure(ENODEV);
        // Drivers without reset hooks, usbfs among them, are unbound.
        claims(file).unbindAll();
        // A device that comes back as another one is re-enumerated.
        return onBus(file) ? ok() : failure(ENODEV);
    }

    tAnswer connectInfo(UMockdevIoctlClient* client, UsbdevfsFile& file)
    {
        const auto data = resolve(umockdev_ioctl_client_get_arg(client), 0, sizeof(usbdevfs_connectinfo));
        if (!data)
            return failure(EFAULT);
        auto* info = as<usbdevfs_connectinfo>(data);
        // devnum is the node's address. slow 0 fits the high speed that GET_SPEED reports.
        info->devnum = file.address;
        info->slow = 0;
        return ok();
    }

    // Guards m_nodes, m_files and every file record; each entry point takes it.
    std::mutex m_mutex;
    const std::shared_ptr<VirtualDevice::VirtualUsbDevice> m_device;
    // Several files may share a devnode; their enumeration tells them apart.
    std::map<std::string, tEnumeration> m_nodes;          // by device node
    std::map<UMockdevIoctlClient*, UsbdevfsFile> m_files; // by umockdev's client

    // Guards m_requestsDone only, so notify never runs under m_mutex.
    std::mutex m_notifyMutex;
    std::function<void()> m_requestsDone;
};

namespace {

using CorePtr = std::shared_ptr<UsbdevfsHandler::Core>;

// Each connection's user data is its own heap copy of the core pointer.
UsbdevfsHandler::Core& coreOf(gpointer data)
{
    return **static_cast<CorePtr*>(data);
}

// Returning TRUE tells umockdev the request is taken, even when it is completed later.
gboolean onHandleIoctl(UMockdevIoctlBase*, UMockdevIoctlClient* client, gpointer data)
{
    coreOf(data).handle(client);
    return TRUE;
}

void releaseCore(gpointer data, GClosure*)
{
    delete static_cast<CorePtr*>(data);
}

// Each connection keeps the core alive for as long as umockdev may call it,
// which can be longer than the handler lives.
void connect(UMockdevIoctlBase* object, const char* signal, GCallback callback, const CorePtr& core)
{
    g_signal_connect_data(object, signal, callback, new CorePtr(core), releaseCore, GConnectFlags(0));
}

void onClientConnected(UMockdevIoctlBase*, UMockdevIoctlClient* client, gpointer data)
{
    coreOf(data).opened(client);
}

} // namespace

// Each signal connection owns its own copy of m_core, freed by releaseCore when the connection
// goes.
UsbdevfsHandler::UsbdevfsHandler(std::shared_ptr<VirtualDevice::VirtualUsbDevice> device,
                                 std::function<void()> requestsDone)
    : m_core(std::make_shared<Core>(std::move(device), std::move(requestsDone)))
    , m_object(umockdev_ioctl_base_new())
{
    connect(m_object.get(), "handle-ioctl", G_CALLBACK(onHandleIoctl), m_core);
    connect(m_object.get(), "client-connected", G_CALLBACK(onClientConnected), m_core);
}

// Only stops notifications; the core lives on while the connections hold it.
UsbdevfsHandler::~UsbdevfsHandler()
{
    m_core->stopNotifying();
}

void UsbdevfsHandler::nodeShown(const tNode& node)
{
    m_core->nodeShown(node);
}

void UsbdevfsHandler::nodeHidden(const std::string& devnode)
{
    m_core->nodeHidden(devnode);
}

const UsbdevfsLog& UsbdevfsHandler::log() const
{
    return m_core->log;
}

UsbdevfsLog& UsbdevfsHandler::log()
{
    return m_core->log;
}

} // namespace VQ::UmockdevDevice
