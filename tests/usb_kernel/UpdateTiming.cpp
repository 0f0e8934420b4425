// Measures, in one run, what a firmware download costs through real libusb
// against the emulated device: our complete update (the upgrade logic), and
// dfu-util's download of the same image to the same device, as host time per
// block; and, as the floor under both, what one control transfer costs the
// emulator and a libusb program. Prints figures; asserts nothing about speed.
//
// Run: usb_kernel_timing [transfers for the floor, default 2000] [downloads, default 5]
#include "VQ/TestSupport/ChildProcess.h"
#include "EmulatedQ4Duo.h"
#include "RawLibusb.h"
#include "UpgradeLogicSteps.h"

#include "VQ/MQ4DUO/FirmwareImage.h"
#include "VQ/VHL2/DFUDevice.h"
#include "VQ/VHL2/DeviceCatalog.h"
#include "VQ/VHL2/InterfaceType.h"
#include "VQ/VHL2/USBDeviceFactory.h"
#include "VQ/UmockdevDevice/UmockdevPreload.h"
#include "VQ/VirtualDevice/Dfu.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iostream>

namespace {

using namespace std::chrono_literals;
using namespace VQ;
using UmockdevDevice::UsbdevfsLog;
using Clock = std::chrono::steady_clock;
namespace Dfu = VirtualDevice::Dfu;

double microseconds(Clock::duration d)
{
    return std::chrono::duration<double, std::micro>(d).count();
}

double milliseconds(Clock::duration d)
{
    return std::chrono::duration<double, std::milli>(d).count();
}

VirtualDevice::VirtualQ4DuoFaults deviceWith(std::chrono::milliseconds pollTimeout, bool dfuMode = false)
{
    VirtualDevice::VirtualQ4DuoFaults faults;
    faults.pollTimeout = pollTimeout;
    faults.startsInDfuMode = dfuMode;
    return faults;
}

// One download as the device saw it, from the log of its usbdevfs requests
// since from: the blocks, and the requests sent from the first block to the
// closing empty one.
struct tDownloadSpan {
    std::size_t dataBlocks = 0;
    std::size_t requests = 0;
    Clock::duration span{};

    bool valid() const { return dataBlocks > 0; }
    double msPerBlock() const { return milliseconds(span) / double(dataBlocks); }
    double requestsPerBlock() const { return double(requests) / double(dataBlocks); }
};

tDownloadSpan downloadSpan(const std::vector<UsbdevfsLog::tTransfer>& transfers)
{
    tDownloadSpan out;
    const auto isBlock = [](const auto& t) {
        return t.setup.requestType == Dfu::requestTypeOut && t.setup.request == Dfu::Dnload;
    };
    const auto first = std::find_if(transfers.begin(), transfers.end(), isBlock);
    const auto closing = std::find_if(first, transfers.end(), [&](const auto& t) { return isBlock(t) && t.setup.length == 0; });
    if (first == transfers.end() || closing == transfers.end())
        return out;
    out.dataBlocks = std::size_t(std::count_if(first, closing, isBlock));
    out.requests = std::size_t(closing - first);
    out.span = closing->submitted - first->submitted;
    return out;
}

struct tFloor {
    double modelUs = 0;    // the device model alone, called directly
    double emulatorUs = 0; // the usbdevfs handler's busy time per transfer, model included
    double libusbUs = 0;   // a synchronous libusb_control_transfer, end to end
    double ioctlsPerTransfer = 0;
};

tFloor measureFloor(int transfers)
{
    tFloor floor;
    {
        VirtualDevice::VirtualQ4Duo model({}, deviceWith(0ms, true));
        std::array<std::uint8_t, 6> status{};
        const VirtualDevice::UsbSetup getStatus{Dfu::requestTypeIn, Dfu::GetStatus, 0, 0, 6};
        const auto started = Clock::now();
        for (int i = 0; i < transfers; ++i)
            model.controlTransfer(1, getStatus, status, GP::clock().now());
        floor.modelUs = microseconds(Clock::now() - started) / transfers;
    }
    UsbKernelTesting::EmulatedQ4Duo q4(deviceWith(0ms, true));
    UsbKernelTesting::RawLibusb host;
    const auto listed = host.waitFor(0x2402, 3s);
    auto handle = listed ? host.open(listed->address) : nullptr;
    if (!handle || libusb_claim_interface(handle.get(), 0) != LIBUSB_SUCCESS)
        return floor;
    q4.attachment.log().clear();
    std::array<std::uint8_t, 6> status{};
    const auto started = Clock::now();
    for (int i = 0; i < transfers; ++i)
        libusb_control_transfer(handle.get(), Dfu::requestTypeIn, Dfu::GetStatus, 0, 0, status.data(), 6, 500);
    floor.libusbUs = microseconds(Clock::now() - started) / transfers;
    const auto cost = q4.attachment.log().cost();
    floor.emulatorUs = microseconds(cost.busy) / double(std::max<std::uint64_t>(cost.controlTransfers, 1));
    floor.ioctlsPerTransfer = double(cost.requests) / double(std::max<std::uint64_t>(cost.controlTransfers, 1));
    return floor;
}

struct tHostRun {
    bool ok = false;
    tDownloadSpan download;
    Clock::duration whole{};
};

// The whole update as the wizard runs it, from finding the device to finding
// it again at 0.2.9.
tHostRun runOurUpdate(UsbKernelTesting::EmulatedQ4Duo& q4)
{
    tHostRun run;
    q4.attachment.log().clear();
    const auto started = Clock::now();
    MQ4DUO::MQ4DUOUpdaterUpgradeLogic logic;
    if (!logic.findDevice() || !logic.enterUpdateMode())
        return run;
    if (UsbKernelTesting::runUpdateThread(logic, 120s) != MQ4DUO::updateDownloaded)
        return run;
    if (!UsbKernelTesting::searchEverySecond(logic, 30))
        return run;
    run.whole = Clock::now() - started;
    run.ok = MQ4DUO::readDeviceDetails(logic).info.bcdDevice == 0x0029;
    run.download = downloadSpan(q4.attachment.log().transfers());
    return run;
}

// Our download alone, to a device already in DFU mode: the device layer's
// download as the update thread calls it, manifestation included.
tHostRun runOurDownload(UsbKernelTesting::EmulatedQ4Duo& q4)
{
    tHostRun run;
    q4.attachment.log().clear();
    const auto started = Clock::now();
    VHL2::DFUDevice device;
    VHL2::USBDeviceFactory factory;
    factory.setCallbacks([&](const VHL2::USBDeviceOSHandle& handle, const VHL2::USBDeviceFilter&) {
        if (!device.isOpen())
            device.openDfuCapable(handle);
    }, {});
    VHL2::USBDeviceFilter filter =
        *VHL2::DeviceCatalog::findFilter(0x1D2B, 0x2400, VHL2::typeCode(VHL2::InterfaceType::VendorDriver));
    filter.productId = 0x2402;
    factory.start(filter, false);
    factory.stop();
    const auto image = MQ4DUO::firmwareImageBytes();
    VHL2::DFUStatus status;
    run.ok = device.download(image.data(), std::uint32_t(image.size()), status);
    device.close();
    run.whole = Clock::now() - started;
    run.download = downloadSpan(q4.attachment.log().transfers());
    return run;
}

// dfu-util's download; it switches a device in normal operation into DFU
// mode itself.
tHostRun runDfuUtil(UsbKernelTesting::EmulatedQ4Duo& q4, const std::string& imageFile)
{
    tHostRun run;
    q4.attachment.log().clear();
    const auto started = Clock::now();
    const auto result = TestSupport::runChild(
        {DFU_UTIL_PROGRAM, "--device", "1d2b:2400,1d2b:2402", "--alt", "0", "--download", imageFile}, 120s);
    run.whole = Clock::now() - started;
    run.ok = result.exitCode == 0 && std::ranges::equal(q4.device->receivedImage(), MQ4DUO::firmwareImageBytes());
    if (!run.ok)
        std::cerr << result.output << "\n";
    run.download = downloadSpan(q4.attachment.log().transfers());
    return run;
}

void printRun(const std::string& host, const tHostRun& run)
{
    if (!run.ok || !run.download.valid()) {
        std::cout << fmt::format("  {:<34} FAILED\n", host);
        return;
    }
    std::cout << fmt::format("  {:<34} {:7.3f} ms/block  {:4.2f} requests/block  (whole run {:.1f} s)\n", host,
                             run.download.msPerBlock(), run.download.requestsPerBlock(), milliseconds(run.whole) / 1000);
}

void printMedian(const std::string& host, std::vector<double> perBlock)
{
    if (perBlock.empty()) {
        std::cout << fmt::format("  {:<34} FAILED\n", host);
        return;
    }
    std::sort(perBlock.begin(), perBlock.end());
    std::cout << fmt::format("  {:<34} {:7.3f} ms/block  median of {} (min {:.3f}, max {:.3f})\n", host,
                             perBlock[perBlock.size() / 2], perBlock.size(), perBlock.front(), perBlock.back());
}

} // namespace

