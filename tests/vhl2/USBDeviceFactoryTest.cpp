// Enumeration and hot-plug against the simulated bus.
#include "USBDeviceTestSupport.h"

#include "VQ/GP/DeviceNotification.h"
#include "VQ/VHL2/DeviceCatalog.h"
#include "VQ/VHL2/GuidTokens.h"
#include "VQ/VHL2/InterfaceType.h"
#include "VQ/VHL2/USBDeviceFactory.h"

#include <gtest/gtest.h>

#include <thread>

namespace VQ::VHL2 {
namespace {

using namespace Testing;
using Paths = std::vector<std::string>;
using Known = std::map<std::string, bool>;

const USBDeviceFilter& targetFilter()
{
    // The catalog's vendor-driver filter for vendor 0x1D2B, product 0x2400. The result is
    // dereferenced, so the catalog must hold that entry.
    return *DeviceCatalog::findFilter(0x1D2B, 0x2400, typeCode(InterfaceType::VendorDriver));
}

// Takes the filter by value, so the catalog entry is not touched. Only the product id changes;
// type and GUID text stay.
USBDeviceFilter withProduct(USBDeviceFilter filter, std::uint16_t productId)
{
    filter.productId = productId;
    return filter;
}

USBDeviceFilter filterOf(InterfaceType type, std::uint16_t vendorId, std::uint16_t productId,
                         std::string_view guidText)
{
    USBDeviceFilter filter;
    filter.type = typeCode(type);
    filter.vendorId = vendorId;
    filter.productId = productId;
    filter.guidText = FixedString<40>(guidText);
    return filter;
}

// Braced GUID text written directly rather than as a token, for filters that name an interface
// class explicitly.
constexpr std::string_view kSomeVendorGuid = "{0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9}";

// Records what a factory reports.
struct Reports {
    // Replaces the factory's callbacks. The lambdas capture this, so the Reports object must
    // outlive any callback the factory makes.
    void attachTo(USBDeviceFactory& factory)
    {
        factory.setCallbacks(
            [this](const USBDeviceOSHandle& handle, const USBDeviceFilter& filter) {
                arrived.push_back(handle.path());
                filters.push_back(filter);
                // Both callbacks log the calling thread, so a test can check that every report
                // came on one thread.
                threads.push_back(std::this_thread::get_id());
            },
            [this](const USBDeviceOSHandle& handle, const USBDeviceFilter&) {
                removed.push_back(handle.path());
                threads.push_back(std::this_thread::get_id());
            });
    }

    Paths arrived;
    Paths removed;
    std::vector<USBDeviceFilter> filters;
    std::vector<std::thread::id> threads;
};

class USBDeviceFactoryOnBus : public ::testing::Test {
protected:
    void SetUp() override { reports.attachTo(factory); }

