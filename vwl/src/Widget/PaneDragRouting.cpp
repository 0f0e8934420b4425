// Drags over the pane go to widgets; a press that moves on a drag source
// starts one.
#include "VQ/VWL/Widget/Pane.h"

#include "VQ/UIA/App/EventCodes.h"
#include "VQ/UIA/DragDrop/DragRecord.h"
#include "VQ/UIA/Input/InputRecords.h"

#include <chrono>
#include <cstdlib>

namespace VQ::VWL {

bool Pane::dragEvent(int code, void* data)
{
    // The other drag events go straight to the widget that took the drag.
    if (code != UIA::EventCode::kDragQuery || !data)
        return false;
    const auto& record = *static_cast<const UIA::tDragRecord*>(data);
    for (Widget* w = widgetAt(record.x, record.y); w; w = w->parent()) {
        WidgetPtr keep = w->weak_from_this().lock();
        if (w->sendEvent(code, data))
            return true;
        // The handler may have taken it out of the tree.
        if (w->pane() != this)
            break;
    }
    return false;
}

bool Pane::dragFromPress(std::int32_t x, std::int32_t y)
{
    // Other buttons open menus or paste; only the main one drags.
    if (!m_buttonHeld || !m_pressed || m_pressButton != UIA::MouseButton::kLeft)
        return false;
    if (std::abs(std::int64_t(x) - m_pressX) < Widget::kDragDistance &&
        std::abs(std::int64_t(y) - m_pressY) < Widget::kDragDistance)
        return false;
    WidgetPtr source = m_pressed->weak_from_this().lock();
    // A press must also be held for the source's drag delay.
    if (!source || steadyMicroseconds() - m_pressMicroseconds < source->dragDelayMicroseconds())
        return false;
    auto offer = source->dragOffer(Widget::saturate(std::int64_t(m_pressX) - source->absoluteX()),
                                   Widget::saturate(std::int64_t(m_pressY) - source->absoluteY()));
    if (!offer.data)
        return false;
    // The drag loop takes the release: the press ends here, without a click.
    m_pressed = nullptr;
    m_buttonHeld = false;
    m_pressWasDoubleClick = false;
    source->requestRepaint();
    source->beginDrag(*source, std::move(offer.data), offer.allowedEffects, std::move(offer.image));
    return true;
}

std::int64_t Pane::steadyMicroseconds()
{
    using namespace std::chrono;
    return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
}

} // namespace VQ::VWL
