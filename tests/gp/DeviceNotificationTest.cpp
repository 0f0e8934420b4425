/*
 * Checks how listeners for device, interface and volume changes are fed from a queue. Changes can
 * be queued on any thread, but they are delivered only when dispatchNotifications runs on the
 * thread that called initNotifications. RecordingListener turns every callback into one line of a
 * shared log, so each test can compare the exact order of calls across listeners. The fixture
 * initialises notifications before each test and exits after it, which also empties the listener
 * list. Hooks on the listener let a test add or remove listeners, or queue changes, while a
 * dispatch is running.
 */
#include "VQ/GP/DeviceNotification.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>

#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace VQ::GP {
namespace {

using Kind = DeviceNotificationListener::eChangeKind;
using Record = DeviceNotificationListener::tDeviceInterfaceRecord;

// Writes every call into a shared log as "<name> <call> <kind> [<argument>]";
// hooks let a test change the list from inside a call.
class RecordingListener : public DeviceNotificationListener {
public:
    RecordingListener(std::string name, std::vector<std::string>& log)
        : m_name(std::move(name))
        , m_log(log)
    {
    }

    // Runs after the device entry is logged, so a hook that removes this listener still leaves its
    // own device call in the log.
    std::function<void()> onDevice;
    std::function<void()> onVolume;
    // Set on every callback, so a test can check which thread delivered the last change.
    std::thread::id lastThread;

    void onDeviceChange(eChangeKind kind) override
    {
        record("device", kind, "");
        if (onDevice)
            onDevice();
    }
    void onDeviceInterfaceChange(eChangeKind kind, const tDeviceInterfaceRecord& r) override
    {
        record("interface", kind, r.devicePath);
    }
    void onVolumeChange(eChangeKind kind, const char* volume) override
    {
        record("volume", kind, volume);
        if (onVolume)
            onVolume();
    }

private:
    void record(const char* call, eChangeKind kind, const std::string& argument)
    {
        lastThread = std::this_thread::get_id();
        // The kind is written as its integer value: the expected logs show Arrival as 0 and
        // Removal as 1. An empty argument adds nothing, so device entries end right after the
        // kind.
        m_log.push_back(m_name + " " + call + " " + std::to_string(kind) + (argument.empty() ? "" : " " + argument));
    }

    std::string m_name;
    std::vector<std::string>& m_log;
};

// Fills only the device path, because that is the only field RecordingListener logs.
Record interfaceRecord(std::string path)
{
    Record record;
    record.devicePath = std::move(path);
    return record;
}

class DeviceNotificationTest : public testing::Test {
protected:
    // Asserting here stops the test if initialisation fails, before any listener is added.
    void SetUp() override { ASSERT_TRUE(initNotifications()); }
    void TearDown() override { exitNotifications(); }

