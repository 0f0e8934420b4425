#pragma once
// The numbers of USB Device Firmware Upgrade 1.1 as the device speaks them:
// class requests, states, status codes and the functional descriptor's bits.
// The host has its own copy in the device layer (VQ/VHL2/DfuProtocol.h), on
// purpose: the model is an independent reading of the standard, checked
// against a third-party DFU host, so that a wrong number cannot hide by being
// shared.
#include <cstdint>

namespace VQ::VirtualDevice::Dfu {

inline constexpr std::uint8_t interfaceClass = 0xFE;
inline constexpr std::uint8_t interfaceSubClass = 0x01;
inline constexpr std::uint8_t runtimeProtocol = 1;
inline constexpr std::uint8_t dfuModeProtocol = 2;
inline constexpr std::uint8_t functionalDescriptorType = 0x21;
inline constexpr std::uint16_t version = 0x0110;

// bmAttributes of the functional descriptor.
inline constexpr std::uint8_t canDownload = 0x01;
inline constexpr std::uint8_t canUpload = 0x02;
inline constexpr std::uint8_t manifestationTolerant = 0x04;
inline constexpr std::uint8_t willDetach = 0x08;

// bmRequestType of class requests addressed to an interface.
inline constexpr std::uint8_t requestTypeOut = 0x21;
inline constexpr std::uint8_t requestTypeIn = 0xA1;

enum eRequest : std::uint8_t {
    Detach = 0,
    Dnload = 1,
    Upload = 2,
    GetStatus = 3,
    ClrStatus = 4,
    GetState = 5,
    Abort = 6,
};

enum eState : std::uint8_t {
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

} // namespace VQ::VirtualDevice::Dfu
