/*
 * Lets drop-target code use a framework window. The window's owner serves as the event target and
 * the identifying word, and screen points map to logical ones relative to the window's position
 * and scale.
 */
#include "src/DragDrop/WindowDropHost.h"

#include "VQ/UIA/Window/WindowBase.h"
#include "VQ/UIA/Window/WindowImpl.h"

#include <cmath>

namespace VQ::UIA::DETAIL {

EventTarget* WindowDropHost::front() { return m_window.owner(); }

std::uintptr_t WindowDropHost::windowWord() const { return reinterpret_cast<std::uintptr_t>(m_window.owner()); }

tPoint WindowDropHost::screenToLogical(tPoint screen) const
{
    const tPoint origin = m_window.position();
    // A non-positive scale is treated as 1; screen x 250 with origin 50 and scale 2 gives 100.
    const float scale = m_window.exactScale() > 0 ? m_window.exactScale() : 1.0f;
    return {static_cast<std::int32_t>(std::lround((screen.x - origin.x) / scale)),
            static_cast<std::int32_t>(std::lround((screen.y - origin.y) / scale))};
}

} // namespace VQ::UIA::DETAIL
