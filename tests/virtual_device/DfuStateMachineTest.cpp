/*
 * Drives the DFU-mode state machine of the virtual Q4 Duo from a few chosen starting states and
 * checks the state and status each request leaves behind. bringTo reaches a start state with real
 * requests in order: open, a 16-byte block 0, GET_STATUS, then a zero-length block 1. The case
 * table gives each row a fresh SoloDevice, so no row inherits another's state. The two tests after
 * it use the fixture's own device.
 */
#include "DeviceOnBus.h"

#include "VQ/VirtualDevice/Dfu.h"

#include <functional>
#include <optional>

namespace VQ::VirtualDevice::Testing {
namespace {

// Starting points for the table: idle after open, dfuDNLOAD-SYNC after block 0, and dfuDNLOAD-IDLE
// after its status. The others are dfuMANIFEST-SYNC after the zero-length block 1, and dfuERROR
// from a block that fails to write.
enum class eStart { idle, downloadSync, downloadIdle, manifestSync, writeError };

const char* startName(eStart start)
{
    switch (start) {
    case eStart::idle: return "dfuIDLE";
    case eStart::downloadSync: return "dfuDNLOAD-SYNC";
    case eStart::downloadIdle: return "dfuDNLOAD-IDLE";
    case eStart::manifestSync: return "dfuMANIFEST-SYNC";
    case eStart::writeError: return "dfuERROR (errWRITE)";
    }
    // Reached only with a value outside the enum.
    return "";
}

const std::vector<std::uint8_t> block16(16, 0x5A);

// A DFU-mode device with wTransferSize 1024 whose blocks are written at once.
VirtualQ4DuoFaults dfuModeFaults(eStart start)
{
    VirtualQ4DuoFaults faults;
    faults.startsInDfuMode = true;
    // A zero poll timeout makes each block done by the first GET_STATUS, with no dfuDNBUSY to wait
    // out. The 1024 transfer size sets where the length cases below fall.
    faults.transferSize = 1024;
    faults.pollTimeout = {};
    if (start == eStart::writeError)
        faults.errorAfterBlock = 0;
    return faults;
}

void bringTo(RawHost& host, eStart start)
{
    ASSERT_TRUE(host.open());
    if (start == eStart::idle)
        return;
    ASSERT_EQ(host.download(0, block16), 0u);
    if (start == eStart::downloadSync)
        return;
    // This GET_STATUS moves dfuDNLOAD-SYNC on to dfuDNLOAD-IDLE, or to dfuERROR when the write
    // fails. For writeError the function ends here, since no later branch matches.
    host.getStatus();
    if (start == eStart::manifestSync) {
        // A zero-length download ends the transfer, and block 1 is the number that follows block
        // 0.
        ASSERT_EQ(host.download(1, {}), 0u);
    }
}

class DfuStateMachine : public DeviceOnBus {
protected:
    void bringTo(eStart start)
    {
        plug(dfuModeFaults(start));
        // The call is qualified because the member of the same name would otherwise hide the free
        // function.
        Testing::bringTo(host, start);
    }
};

TEST_F(DfuStateMachine, RequestsOutsideWhatTheStateAllowsStallIntoDfuError)
{
    using tRequest = std::function<std::uint32_t(RawHost&)>;
    // Builds a request that sends a download of length bytes, each 1, under the given block
    // number.
    const auto dnload = [](std::uint16_t block, std::size_t length) {
        return [=](RawHost& h) { return h.download(block, std::vector<std::uint8_t>(length, 1)); };
    };
    const auto request = [](std::uint8_t type, std::uint8_t request, std::uint16_t index = 0) {
        return [=](RawHost& h) {
            std::uint8_t buffer[6] = {};
            // Bit 7 of bmRequestType marks device-to-host, so IN requests get a 6-byte buffer, the
            // size of a GET_STATUS answer, and OUT requests get none. 0xA1 and 0x21 are class
            // requests to an interface, in and out.
            return h.control(type, request, 0, index, std::span(buffer, type & 0x80 ? 6 : 0));
        };
    };
    struct tCase {
        const char* name;
        eStart start;
        tRequest send;
        std::uint32_t code;
        Dfu::eState state;
        std::optional<Dfu::eStatus> status; // asked when the state keeps still for it
    };
    // A request the state does not allow stalls with 31 and leaves dfuERROR with errSTALLEDPKT.
    // Requests to interface 1 stall too but leave the state alone. Once in dfuERROR, only
    // CLRSTATUS leaves it; abort and download stall without replacing errWRITE. Rows whose state
    // would move on a GET_STATUS leave status empty.
    const tCase cases[] = {
        {"zero-length download before any block", eStart::idle, dnload(0, 0), 31, Dfu::dfuError, Dfu::errStalledPkt},
        {"first block not numbered 0", eStart::idle, dnload(1, 16), 31, Dfu::dfuError, Dfu::errStalledPkt},
        {"block longer than wTransferSize", eStart::idle, dnload(0, 1025), 31, Dfu::dfuError, Dfu::errStalledPkt},
        {"block of exactly wTransferSize", eStart::idle, dnload(0, 1024), 0, Dfu::dfuDnloadSync, std::nullopt},
        {"upload", eStart::idle, request(0xA1, Dfu::Upload), 31, Dfu::dfuError, Dfu::errStalledPkt},
        {"detach", eStart::idle, request(0x21, Dfu::Detach), 31, Dfu::dfuError, Dfu::errStalledPkt},
        {"clear status without an error", eStart::idle, request(0x21, Dfu::ClrStatus), 31, Dfu::dfuError,
         Dfu::errStalledPkt},
        {"status request as host-to-device", eStart::idle, request(0x21, Dfu::GetStatus), 31, Dfu::dfuError,
         Dfu::errStalledPkt},
        {"unknown class request", eStart::idle, request(0x21, 7), 31, Dfu::dfuError, Dfu::errStalledPkt},
        {"abort while idle", eStart::idle, request(0x21, Dfu::Abort), 0, Dfu::dfuIdle, Dfu::ok},
        {"class request to another interface", eStart::idle, request(0x21, Dfu::Abort, 1), 31, Dfu::dfuIdle,
         Dfu::ok},
        {"next block before the status", eStart::downloadSync, dnload(1, 16), 31, Dfu::dfuError, Dfu::errStalledPkt},
        {"abort before the status", eStart::downloadSync, request(0x21, Dfu::Abort), 31, Dfu::dfuError,
         Dfu::errStalledPkt},
        {"state before the status", eStart::downloadSync, request(0xA1, Dfu::GetState), 0, Dfu::dfuDnloadSync,
         std::nullopt},
        {"block skipped", eStart::downloadIdle, dnload(2, 16), 31, Dfu::dfuError, Dfu::errStalledPkt},
        {"block repeated", eStart::downloadIdle, dnload(0, 16), 31, Dfu::dfuError, Dfu::errStalledPkt},
        {"next block", eStart::downloadIdle, dnload(1, 16), 0, Dfu::dfuDnloadSync, std::nullopt},
        {"abort mid-download", eStart::downloadIdle, request(0x21, Dfu::Abort), 0, Dfu::dfuIdle, Dfu::ok},
        {"abort after the final block", eStart::manifestSync, request(0x21, Dfu::Abort), 0, Dfu::dfuIdle, Dfu::ok},
        {"download after the final block", eStart::manifestSync, dnload(2, 16), 31, Dfu::dfuError,
         Dfu::errStalledPkt},
        {"abort in dfuERROR keeps the first error", eStart::writeError, request(0x21, Dfu::Abort), 31,
         Dfu::dfuError, Dfu::errWrite},
        {"download in dfuERROR", eStart::writeError, dnload(0, 16), 31, Dfu::dfuError, Dfu::errWrite},
        {"clear status in dfuERROR", eStart::writeError, request(0x21, Dfu::ClrStatus), 0, Dfu::dfuIdle, Dfu::ok},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " in " + startName(c.start));
        SoloDevice solo(dfuModeFaults(c.start));
        Testing::bringTo(solo.host, c.start);
        EXPECT_EQ(c.send(solo.host), c.code);
        // Reads the state from the device itself, which unlike GET_STATUS does not advance it.
        EXPECT_EQ(solo.device->dfuState(now()), c.state);
        if (c.status) {
            const auto status = solo.host.getStatus();
            EXPECT_EQ(status.bStatus, *c.status);
            EXPECT_EQ(status.bState, c.state);
        }
    }
}

TEST_F(DfuStateMachine, ClearingAnErrorAllowsAFreshDownloadFromBlockZero)
{
    bringTo(eStart::writeError);
    const auto failed = host.getStatus();
    EXPECT_EQ(failed.bState, Dfu::dfuError);
    EXPECT_EQ(failed.bStatus, Dfu::errWrite);

    // New faults, without errorAfterBlock and with no poll delay, go in before CLRSTATUS so that
    // the blocks that follow write cleanly.
    device->setFaults([] {
        VirtualQ4DuoFaults faults;
        faults.pollTimeout = {};
        return faults;
    }());
    ASSERT_EQ(host.clearStatus(), 0u);
    const std::vector<std::uint8_t> first(1024, 0x11), second(7, 0x22);
    ASSERT_EQ(host.download(0, first), 0u);
    EXPECT_EQ(host.getStatus().bState, Dfu::dfuDnloadIdle);
    ASSERT_EQ(host.download(1, second), 0u);
    EXPECT_EQ(host.getStatus().bState, Dfu::dfuDnloadIdle);

    auto expected = first;
    expected.insert(expected.end(), second.begin(), second.end());
    // The received image holds only the blocks sent after the clear; the failed first block is not
    // part of it.
    EXPECT_EQ(device->receivedImage(), expected);
}

TEST_F(DfuStateMachine, AbortedDownloadLeavesTheOldFirmwareAfterTheReset)
{
    bringTo(eStart::downloadIdle);
    // Abort from dfuDNLOAD-IDLE goes back to dfuIDLE. The reset then brings back the old firmware,
    // 0x2400 at revision 0x0028, with no update counted.
    ASSERT_EQ(host.abort(), 0u);
    ASSERT_EQ(host.reset(), 0u);
    sleep(std::chrono::seconds(1));
    ASSERT_TRUE(host.open());
    EXPECT_EQ(host.productId(), 0x2400);
    EXPECT_EQ(host.revision(), 0x0028);
    EXPECT_EQ(device->completedUpdates(), 0u);
}

} // namespace
} // namespace VQ::VirtualDevice::Testing
