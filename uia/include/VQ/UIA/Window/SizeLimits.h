#pragma once
// The size limits of a window: a fixed size overrides everything; otherwise
// the window's answer to event 1000010.
#include "VQ/UIA/Geometry.h"

#include <cstdint>
#include <optional>

namespace VQ::UIA {

// Payload of event 1000010 (logical client sizes).
struct tSizeLimits {
    static constexpr std::uint32_t kMinimum = 0x1;
    static constexpr std::uint32_t kMaximum = 0x2;
    std::uint32_t which = 0;
    std::int32_t minWidth = 0;
    std::int32_t minHeight = 0;
    std::int32_t maxWidth = 0;
    std::int32_t maxHeight = 0;
};

// Payload of event 1000011.
struct tZoomSize {
    std::int32_t width = 0;
    std::int32_t height = 0;
};

struct tTrackLimits { // physical window sizes
    tSize minimum;
    tSize maximum;
    friend bool operator==(const tTrackLimits&, const tTrackLimits&) = default;
};

inline constexpr std::int32_t kMaxTrackSize = 16000;

// defaults: what the platform would allow. frame: added to a client size to
// make a window size. A maximum is capped at 16000 x 16000; a minimum only
// ever raises the default.
tTrackLimits computeTrackLimits(const std::optional<tSize>& fixedSize, float exactScale,
                                const tSizeLimits& answer, tSize frame, tTrackLimits defaults);

} // namespace VQ::UIA