int main(int argc, char** argv)
{
    UmockdevDevice::runUnderUmockdevPreload(argv);
    const int transfers = argc > 1 ? std::max(1, std::atoi(argv[1])) : 2000;
    const int repetitions = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;

    const tFloor floor = measureFloor(transfers);
    std::cout << fmt::format("floor, {} DFU_GETSTATUS transfers:\n", transfers)
              << fmt::format("  device model alone           {:8.2f} us/transfer\n", floor.modelUs)
              << fmt::format("  emulator (usbdevfs handler)  {:8.2f} us/transfer  ({:.2f} ioctls each)\n",
                             floor.emulatorUs, floor.ioctlsPerTransfer)
              << fmt::format("  libusb program, end to end   {:8.2f} us/transfer\n", floor.libusbUs);

    for (const auto pollTimeout : {10ms, 0ms}) {
        // One device for both hosts: ours updates it, then dfu-util and our
        // download take turns on it in DFU mode.
        UsbKernelTesting::EmulatedQ4Duo q4(deviceWith(pollTimeout));
        const std::string imageFile = q4.testbed.rootDir() + "/image.bin";
        const auto image = MQ4DUO::firmwareImageBytes();
        std::ofstream(imageFile, std::ios::binary)
            .write(reinterpret_cast<const char*>(image.data()), std::streamsize(image.size()));
        std::cout << fmt::format("{} bytes in blocks of 4096, device busy {} ms after each block:\n", image.size(),
                                 pollTimeout.count());
        printRun("ours, complete update", runOurUpdate(q4));
        printRun("dfu-util, detach and download", runDfuUtil(q4, imageFile));
        std::vector<double> ours, theirs;
        for (int i = 0; i < repetitions; ++i) {
            if (const auto run = runOurDownload(q4); run.ok && run.download.valid())
                ours.push_back(run.download.msPerBlock());
            if (const auto run = runDfuUtil(q4, imageFile); run.ok && run.download.valid())
                theirs.push_back(run.download.msPerBlock());
        }
        printMedian("ours, download in DFU mode", ours);
        printMedian("dfu-util, download in DFU mode", theirs);
    }
    return 0;
}
