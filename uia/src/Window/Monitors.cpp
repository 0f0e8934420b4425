/*
 * Keeps a process-wide monitor list, built on first use, ordered left to right or top to bottom,
 * and holding the union of their bounds. It also moves a window corner so that enough of the
 * window lies within some monitor's work area. dropMonitors discards the list, so the next
 * monitorList call enumerates again.
 */
#include "VQ/UIA/Window/Monitors.h"

#include "src/App/PlatformLayer.h"

#include <algorithm>
#include <cstdlib>
#include <limits>

namespace VQ::UIA {

namespace {

std::optional<tMonitorList> g_monitors;

bool stackedVertically(const std::vector<tMonitor>& monitors)
{
    // Vertical when any monitor's horizontal span covers the centre of the one enumerated before
    // it: a monitor from 0 to 1920 has centre 960, so a next one spanning 0 to 1280 counts as
    // stacked.
    for (std::size_t i = 1; i < monitors.size(); ++i) {
        const tRect& before = monitors[i - 1].bounds;
        const std::int32_t centre = before.left + before.width() / 2;
        if (monitors[i].bounds.left <= centre && centre < monitors[i].bounds.right)
            return true;
    }
    return false;
}

} // namespace

tMonitorList arrangeMonitors(std::vector<tMonitor> enumerated)
{
    tMonitorList list;
    const bool vertical = stackedVertically(enumerated);
    // Stable, so monitors with equal top or left keep their enumeration order.
    std::stable_sort(enumerated.begin(), enumerated.end(), [vertical](const tMonitor& a, const tMonitor& b) {
        return vertical ? a.bounds.top < b.bounds.top : a.bounds.left < b.bounds.left;
    });
    for (const auto& monitor : enumerated)
        list.united = unite(list.united, monitor.bounds);
    list.monitors = std::move(enumerated);
    return list;
}

tPoint keepOnScreen(tPoint corner, std::int32_t width, const std::vector<tMonitor>& monitors)
{
    // The top edge must lie inside the work area and at least 50 pixels above its bottom, and at
    // least 250 pixels of the width must overlap it horizontally; 64-bit arithmetic keeps x plus
    // width from overflowing.
    constexpr std::int64_t kVisibleWidth = 250;
    constexpr std::int64_t kVisibleBelowTop = 50;
    const std::int64_t x = corner.x;
    const std::int64_t y = corner.y;
    std::int64_t bestX = std::numeric_limits<std::int64_t>::max();
    std::int64_t bestY = bestX;
    std::int64_t moveX = 0;
    std::int64_t moveY = 0;
    bool found = false;
    for (const auto& monitor : monitors) {
        const tRect& area = monitor.workArea;
        std::int64_t dx = 0;
        // With work area 0 to 1920, width 800 and x 1800: 1920-250 is 1670, which is below 1800,
        // so dx is -130 and the corner moves to 1670.
        if (x + width - kVisibleWidth < area.left)
            dx = area.left - x - width + kVisibleWidth;
        else if (area.right - kVisibleWidth < x)
            dx = area.right - x - kVisibleWidth;
        std::int64_t dy = 0;
        if (y < area.top)
            dy = area.top - y;
        else if (area.bottom - kVisibleBelowTop < y)
            dy = area.bottom - y - kVisibleBelowTop;
        // A corner already acceptable on any monitor is returned unchanged.
        if (dx == 0 && dy == 0)
            return corner;
        // The first candidate is always taken; a later one replaces it only if it moves no farther
        // on both axes, and ties go to the later monitor.
        if (std::llabs(dx) <= bestX && std::llabs(dy) <= bestY) {
            bestX = std::llabs(dx);
            bestY = std::llabs(dy);
            moveX = dx;
            moveY = dy;
            found = true;
        }
    }
    // Reached only when the list is empty.
    if (!found)
        return corner;
    return {static_cast<std::int32_t>(x + moveX), static_cast<std::int32_t>(y + moveY)};
}

const tMonitorList& monitorList()
{
    // Built on first access; the reference stays valid until gatherMonitors or dropMonitors
    // replaces the list.
    if (!g_monitors)
        gatherMonitors();
    return *g_monitors;
}

void gatherMonitors() { g_monitors = arrangeMonitors(DETAIL::enumerateMonitors()); }

void dropMonitors() { g_monitors.reset(); }

bool monitorListExists() { return g_monitors.has_value(); }

} // namespace VQ::UIA