    // Declared before a, b and c because members are built in declaration order and each listener
    // binds a reference to this log.
    std::vector<std::string> log;
    RecordingListener a{"a", log};
    RecordingListener b{"b", log};
    RecordingListener c{"c", log};
};

using Log = std::vector<std::string>;

TEST_F(DeviceNotificationTest, UnitMaskGivesEachLetterInAscendingOrderToEveryListener)
{
    addListener(&a);
    addListener(&b);
    // 0x14 has bits 2 and 4 set. Counting bit 0 as A, that gives C and then E, and each letter
    // reaches every listener before the next letter starts.
    queueVolumeChange(DeviceNotificationListener::Arrival, 0x14u);
    // A path is passed on unchanged as one volume change. It comes after the mask's letters
    // because changes leave the queue in the order they were queued.
    queueVolumeChange(DeviceNotificationListener::Removal, std::string("/dev/sdb1"));
    dispatchNotifications();
    EXPECT_EQ(log, (Log{"a volume 0 C", "b volume 0 C", "a volume 0 E", "b volume 0 E", "a volume 1 /dev/sdb1",
                        "b volume 1 /dev/sdb1"}));
}

TEST_F(DeviceNotificationTest, InterfaceChangeGoesToDeviceThenInterfaceSlotOfEachListener)
{
    addListener(&a);
    addListener(&b);
    // Queued first, so delivered first. Each listener gets its device call and then its interface
    // call before the next listener is reached.
    queueDeviceInterfaceChange(DeviceNotificationListener::Removal, interfaceRecord("p"));
    queueDeviceChange(DeviceNotificationListener::Arrival);
    dispatchNotifications();
    EXPECT_EQ(log, (Log{"a device 1", "a interface 1 p", "b device 1", "b interface 1 p", "a device 0",
                        "b device 0"}));
}

TEST_F(DeviceNotificationTest, ListenerRemovingItselfMissesInterfaceCallAndSuccessorIsStillCalled)
{
    addListener(&a);
    addListener(&b);
    // a removes itself from its own device callback. It then misses its interface call for the
    // same change, but b, which came after it in the list, is still reached.
    a.onDevice = [&] { removeListener(&a); };
    queueDeviceInterfaceChange(DeviceNotificationListener::Arrival, interfaceRecord("p"));
    dispatchNotifications();
    EXPECT_EQ(log, (Log{"a device 0", "b device 0", "b interface 0 p"}));
}

TEST_F(DeviceNotificationTest, SelfRemovalDoesNotMakeTheSuccessorMissVolumeOrOtherChanges)
{
    addListener(&a);
    addListener(&b);
    // b must still get letter A after a removes itself on that letter. The second half repeats
    // this for a plain device change, where a has no interface call to lose.
    a.onVolume = [&] { removeListener(&a); };
    queueVolumeChange(DeviceNotificationListener::Arrival, 0x1u);
    dispatchNotifications();
    EXPECT_EQ(log, (Log{"a volume 0 A", "b volume 0 A"}));

    log.clear();
    removeListener(&b);
    // a was already removed by its hook, so adding both again restores the order a, b.
    addListener(&a);
    addListener(&b);
    a.onDevice = [&] { removeListener(&a); };
    queueDeviceChange(DeviceNotificationListener::Removal);
    dispatchNotifications();
    EXPECT_EQ(log, (Log{"a device 1", "b device 1"}));
}

TEST_F(DeviceNotificationTest, ListenerAddedDuringDispatchIsCalledForTheSameChange)
{
    addListener(&a);
    addListener(&b);
    // c is added while a's device callback runs, and the hook clears itself so c is added only
    // once. c then gets both calls of the same change, after b.
    a.onDevice = [&] {
        addListener(&c);
        a.onDevice = nullptr;
    };
    queueDeviceInterfaceChange(DeviceNotificationListener::Arrival, interfaceRecord("p"));
    dispatchNotifications();
    EXPECT_EQ(log, (Log{"a device 0", "a interface 0 p", "b device 0", "b interface 0 p", "c device 0",
                        "c interface 0 p"}));

    // Between the letters of one mask, the list is read afresh.
    log.clear();
    removeListener(&c);
    // c is added during b's callback for A, so it still gets A. It then gets B along with the
    // others, because the list is read again for each letter.
    b.onVolume = [&] {
        addListener(&c);
        b.onVolume = nullptr;
    };
    queueVolumeChange(DeviceNotificationListener::Arrival, 0x3u);
    dispatchNotifications();
    EXPECT_EQ(log, (Log{"a volume 0 A", "b volume 0 A", "c volume 0 A", "a volume 0 B", "b volume 0 B",
                        "c volume 0 B"}));
}

TEST_F(DeviceNotificationTest, RemoveErasesFirstOccurrenceOnlyAndIgnoresStrangers)
{
    addListener(&a);
    // The same listener can be listed twice. One removal leaves one entry, so a is called once.
    // Removing b, which was never added, changes nothing.
    addListener(&a);
    removeListener(&b);
    removeListener(&a);
    queueDeviceChange(DeviceNotificationListener::Arrival);
    dispatchNotifications();
    EXPECT_EQ(log, (Log{"a device 0"}));
}

TEST_F(DeviceNotificationTest, ListenersAddedBeforeInitOrKeptOverExitReceiveNothing)
{
    addListener(&a);
    // Neither a, which stays listed across the exit, nor b, which is added while not initialised,
    // is called after the next init.
    exitNotifications();
    addListener(&b);
    queueDeviceChange(DeviceNotificationListener::Arrival); // dropped: not initialised
    ASSERT_TRUE(initNotifications());
    dispatchNotifications();
    queueDeviceChange(DeviceNotificationListener::Removal);
    dispatchNotifications();
    EXPECT_TRUE(log.empty());
}

TEST_F(DeviceNotificationTest, ChangesQueuedOnAnyThreadAreDeliveredOnlyOnTheInitialisingThread)
{
    addListener(&a);
    // The other thread may queue a change, but its dispatch delivers nothing; the change waits for
    // the initialising thread.
    std::thread other([] {
        queueDeviceChange(DeviceNotificationListener::Arrival);
        dispatchNotifications(); // not the delivering thread: nothing happens
    });
    other.join();
    EXPECT_TRUE(log.empty());
    dispatchNotifications();
    EXPECT_EQ(log, (Log{"a device 0"}));
    // The callback ran on this thread, the one on which SetUp initialised.
    EXPECT_EQ(a.lastThread, std::this_thread::get_id());
}

TEST_F(DeviceNotificationTest, ChangesQueuedByAListenerWaitForTheNextPass)
{
    addListener(&a);
    // A change queued from inside a callback is held for the next pass, so one dispatch delivers
    // only the Arrival.
    a.onDevice = [] { queueDeviceChange(DeviceNotificationListener::Removal); };
    queueDeviceChange(DeviceNotificationListener::Arrival);
    dispatchNotifications();
    EXPECT_EQ(log, (Log{"a device 0"}));
    // Clearing the hook before the second pass stops it from queuing yet another change.
    a.onDevice = nullptr;
    dispatchNotifications();
    EXPECT_EQ(log, (Log{"a device 0", "a device 1"}));
}

TEST_F(DeviceNotificationTest, RealMonitorGivesOnePollableDescriptorForTwoInits)
{
    // SetUp already initialised, so a descriptor exists. F_GETFD not returning -1 shows that it is
    // open.
    const int fd = notificationFd();
    ASSERT_GE(fd, 0);
    EXPECT_NE(fcntl(fd, F_GETFD), -1);
    // A second init succeeds and keeps the same descriptor instead of opening a new one.
    ASSERT_TRUE(initNotifications());
    EXPECT_EQ(notificationFd(), fd);

    pollfd entry{fd, POLLIN, 0};
    // A zero timeout only checks that the descriptor can be polled; it may or may not have data
    // waiting.
    EXPECT_GE(poll(&entry, 1, 0), 0);
    dispatchNotifications(); // whatever the system sends must not disturb an empty list

    exitNotifications(); // one exit undoes both inits
    EXPECT_FALSE(notificationsInitialised());
    EXPECT_EQ(notificationFd(), -1);
    // F_GETFD now fails, which shows that exit closed the descriptor and did not just forget it.
    EXPECT_EQ(fcntl(fd, F_GETFD), -1);
}

} // namespace
} // namespace VQ::GP
