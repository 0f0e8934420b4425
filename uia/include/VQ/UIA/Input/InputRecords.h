#pragma once
// Payload records of the input events. Coordinates are logical client
// coordinates: physical positions divided by the window's exact scale,
// rounded to nearest.
#include <cstdint>

namespace VQ::UIA {

namespace MouseButton {
inline constexpr std::int32_t kLeft = 1;
inline constexpr std::int32_t kRight = 2;
inline constexpr std::int32_t kMiddle = 4;
} // namespace MouseButton

namespace ButtonKind {
inline constexpr std::int32_t kPress = 1;
inline constexpr std::int32_t kRelease = 2;
inline constexpr std::int32_t kDoubleClick = 3;
} // namespace ButtonKind

struct tButtonRecord { // 1000
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::uint32_t modifiers = 0;
    std::int32_t button = 0;
    std::int32_t kind = 0;
    friend bool operator==(const tButtonRecord&, const tButtonRecord&) = default;
};

struct tPositionRecord { // 1001, 1002, 1004, 1005
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::uint32_t modifiers = 0;
    friend bool operator==(const tPositionRecord&, const tPositionRecord&) = default;
};

struct tWheelRecord { // 1003
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::uint32_t modifiers = 0;
    std::int32_t delta = 0;    // 120 per notch, negative towards the user
    std::int32_t vertical = 1; // 0 while Shift is held
    friend bool operator==(const tWheelRecord&, const tWheelRecord&) = default;
};

struct tMotionRecord { // 1006
    std::int32_t x = 0; // the last position
    std::int32_t y = 0;
    std::uint32_t modifiers = 0;
    double dx = 0;
    double dy = 0;
    friend bool operator==(const tMotionRecord&, const tMotionRecord&) = default;
};

struct tKeyRecord { // 1100
    std::int32_t code = 0; // key code ORed with the modifier mask
    std::int32_t physicalKey = 0;
    bool firstPress = true; // false for auto-repeat
    friend bool operator==(const tKeyRecord&, const tKeyRecord&) = default;
};

struct tKeyUpRecord { // 1101
    std::int32_t code = 0;
    std::int32_t physicalKey = 0;
    friend bool operator==(const tKeyUpRecord&, const tKeyUpRecord&) = default;
};

struct tModifiersRecord { // 1103
    std::uint32_t mask = 0;
    std::uint32_t zero = 0;
    friend bool operator==(const tModifiersRecord&, const tModifiersRecord&) = default;
};

} // namespace VQ::UIA
