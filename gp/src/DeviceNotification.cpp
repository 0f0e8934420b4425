#include "VQ/GP/DeviceNotification.h"

#include "platform/DeviceMonitor.h"

#include <algorithm>
#include <atomic>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

namespace VQ::GP {

namespace {

using Listener = DeviceNotificationListener;
using platform::DeviceChange;

struct NotificationState {
    std::mutex lifecycleMutex; // init and exit
    std::atomic<bool> initialised{false};
    std::unique_ptr<platform::DeviceMonitor> monitor;
    std::atomic<std::thread::id> deliveringThread{};

    std::recursive_mutex listenersMutex;
    std::vector<Listener*> listeners;

    std::mutex queueMutex;
    std::deque<DeviceChange> queue;
};

NotificationState& state()
{
    static NotificationState instance;
    return instance;
}

// Calls `call` on each listener in list order. The list is re-read after every
// call; the walk moves on only when the listener just called is still in its
// place, so one that removes itself does not make its successor miss the
// change, and listeners added behind the current place are called too.
template <typename Call>
void forEachListener(Call call)
{
    auto& s = state();
    std::lock_guard lock(s.listenersMutex);
    for (std::size_t i = 0; i < s.listeners.size();) {
        Listener* listener = s.listeners[i];
        call(listener, i);
        if (i < s.listeners.size() && s.listeners[i] == listener)
            ++i;
    }
}

bool stillAt(std::size_t i, Listener* listener)
{
    const auto& listeners = state().listeners;
    return i < listeners.size() && listeners[i] == listener;
}

void deliver(const platform::InterfaceChange& change)
{
    forEachListener([&](Listener* listener, std::size_t i) {
        listener->onDeviceChange(change.kind);
        if (stillAt(i, listener))
            listener->onDeviceInterfaceChange(change.kind, change.record);
    });
}

void deliverVolume(Listener::eChangeKind kind, const char* volume)
{
    forEachListener([&](Listener* listener, std::size_t) {
        listener->onVolumeChange(kind, volume);
    });
}

void deliver(const platform::VolumeUnitsChange& change)
{
    for (unsigned bit = 0; bit < 32; ++bit) {
        if (change.unitMask & (1u << bit)) {
            const char letter[2] = {char('A' + bit), '\0'};
            deliverVolume(change.kind, letter);
        }
    }
}

void deliver(const platform::VolumeNameChange& change)
{
    deliverVolume(change.kind, change.volume.c_str());
}

void deliver(const platform::OtherDeviceChange& change)
{
    forEachListener([&](Listener* listener, std::size_t) {
        listener->onDeviceChange(change.kind);
    });
}

void enqueue(DeviceChange change)
{
    auto& s = state();
    std::lock_guard lock(s.queueMutex);
    // Checked under the queue lock, so exitNotifications cannot leave it behind.
    if (!s.initialised.load())
        return;
    s.queue.push_back(std::move(change));
}

} // namespace

void DeviceNotificationListener::onDeviceChange(eChangeKind) {}
void DeviceNotificationListener::onDeviceInterfaceChange(eChangeKind, const tDeviceInterfaceRecord&) {}
void DeviceNotificationListener::onVolumeChange(eChangeKind, const char*) {}

bool initNotifications()
{
    auto& s = state();
    std::lock_guard lock(s.lifecycleMutex);
    if (s.initialised.load())
        return true;
    s.monitor = platform::DeviceMonitor::open();
    if (!s.monitor)
        return false;
    s.deliveringThread.store(std::this_thread::get_id());
    s.initialised.store(true);
    return true;
}

void exitNotifications()
{
    auto& s = state();
    std::lock_guard lock(s.lifecycleMutex);
    s.initialised.store(false);
    {
        // Listeners cannot remove themselves once the notifications are down,
        // so keeping them would leave dangling pointers for the next start.
        std::lock_guard listenersLock(s.listenersMutex);
        s.listeners.clear();
    }
    {
        std::lock_guard queueLock(s.queueMutex);
        s.queue.clear();
    }
    s.monitor.reset();
    s.deliveringThread.store(std::thread::id());
}

bool notificationsInitialised()
{
    return state().initialised.load();
}

void addListener(DeviceNotificationListener* listener)
{
    auto& s = state();
    std::lock_guard lock(s.listenersMutex);
    if (s.initialised.load())
        s.listeners.push_back(listener);
}

void removeListener(DeviceNotificationListener* listener)
{
    auto& s = state();
    std::lock_guard lock(s.listenersMutex);
    if (!s.initialised.load())
        return;
    const auto it = std::find(s.listeners.begin(), s.listeners.end(), listener);
    if (it != s.listeners.end())
        s.listeners.erase(it);
}

int notificationFd()
{
    auto& s = state();
    std::lock_guard lock(s.lifecycleMutex);
    return s.monitor ? s.monitor->fd() : -1;
}

void dispatchNotifications()
{
    auto& s = state();
    if (!s.initialised.load() || s.deliveringThread.load() != std::this_thread::get_id())
        return;

    std::deque<DeviceChange> pending;
    {
        std::lock_guard lock(s.lifecycleMutex);
        if (!s.monitor)
            return;
        auto received = s.monitor->receive();
        std::lock_guard queueLock(s.queueMutex);
        for (auto& change : received)
            s.queue.push_back(std::move(change));
        // Only what is queued now: changes queued by listeners wait for the
        // next pass instead of keeping this one busy for ever.
        pending.swap(s.queue);
    }
    for (const auto& change : pending) {
        if (!s.initialised.load())
            return; // a listener shut the notifications down
        std::visit([](const auto& c) { deliver(c); }, change);
    }
}

void queueDeviceInterfaceChange(DeviceNotificationListener::eChangeKind kind,
                                DeviceNotificationListener::tDeviceInterfaceRecord record)
{
    enqueue(platform::InterfaceChange{kind, std::move(record)});
}

void queueVolumeChange(DeviceNotificationListener::eChangeKind kind, std::uint32_t unitMask)
{
    enqueue(platform::VolumeUnitsChange{kind, unitMask});
}

void queueVolumeChange(DeviceNotificationListener::eChangeKind kind, std::string volume)
{
    enqueue(platform::VolumeNameChange{kind, std::move(volume)});
}

void queueDeviceChange(DeviceNotificationListener::eChangeKind kind)
{
    enqueue(platform::OtherDeviceChange{kind});
}

} // namespace VQ::GP
