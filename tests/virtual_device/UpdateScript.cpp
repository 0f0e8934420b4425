/*
 * Implements runUpdate as a sequence of raw DFU steps on one RawHost. It opens whatever device is
 * present, detaches a normal-mode device and waits for the DFU-mode product ID, then downloads the
 * image in blocks with status polling after each. After that it either lets a non-tolerant device
 * restart by itself, or polls a tolerant one through manifestation and resets it. Every step
 * writes into one tUpdateOutcome whose failedAt names the failing step. Each path except "no
 * device" and "dfu mode" ends by looking for the normal-mode device and recording what came back.
 */
#include "UpdateScript.h"

#include "VQ/VirtualDevice/Dfu.h"

#include "VQ/GP/Clock.h"

#include <algorithm>
#include <chrono>

namespace VQ::VirtualDevice::Testing {

namespace {

using namespace std::chrono_literals;

constexpr std::uint16_t kNormalProductId = 0x2400;
constexpr std::uint16_t kDfuProductId = 0x2402;
// Bounds the status polling of each block and of manifestation, so a device that stays busy ends
// as a failure.
constexpr int kPollLimit = 1000;

void sleepFor(std::chrono::milliseconds d)
{
    GP::clock().sleepFor(d);
}

bool waitFor(RawHost& host, std::uint16_t productId, int seconds)
{
    // One open attempt per second, `seconds` times; 15 gives up after 15 failed attempts and 15 s
    // of sleep.
    for (int i = 0; i < seconds; ++i) {
        if (host.open(productId))
            return true;
        sleepFor(1s);
    }
    return false;
}

// Polls until the block is written.
bool settleBlock(RawHost& host, tUpdateOutcome& out)
{
    for (int i = 0; i < kPollLimit; ++i) {
        const auto status = host.getStatus();
        // The code and bStatus of the last status are kept, so a dfuERROR's bStatus reaches the
        // outcome.
        out.code = status.code;
        out.bStatus = status.bStatus;
        if (status.code != 0)
            return false;
        if (status.bState == Dfu::dfuDnloadIdle)
            return true;
        // Any state other than busy or download-idle, such as dfuERROR, fails the block.
        if (status.bState != Dfu::dfuDnbusy)
            return false;
        ++out.busyPolls;
        // Sleeps for the device's bwPollTimeout, capped at one second.
        sleepFor(std::min(std::chrono::milliseconds(status.pollTimeout), std::chrono::milliseconds(1000)));
    }
    return false;
}

// Tolerant: polls through manifestation until the device is idle again.
bool manifest(RawHost& host, tUpdateOutcome& out)
{
    for (int i = 0; i < kPollLimit; ++i) {
        const auto status = host.getStatus();
        out.code = status.code;
        out.bStatus = status.bStatus;
        if (status.code != 0 || status.bState == Dfu::dfuError)
            return false;
        if (status.bState == Dfu::dfuIdle)
            return true;
        sleepFor(std::min(std::chrono::milliseconds(status.pollTimeout), std::chrono::milliseconds(1000)));
    }
    return false;
}

bool downloadImage(RawHost& host, std::span<const std::uint8_t> image, std::uint16_t blockSize,
                   tUpdateOutcome& out)
{
    std::uint16_t block = 0;
    // Blocks are numbered from 0 and the last one is shorter: 357,632 bytes in 4096-byte blocks
    // are blocks 0 to 86 in full plus block 87 of 1,280 bytes.
    for (std::size_t sent = 0; sent < image.size(); sent += blockSize, ++block) {
        const auto part = image.subspan(sent, std::min<std::size_t>(blockSize, image.size() - sent));
        out.code = host.download(block, part);
        if (out.code != 0 || !settleBlock(host, out)) {
            out.failedAt = "block " + std::to_string(block);
            return false;
        }
    }
    // A zero-length download with the next block number ends the download; its status is not
    // polled here.
    out.code = host.download(block, {});
    if (out.code != 0) {
        out.failedAt = "final block";
        return false;
    }
    return true;
}

void findNormalDevice(RawHost& host, tUpdateOutcome& out)
{
    host.close();
    // Up to 30 one-second attempts. When none succeeds, productId, revision and serial stay 0 and
    // empty.
    if (!waitFor(host, kNormalProductId, 30))
        return;
    out.productId = host.productId();
    out.revision = host.revision();
    out.serial = host.serialNumber();
}

} // namespace

tUpdateOutcome runUpdate(RawHost& host, std::span<const std::uint8_t> image)
{
    tUpdateOutcome out;
    if (!host.open()) {
        out.failedAt = "no device";
        return out;
    }
    if (host.productId() == kNormalProductId) {
        out.code = host.detach();
        if (out.code != 0) {
            out.failedAt = "detach";
            // Still records the normal-mode device, so a refused detach reports the unchanged
            // revision.
            findNormalDevice(host, out);
            return out;
        }
        host.close();
        // Waits 5 s before the first look for the DFU-mode device.
        sleepFor(5s);
        if (!waitFor(host, kDfuProductId, 15)) {
            out.failedAt = "dfu mode";
            return out;
        }
    }
    out.dfuModeSerial = host.serialNumber();

    const auto attributes = host.dfuAttributes();
    // Capped at 4096: an advertised 8192 or 8191 gives 4096, 64 gives 64, and 0 means no download
    // happens at all.
    const auto blockSize = static_cast<std::uint16_t>(std::min<unsigned>(attributes->transferSize, 4096));
    const bool tolerant = attributes->attributes & Dfu::manifestationTolerant;
    if (blockSize == 0) {
        out.failedAt = "transfer size";
    } else if (downloadImage(host, image, blockSize, out)) {
        if (!tolerant) {
            host.getStatus(); // begins manifestation; the device then restarts by itself
            findNormalDevice(host, out);
            return out;
        }
        if (!manifest(host, out))
            out.failedAt = "manifestation";
    }
    // Abort only after a failure. The reset below follows on every path that reaches here, a
    // tolerant device's good manifestation included.
    if (!out.failedAt.empty())
        host.abort();
    host.reset();
    findNormalDevice(host, out);
    return out;
}

} // namespace VQ::VirtualDevice::Testing
