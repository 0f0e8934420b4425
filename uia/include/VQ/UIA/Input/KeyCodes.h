#pragma once
// Key codes: a character code or one of the fixed codes below. Keys of the
// numeric keypad carry kKeypad and the character they type.
#include <cstdint>

namespace VQ::UIA::KeyCode {

inline constexpr std::int32_t kNone = 0;
inline constexpr std::int32_t kEscape = 1;
inline constexpr std::int32_t kBackspace = 2;
inline constexpr std::int32_t kTab = 3;
inline constexpr std::int32_t kEnter = 5;
inline constexpr std::int32_t kInsert = 8;
inline constexpr std::int32_t kDelete = 9;
inline constexpr std::int32_t kHome = 10;
inline constexpr std::int32_t kEnd = 11;
inline constexpr std::int32_t kPageUp = 12;
inline constexpr std::int32_t kPageDown = 13;
inline constexpr std::int32_t kUp = 14;
inline constexpr std::int32_t kDown = 15;
inline constexpr std::int32_t kLeft = 16;
inline constexpr std::int32_t kRight = 17;
inline constexpr std::int32_t kNumLock = 18;
inline constexpr std::int32_t kF1 = 0x10001; // F1 to F12: kF1 + n - 1
inline constexpr std::int32_t kF4 = 0x10004;
inline constexpr std::int32_t kF10 = 0x1000A;
inline constexpr std::int32_t kF12 = 0x1000C;
inline constexpr std::int32_t kKeypad = 0x800000;
inline constexpr std::int32_t kUnknown = -1; // table entry without a key

} // namespace VQ::UIA::KeyCode
