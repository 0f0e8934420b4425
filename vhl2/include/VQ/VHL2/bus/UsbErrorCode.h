#pragma once
// The device layer reports every request failure as a 32-bit platform error
// code, 0 meaning success. The codes keep the values callers already know
// from the home platform so that reports read the same everywhere.
#include <cstdint>

namespace VQ::VHL2::UsbErrorCode {

inline constexpr std::uint32_t success = 0;
inline constexpr std::uint32_t notFound = 2;          // no such device or interface
inline constexpr std::uint32_t accessDenied = 5;
inline constexpr std::uint32_t outOfMemory = 14;
inline constexpr std::uint32_t stalled = 31;          // the device refused the request (STALL)
inline constexpr std::uint32_t notSupported = 50;
inline constexpr std::uint32_t invalidParameter = 87;
inline constexpr std::uint32_t busy = 170;
inline constexpr std::uint32_t overflow = 234;        // the device sent more than asked for
inline constexpr std::uint32_t timeout = 258;
inline constexpr std::uint32_t cancelled = 995;
inline constexpr std::uint32_t ioError = 1117;
inline constexpr std::uint32_t noDevice = 1167;       // the device is gone

} // namespace VQ::VHL2::UsbErrorCode
