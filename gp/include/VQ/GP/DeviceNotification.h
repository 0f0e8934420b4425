#pragma once
// The process-wide device-change notifications: a device monitor (udev on
// this platform) plus a queue of injected changes, delivered to the listener
// list on the thread that called initNotifications. That thread's event loop
// polls notificationFd() and calls dispatchNotifications() on every pass.
#include "VQ/GP/DeviceNotificationListener.h"

#include <cstdint>
#include <string>

namespace VQ::GP {

// Creates the monitor on the calling thread, which becomes the delivering
// thread. True when already initialised. On failure nothing is left behind.
bool initNotifications();
// Closes the monitor, drops queued changes and forgets every listener.
void exitNotifications();
bool notificationsInitialised();

// Both do nothing unless initialised. removeListener erases the first
// occurrence only.
void addListener(DeviceNotificationListener* listener);
void removeListener(DeviceNotificationListener* listener);

// The monitor's file descriptor, readable when changes wait; -1 when not
// initialised. Injected changes do not make it readable: the loop calls
// dispatchNotifications() on every pass anyway.
int notificationFd();

// Reads what the monitor has, then delivers every change queued so far.
// Does nothing unless called on the delivering thread.
void dispatchNotifications();

// Thread-safe injection (tests, the simulated USB bus). Dropped unless
// initialised; delivered by the next dispatchNotifications().
void queueDeviceInterfaceChange(DeviceNotificationListener::eChangeKind kind,
                                DeviceNotificationListener::tDeviceInterfaceRecord record);
// Bit n of the unit mask is drive letter 'A' + n; letters are delivered in
// ascending order.
void queueVolumeChange(DeviceNotificationListener::eChangeKind kind, std::uint32_t unitMask);
void queueVolumeChange(DeviceNotificationListener::eChangeKind kind, std::string volume);
void queueDeviceChange(DeviceNotificationListener::eChangeKind kind);

} // namespace VQ::GP
