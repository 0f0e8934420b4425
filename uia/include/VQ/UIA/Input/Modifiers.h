#pragma once
// The modifier mask carried by the input records.
#include <cstdint>

namespace VQ::UIA::Modifier {

inline constexpr std::uint32_t kShift = 0x10000000;
inline constexpr std::uint32_t kControl = 0x20000000;
inline constexpr std::uint32_t kAlt = 0x40000000;
inline constexpr std::uint32_t kCapsLock = 0x02000000; // toggled on
inline constexpr std::uint32_t kSuper = 0x01000000;    // either Windows (Super) key
inline constexpr std::uint32_t kAll = kShift | kControl | kAlt | kCapsLock | kSuper;

struct tKeyboardState {
    bool shift = false;
    bool control = false;
    bool alt = false;
    bool capsLockOn = false;
    bool super = false;
};

// The Super bit is reported only together with another modifier: alone it
// gives 0.
std::uint32_t mask(const tKeyboardState& state);

} // namespace VQ::UIA::Modifier
