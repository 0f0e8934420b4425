/*
 * Declares what a program fills in to create a window: a parameter block plus two sets of
 * single-bit constants that are combined into its flags and options fields.
 */
#pragma once
// What a program fills in to create a window.
#include "VQ/UIA/Geometry.h"

#include <cstdint>
#include <string>

namespace VQ::UIA {

class WindowBase;

namespace CreateFlag {
// Each value is a distinct single bit, so several combine with bitwise OR into one mask.
inline constexpr std::uint32_t kSize = 0x1;
inline constexpr std::uint32_t kPosition = 0x2;
inline constexpr std::uint32_t kClientSize = 0x4;
inline constexpr std::uint32_t kTitle = 0x10;
inline constexpr std::uint32_t kColour = 0x20;
inline constexpr std::uint32_t kParent = 0x40;
inline constexpr std::uint32_t kPhysicalPosition = 0x80;
inline constexpr std::uint32_t kPhysicalSize = 0x100;
} // namespace CreateFlag

namespace CreateOption {
inline constexpr std::uint32_t kFixedSize = 0x1;
inline constexpr std::uint32_t kFrameless = 0x80;
inline constexpr std::uint32_t kAcceptDrops = 0x400;
inline constexpr std::uint32_t kLayered = 0x1000;
inline constexpr std::uint32_t kNoActivate = 0x4000;
inline constexpr std::uint32_t kZoomMenuItem = 0x20000;
inline constexpr std::uint32_t kToolBarMenuItem = 0x40000;
} // namespace CreateOption

struct WindowCreateParams {
    // A mask of CreateFlag bits; kSize | kTitle gives 0x11.
    std::uint32_t flags = 0;
    // A mask of CreateOption bits; kFixedSize | kFrameless gives 0x81.
    std::uint32_t options = 0;
    std::uint8_t perMonitorDpi = 0;
    std::uint8_t mixedDpiHosting = 0;
    std::uint8_t inheritDpi = 0;
    std::uint8_t scaleWithDpi = 0;
    tRect rect;
    std::string title; // UTF-8
    std::uint32_t colour = 0; // 0x00RRGGBB; 0 is the system window colour
    // A plain pointer to the parent front window, null by default; the struct does not delete it.
    WindowBase* parentWindow = nullptr;
};

} // namespace VQ::UIA
