#pragma once
// The numbers of USB Device Firmware Upgrade 1.1 as the host speaks them:
// the DFU interface, its functional descriptor, the class requests, the
// device states and status codes. The device layer, the command-line updater
// and the host-side tests use these; the virtual device keeps its own
// reading of the standard on purpose.
#include <cstdint>
#include <optional>

namespace VQ::VHL2::Dfu {

inline constexpr std::uint8_t interfaceClass = 0xFE;
inline constexpr std::uint8_t interfaceSubClass = 0x01;
inline constexpr std::uint8_t runtimeProtocol = 1;   // the device in normal operation
inline constexpr std::uint8_t dfuModeProtocol = 2;   // the device in DFU mode
inline constexpr std::uint8_t functionalDescriptorType = 0x21;

// bmAttributes of the functional descriptor.
inline constexpr std::uint8_t canDownload = 0x01;
inline constexpr std::uint8_t canUpload = 0x02;
inline constexpr std::uint8_t manifestationTolerant = 0x04;
inline constexpr std::uint8_t willDetach = 0x08;

// bmRequestType of the class requests, all addressed to the DFU interface.
inline constexpr std::uint8_t requestTypeOut = 0x21;
inline constexpr std::uint8_t requestTypeIn = 0xA1;

enum eRequest : std::uint8_t {
    detach = 0,
    dnload = 1,
    upload = 2,
    getStatus = 3,
    clrStatus = 4,
    getState = 5,
    abort = 6,
};

enum class eState : std::uint8_t {
    appIdle = 0,
    appDetach = 1,
    dfuIdle = 2,
    dfuDnloadSync = 3,
    dfuDnbusy = 4,
    dfuDnloadIdle = 5,
    dfuManifestSync = 6,
    dfuManifest = 7,
    dfuManifestWaitReset = 8,
    dfuUploadIdle = 9,
    dfuError = 10,
};

// bStatus as the device reports it.
enum eStatus : std::uint8_t {
    ok = 0x00,
    errTarget = 0x01,
    errFile = 0x02,
    errWrite = 0x03,
    errErase = 0x04,
    errCheckErased = 0x05,
    errProg = 0x06,
    errVerify = 0x07,
    errAddress = 0x08,
    errNotDone = 0x09,
    errFirmware = 0x0A,
    errVendor = 0x0B,
    errUsbr = 0x0C,
    errPor = 0x0D,
    errUnknown = 0x0E,
    errStalledPkt = 0x0F,
};

inline constexpr std::uint16_t statusLength = 6;

// The DFU functional descriptor of an interface.
struct tFunctionalDescriptor {
    std::uint8_t attributes = 0;      // bmAttributes
    std::uint16_t detachTimeout = 0;  // wDetachTimeOut, as the device states it
    std::uint16_t transferSize = 0;   // wTransferSize
    std::uint16_t version = 0;        // bcdDFUVersion; 0 for a DFU 1.0 descriptor without it

    friend bool operator==(const tFunctionalDescriptor&, const tFunctionalDescriptor&) = default;
};

// A DFU interface as its descriptors describe it.
struct tInterface {
    std::uint8_t protocol = 0;        // runtimeProtocol or dfuModeProtocol
    // Missing when the interface has none, or one too short to read.
    std::optional<tFunctionalDescriptor> functional;

    friend bool operator==(const tInterface&, const tInterface&) = default;
};

} // namespace VQ::VHL2::Dfu
