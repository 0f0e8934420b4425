#pragma once
// A window's two scales: the exact one converts between logical and physical
// pixels, the picture scale is what pictures are drawn at.
#include <cstdint>

namespace VQ::UIA {

// DPI / 96 for a per-monitor-aware window, else 1.
float exactScaleFor(bool perMonitorAware, int dpi);
// 1 unless the window scales with DPI; then the exact scale rounded up to a
// whole number (1.25 and 1.5 give 2).
float pictureScaleFor(bool scaleWithDpi, float exactScale);
// Event 1000015's scale after a DPI change: DPI / 96 rounded up when the
// window scales with DPI, else 1.
float scaleChangeFor(bool scaleWithDpi, int dpi);
std::int32_t toPhysical(std::int32_t logical, float exactScale);
std::int32_t toLogical(std::int32_t physical, float exactScale);

} // namespace VQ::UIA
