// Host overhead of a complete firmware download to the virtual device with no
// device-side delay: the whole 357,632-byte image, at several transfer sizes.
// BM_Download runs our DFU host; BM_BusOnly sends the same requests straight
// to the simulated bus, so the difference per block is our own cost.
#include "AllocationCounter.h"

#include "VQ/MQ4DUO/FirmwareImage.h"
#include "VQ/GP/Clock.h"
#include "VQ/GP/UsbDevicePath.h"
#include "VQ/VHL2/DFUDevice.h"
#include "VQ/VHL2/bus/UsbBus.h"
#include "VQ/VirtualDevice/SimulatedUsbBus.h"
#include "VQ/VirtualDevice/VirtualQ4Duo.h"

#include <benchmark/benchmark.h>

#include <array>
#include <memory>

namespace {

using namespace VQ;

// Members are built in declaration order and destroyed in reverse. clockScope is declared after
// the clock it refers to, and busScope after the bus, so each scope ends before its object goes
// away.
struct tBench {
    explicit tBench(std::uint16_t transferSize)
        : device(std::make_shared<VirtualDevice::VirtualQ4Duo>(profile(), faults(transferSize)))
    {
        bus.attach(device);
    }

    static VirtualDevice::VirtualQ4DuoProfile profile()
    {
        VirtualDevice::VirtualQ4DuoProfile p;
        // Zeroing both delays keeps device-side waiting out of every measured download.
        p.manifestationTime = {};
        p.reenumerationDelay = {};
        return p;
    }

    static VirtualDevice::VirtualQ4DuoFaults faults(std::uint16_t transferSize)
    {
        VirtualDevice::VirtualQ4DuoFaults f;
        // Starting in DFU mode lets the host open the DFU interface at once. BM_Download stops
        // with an error unless that interface reports DFU protocol 2.
        f.startsInDfuMode = true;
        f.pollTimeout = {};
        // The device's transfer size is the benchmark argument (64, 1024 or 4096), which sets how
        // many blocks the image is cut into.
        f.transferSize = transferSize;
        return f;
    }

    VHL2::USBDeviceOSHandle dfuInterfacePath() const
    {
        GP::UsbDevicePathParts parts;
        parts.vendorId = 0x1D2B;
        parts.productId = 0x2402;
        // bcdDevice is read from the device itself, and location "1-4" is the same one BM_BusOnly
        // opens on the bus.
        parts.bcdDevice = device->firmwareRevision();
        parts.location = "1-4";
        parts.interfaceNumber = 0;
        return VHL2::USBDeviceOSHandle(GP::formatUsbDevicePath(parts));
    }

    GP::VirtualClock clock;
    GP::ScopedClock clockScope{clock};
    std::shared_ptr<VirtualDevice::VirtualQ4Duo> device;
    VirtualDevice::SimulatedUsbBus bus;
    VHL2::ScopedUsbBus busScope{bus};
};

// This is the ceiling of image size over transfer size, plus one. For 357,632 bytes, 64 gives 5588
// + 1 = 5589. 1024 gives 350 + 1 = 351 (349 full blocks and 256 bytes left). 4096 gives 88 + 1 =
// 89.
std::uint32_t blocksOf(std::uint16_t transferSize)
{
    return std::uint32_t((MQ4DUO::firmwareImageSize + transferSize - 1) / transferSize + 1);
}

void BM_Download(benchmark::State& state)
{
    const auto transferSize = std::uint16_t(state.range(0));
    std::uint64_t allocationsInDownload = 0;
    for (auto _ : state) {
        // Building the device and bus and opening the DFU interface happen with the timer paused,
        // so only download() is timed, and the allocation count brackets the same span.
        state.PauseTiming();
        auto bench = std::make_unique<tBench>(transferSize);
        VHL2::DFUDevice dfu;
        if (!dfu.open(bench->dfuInterfacePath()) || dfu.dfuProtocol() != 2) {
            state.SkipWithError("the virtual device did not open in DFU mode");
            return;
        }
        VHL2::DFUStatus status;
        state.ResumeTiming();
        const std::uint64_t before = Bench::allocationCount();
        const bool ok = dfu.download(MQ4DUO::firmwareImage, std::uint32_t(MQ4DUO::firmwareImageSize), status);
        allocationsInDownload += Bench::allocationCount() - before;
        state.PauseTiming();
        if (!ok) {
            state.SkipWithError("download failed");
            return;
        }
        dfu.close();
        // Destroying the bench each iteration gives the next download a fresh device that again
        // starts in DFU mode.
        bench.reset();
        state.ResumeTiming();
    }
    const double downloads = double(state.iterations());
    state.counters["blocks"] = blocksOf(transferSize);
    // kIsRate divides downloads times blocks by the elapsed time, and kInvert turns that into
    // seconds per block.
    state.counters["per_block"] = benchmark::Counter(downloads * blocksOf(transferSize),
                                                     benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["allocs_per_download"] = double(allocationsInDownload) / downloads;
}

// The same DNLOAD and GETSTATUS requests, block by block, without our host.
void BM_BusOnly(benchmark::State& state)
{
    const auto transferSize = std::uint16_t(state.range(0));
    // Blocks are copied into a 4096-byte stack buffer, so the length is capped at its size.
    const std::uint16_t blockLength = std::min<std::uint16_t>(transferSize, 4096);
    for (auto _ : state) {
        state.PauseTiming();
        auto bench = std::make_unique<tBench>(transferSize);
        std::uint32_t error = 0;
        auto handle = bench->bus.open("1-4", error);
        if (!handle || handle->claimInterface(0) != 0) {
            state.SkipWithError("the virtual device did not open");
            return;
        }
        state.ResumeTiming();
        std::array<std::uint8_t, 4096> block{};
        std::array<std::uint8_t, 6> status{};
        std::uint32_t transferred = 0;
        const std::size_t size = MQ4DUO::firmwareImageSize;
        std::uint16_t number = 0;
        for (std::size_t offset = 0; offset < size; offset += blockLength, ++number) {
            const auto length = std::uint16_t(std::min<std::size_t>(blockLength, size - offset));
            std::copy_n(MQ4DUO::firmwareImage + offset, length, block.data());
            // Request type 0x21 is a class request to interface 0, and request 1 is DFU_DNLOAD,
            // with the block number in wValue.
            handle->controlTransfer(0x21, 1, number, 0, block.data(), length, std::chrono::milliseconds(500), transferred);
            do {
                // 0xA1 with request 3 is DFU_GETSTATUS. Byte 4 of the 6-byte reply is bState, and
                // the loop polls again while it is 4, dfuDNBUSY.
                handle->controlTransfer(0xA1, 3, 0, 0, status.data(), 6, std::chrono::milliseconds(500), transferred);
            } while (status[4] == 4);
        }
        state.PauseTiming();
        // The handle is released before the bench that owns the bus it came from.
        handle.reset();
        bench.reset();
        state.ResumeTiming();
    }
    state.counters["per_block"] = benchmark::Counter(double(state.iterations()) * blocksOf(transferSize),
                                                     benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

BENCHMARK(BM_Download)->Arg(64)->Arg(1024)->Arg(4096)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BusOnly)->Arg(64)->Arg(1024)->Arg(4096)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
