#pragma once
// Drop effects, the key-state bits a platform reports during a drag, and the
// results a drag source receives with event 1304.
#include <cstdint>

namespace VQ::UIA {

namespace DropEffect {
inline constexpr std::int32_t kNone = 0;
inline constexpr std::int32_t kCopy = 1;
inline constexpr std::int32_t kMove = 2;
inline constexpr std::int32_t kLink = 4;
// Written by a handler that does not take the drop itself but names
// candidates; the platform then hears "no drop" and keeps sending positions.
inline constexpr std::int32_t kCandidatesOnly = std::int32_t(0x80000000u);
inline constexpr std::int32_t kEffectBits = 0x7FFFFFFF;
} // namespace DropEffect

namespace DragResult {
inline constexpr std::int32_t kCancelled = 64;
inline constexpr std::int32_t kNoDrop = 128;
} // namespace DragResult

// Key-state bits as the drag protocols report them.
namespace DragKeyState {
inline constexpr std::uint32_t kLeftButton = 0x1;
inline constexpr std::uint32_t kRightButton = 0x2;
inline constexpr std::uint32_t kShift = 0x4;
inline constexpr std::uint32_t kControl = 0x8;
inline constexpr std::uint32_t kMiddleButton = 0x10;
inline constexpr std::uint32_t kAlt = 0x20;
} // namespace DragKeyState

// The framework's modifier mask of a key state.
std::uint32_t modifiersFromKeyState(std::uint32_t keyState);

} // namespace VQ::UIA
