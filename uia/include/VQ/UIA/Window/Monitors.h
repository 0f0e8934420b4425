#pragma once
// The process-wide monitor list, gathered on first need and again when the
// display configuration changes, and the rule that keeps a window reachable.
#include "VQ/UIA/Geometry.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace VQ::UIA {

struct tMonitor {
    tRect bounds;
    tRect workArea;
    std::uint32_t flags = 0x100; // second byte 1: a valid record
    friend bool operator==(const tMonitor&, const tMonitor&) = default;
};

struct tMonitorList {
    std::vector<tMonitor> monitors;
    tRect united;
};

// Sorted by left edge, or by top edge when the monitors are stacked (some
// monitor's horizontal extent holds the horizontal centre of the one
// enumerated before it); the union of all their rectangles.
tMonitorList arrangeMonitors(std::vector<tMonitor> enumerated);

// Moves a top-level window's top-left corner so that 250 pixels of its width
// and its top edge (with 50 pixels below it) stay on some work area. Left as
// it is when no monitor is known.
tPoint keepOnScreen(tPoint corner, std::int32_t width, const std::vector<tMonitor>& monitors);

// The list as last gathered from the platform; gathered now when it does not
// exist yet.
const tMonitorList& monitorList();
void gatherMonitors();
void dropMonitors();
bool monitorListExists();

} // namespace VQ::UIA