    // Declared before factory, so the simulated bus is built before the factory and destroyed
    // after it.
    VirtualBus virtualBus;
    USBDeviceFactory factory;
    Reports reports;
};

TEST_F(USBDeviceFactoryOnBus, NormalAndDfuModeFiltersTellTheModesApart)
{
    struct tCase {
        bool dfuMode;
        std::uint16_t filterProductId;
        Paths reported;
        Known known;
    };
    // The runtime device passes only the 0x2400 filter, and the DFU-mode device only the 0x2402
    // one. A device that fails the filter is still listed in knownPaths, mapped to false.
    const tCase cases[] = {
        {false, 0x2400, {q4Runtime}, {{q4Runtime, true}}},
        {false, 0x2402, {}, {{q4Runtime, false}}},
        {true, 0x2402, {q4DfuMode}, {{q4DfuMode, true}}},
        {true, 0x2400, {}, {{q4DfuMode, false}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "DFU mode " << c.dfuMode << ", filter " << std::hex << c.filterProductId);
        // Each case builds its own bus, factory and reports, hiding the fixture's, so earlier
        // cases leave no devices or reports behind.
        VirtualBus bus;
        bus.plugQ4Duo(c.dfuMode ? startingInDfuMode() : VirtualQ4DuoFaults{});
        USBDeviceFactory factory;
        Reports reports;
        reports.attachTo(factory);
        const USBDeviceFilter filter = withProduct(targetFilter(), c.filterProductId);

        ASSERT_TRUE(factory.start(filter, false));
        EXPECT_TRUE(factory.isStarted());
        // A filter taken from the catalog checks device identity.
        EXPECT_TRUE(factory.checkIdentity());
        EXPECT_EQ(reports.arrived, c.reported);
        EXPECT_EQ(factory.knownPaths(), c.known);
        for (const auto& reported : reports.filters)
            EXPECT_EQ(reported, filter);
    }
}

TEST_F(USBDeviceFactoryOnBus, ATokenFilterWithoutIdsReportsWhatOpensWithoutAskingIt)
{
    // Two devices: one in normal mode at port "4", and one starting in DFU mode at port "5.1".
    virtualBus.plugQ4Duo({}, {}, "4");
    virtualBus.plugQ4Duo(startingInDfuMode(), {}, "5.1");
    ASSERT_TRUE(factory.start(filterOf(InterfaceType::VendorDriver, 0, 0, GuidTokens::vendorDfu.view()), false));
    EXPECT_FALSE(factory.checkIdentity());
    // The second path carries the DFU-mode product id, the port path "5.1" on bus 1 and interface
    // 0.
    EXPECT_EQ(reports.arrived, (Paths{q4Runtime, "usb#vid_1d2b&pid_2402&rev_0028#1-5.1#0"}));
    // No control transfers at all: a token filter without ids accepts whatever opens, without
    // querying the device.
    EXPECT_EQ(virtualBus.bus.controlTransferCount(), 0u);
}

TEST_F(USBDeviceFactoryOnBus, Family0x1100AlsoTakesItsSecondMember)
{
    // Three devices of one family on ports 1 to 3. The 0x1100 filter must take 0x1100 and 0x1101
    // but not 0x1102.
    for (const auto& [port, productId] : {std::pair{"1", 0x1100}, {"2", 0x1101}, {"3", 0x1102}}) {
        VirtualQ4DuoProfile profile;
        profile.productId = std::uint16_t(productId);
        virtualBus.plugQ4Duo({}, profile, port);
    }
    ASSERT_TRUE(factory.start(withProduct(targetFilter(), 0x1100), false));
    EXPECT_EQ(reports.arrived, (Paths{"usb#vid_1d2b&pid_1100&rev_0028#1-1#2", "usb#vid_1d2b&pid_1101&rev_0028#1-2#2"}));
}

// A device with a HID, a DFU and a vendor interface that answers nothing but
// what it is told to.
std::shared_ptr<ScriptedUsbDevice> scriptedDevice(bool answersDescriptor)
{
    // A 9-byte configuration header with total length 36 (9 + 3 × 9) and 3 interfaces. Then come
    // interfaces 0, 1 and 2 with classes 0x03, 0xFE (subclass 1, protocol 1) and 0xFF.
    const std::vector<std::uint8_t> configuration{9, 2, 36, 0, 3, 1, 0, 0x80, 50,
                                                  9, 4, 0, 0, 0, 0x03, 0x00, 0x00, 0,
                                                  9, 4, 1, 0, 0, 0xFE, 0x01, 0x01, 0,
                                                  9, 4, 2, 0, 0, 0xFF, 0x00, 0x00, 0};
    auto device = std::make_shared<ScriptedUsbDevice>(0x1D2B, 0x2400, 0x0028, configuration);
    // Without this, the device descriptor request goes unanswered, and a filter that has to ask
    // the device cannot accept it.
    if (answersDescriptor)
        device->answerDeviceDescriptor();
    return device;
}

TEST_F(USBDeviceFactoryOnBus, EachKindOfFilterFindsItsInterfaces)
{
    const std::string scriptedBase = "usb#vid_1d2b&pid_2400&rev_0028#2-1#";
    struct tCase {
        const char* name;
        USBDeviceFilter filter;
        bool answersDescriptor;
        Paths reported;
        bool checkIdentity;
    };
    // The generic filter reports whole devices (suffix "dev"). The HID filter reports interface 0
    // only when the device answers. Explicit GUIDs report both vendor interfaces, and only the
    // checked type makes checkIdentity true. Other ids, or text that is no GUID, report nothing.
    const tCase cases[] = {
        {"generic USB: the devices", filterOf(InterfaceType::GenericUsb, 0, 0, GuidTokens::usbDevice.view()), true,
         {q4Device, scriptedBase + "dev"}, false},
        {"HID by its attributes", *DeviceCatalog::findFilter(0x1D2B, 0x2400, typeCode(InterfaceType::Hid)), true,
         {scriptedBase + "0"}, true},
        {"HID that cannot be asked", *DeviceCatalog::findFilter(0x1D2B, 0x2400, typeCode(InterfaceType::Hid)), false,
         {}, true},
        {"DFU that cannot be asked", targetFilter(), false, {q4Runtime}, true},
        {"explicit GUID: vendor interfaces", filterOf(InterfaceType::VendorDriver, 0x1D2B, 0x2400, kSomeVendorGuid),
         false, {q4Vendor, scriptedBase + "2"}, false},
        {"checked type falls back to the path",
         filterOf(InterfaceType::VendorDriverChecked, 0x1D2B, 0x2400, kSomeVendorGuid), false,
         {q4Vendor, scriptedBase + "2"}, true},
        {"checked type with other ids",
         filterOf(InterfaceType::VendorDriverChecked, 0x1D2B, 0x2401, kSomeVendorGuid), true, {}, true},
        {"text that is no class", filterOf(InterfaceType::VendorDriver, 0, 0, "not-a-guid"), true, {}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        VirtualBus bus;
        bus.plugQ4Duo();
        // The scripted device sits on bus 2 at port "1", which gives the paths beginning with
        // scriptedBase.
        bus.bus.attach(scriptedDevice(c.answersDescriptor), 2, "1");
        USBDeviceFactory factory;
        Reports reports;
        reports.attachTo(factory);
        ASSERT_TRUE(factory.start(c.filter, false));
        EXPECT_EQ(reports.arrived, c.reported);
        EXPECT_EQ(factory.checkIdentity(), c.checkIdentity);
    }
}

TEST_F(USBDeviceFactoryOnBus, EveryStartReportsAgain)
{
    virtualBus.plugQ4Duo();
    ASSERT_TRUE(factory.start(targetFilter(), false));
    // A second start without stop must test and report the same device again rather than skip it
    // as already known.
    ASSERT_TRUE(factory.start(targetFilter(), false)); // without stop: tested and reported again
    factory.stop();
    EXPECT_FALSE(factory.isStarted());
    // stop forgets every known path.
    EXPECT_TRUE(factory.knownPaths().empty());
    ASSERT_TRUE(factory.start(targetFilter(), false));
    EXPECT_EQ(reports.arrived, (Paths{q4Runtime, q4Runtime, q4Runtime}));
}

TEST_F(USBDeviceFactoryOnBus, TheArrivalCallbackMayOpenTheDevice)
{
    virtualBus.plugQ4Duo();
    USBDevice device;
    // Opening the device from inside the arrival callback must succeed. The empty removal callback
    // means removals go unreported.
    factory.setCallbacks([&](const USBDeviceOSHandle& handle, const USBDeviceFilter&) { device.open(handle); }, {});
    ASSERT_TRUE(factory.start(targetFilter(), false));
    ASSERT_TRUE(device.isOpen());
    // The serial number is read from the device when it is opened.
    EXPECT_EQ(device.info().serialNumber, "MQ4D-000123");
}

// A bus that cannot enumerate: it returns an empty list and false, and refuses every open with
// error 2.
class UnaskableBus final : public UsbBus {
public:
    bool presentDevices(std::vector<tUsbBusDevice>& out) override
    {
        out.clear();
        return false;
    }
    std::unique_ptr<UsbBusHandle> open(const std::string&, std::uint32_t& error) override
    {
        error = 2;
        return nullptr;
    }
};

TEST_F(USBDeviceFactoryOnBus, ABusThatCannotBeAskedFailsTheStartAndChangesNothing)
{
    virtualBus.plugQ4Duo();
    ASSERT_TRUE(factory.start(targetFilter(), false));
    {
        UnaskableBus unaskable;
        ScopedUsbBus scoped(unaskable);
        // This start fails at enumeration, so it must not replace the filter or the paths found by
        // the first start.
        EXPECT_FALSE(factory.start(filterOf(InterfaceType::VendorDriver, 0, 0, GuidTokens::vendorDfu.view()), false));
    }
    // The failed start leaves the factory stopped, while knownPaths still holds what the first
    // start found.
    EXPECT_FALSE(factory.isStarted());
    EXPECT_TRUE(factory.checkIdentity()); // still the first filter's
    EXPECT_EQ(factory.knownPaths(), (Known{{q4Runtime, true}}));
}

// Watching: the platform base's notifications, fed by the simulated bus.
class WatchingFactory : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Without the platform device monitor, every test of this fixture is skipped.
        if (!GP::initNotifications())
            GTEST_SKIP() << "no device monitor in this environment";
        reports.attachTo(factory);
    }
    void TearDown() override { GP::exitNotifications(); }

    // What the bus noticed by now, delivered as the event loop would.
    void deliver()
    {
        // The bus first publishes what changed, and then dispatch runs the factories' callbacks
        // here on the test thread.
        virtualBus.bus.update();
        GP::dispatchNotifications();
    }

    // Announced to the platform, so plugging and unplugging raise notifications the factories can
    // watch.
    VirtualBus virtualBus{VirtualDevice::announceToPlatform};
    USBDeviceFactory factory;
    Reports reports;
};

TEST_F(WatchingFactory, ReportsArrivalsAndRemovalsOfWhatItReported)
{
    VirtualQ4DuoFaults absent;
    absent.absent = true;
    // Plugged but absent, so the start finds nothing and only a later plugIn can cause an arrival.
    auto q4 = virtualBus.plugQ4Duo(absent);
    ASSERT_TRUE(factory.start(targetFilter(), true));
    USBDeviceFactory devices; // a second listener, for the devices themselves
    Reports deviceReports;
    deviceReports.attachTo(devices);
    // A second factory with the generic filter watches the same events and reports the device
    // itself.
    ASSERT_TRUE(devices.start(filterOf(InterfaceType::GenericUsb, 0, 0, GuidTokens::usbDevice.view()), true));
    deliver();
    EXPECT_TRUE(reports.arrived.empty());

    q4->plugIn(virtualBus.clock.now());
    deliver();
    EXPECT_EQ(reports.arrived, Paths{q4Runtime});
    EXPECT_EQ(deviceReports.arrived, Paths{q4Device});

    q4->unplug(virtualBus.clock.now());
    deliver();
    EXPECT_EQ(reports.removed, Paths{q4Runtime});
    EXPECT_EQ(deviceReports.removed, Paths{q4Device});
    EXPECT_TRUE(factory.knownPaths().empty());

    // In DFU mode it does not pass the normal-operation filter: its removal
    // is not reported, and the path is forgotten.
    q4->plugIn(virtualBus.clock.now(), VirtualDevice::eOperatingMode::dfu);
    deliver();
    // Known but mapped to false, so the unplug that follows is not reported.
    EXPECT_EQ(factory.knownPaths(), (Known{{q4DfuMode, false}}));
    q4->unplug(virtualBus.clock.now());
    deliver();
    EXPECT_EQ(reports.arrived, Paths{q4Runtime});
    EXPECT_EQ(reports.removed, Paths{q4Runtime});
    EXPECT_TRUE(factory.knownPaths().empty());

    // Every callback, arrivals and removals alike, came on the test thread, the one that
    // dispatches.
    for (const auto& thread : reports.threads)
        EXPECT_EQ(thread, std::this_thread::get_id());

    // After stop this factory reports nothing more. The devices listener is still started and
    // reports both the DFU-mode device and the replug.
    factory.stop();
    q4->plugIn(virtualBus.clock.now());
    deliver();
    EXPECT_EQ(reports.arrived, Paths{q4Runtime});
    EXPECT_EQ(deviceReports.arrived, (Paths{q4Device, "usb#vid_1d2b&pid_2402&rev_0028#1-4#dev", q4Device}));
}

TEST_F(WatchingFactory, ACallbackMayStopItsOwnFactory)
{
    auto q4 = virtualBus.plugQ4Duo();
    // Consumes the plug-in notification before the callbacks are set and the factory starts.
    deliver();
    int removals = 0;
    factory.setCallbacks({}, [&](const USBDeviceOSHandle&, const USBDeviceFilter&) {
        ++removals;
        // Stopping the factory from within its own removal callback must be allowed. After that,
        // the replug and the second unplug are not reported.
        factory.stop();
    });
    ASSERT_TRUE(factory.start(targetFilter(), true));
    q4->unplug(virtualBus.clock.now());
    deliver();
    q4->plugIn(virtualBus.clock.now());
    deliver();
    q4->unplug(virtualBus.clock.now());
    deliver();
    // Only the first removal is counted, and the stop cleared knownPaths.
    EXPECT_EQ(removals, 1);
    EXPECT_TRUE(factory.knownPaths().empty());
}

} // namespace
} // namespace VQ::VHL2
