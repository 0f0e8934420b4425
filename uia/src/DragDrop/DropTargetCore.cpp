/*
 * The drop-target logic for a window. dragEnter keeps the data object. Each enter or over calls
 * decide, which queries the front target, lets the candidates see the query, picks the new current
 * target and sends a leave to the one it replaced. dragLeave and drop end the drag. drop delivers
 * only when a nonzero effect was chosen, then both send leave to the current and notified targets
 * and clear the shared state. Each step runs inside an EventScope.
 */
#include "VQ/UIA/DragDrop/DropTargetCore.h"

#include "VQ/UIA/App/EventCodes.h"
#include "VQ/UIA/App/EventTarget.h"
#include "VQ/UIA/DragDrop/DragRecord.h"
#include "VQ/UIA/DragDrop/DragState.h"
#include "VQ/UIA/DragDrop/DropEffect.h"

namespace VQ::UIA::DETAIL {
namespace {

// Brackets the event with beginEvent and endEvent, and ends it on every exit path, including
// exceptions.
class EventScope {
public:
    EventScope() { DragState::instance().beginEvent(); }
    ~EventScope() { DragState::instance().endEvent(); }
    EventScope(const EventScope&) = delete;
    EventScope& operator=(const EventScope&) = delete;
};

} // namespace

std::int32_t DropTargetCore::dragEnter(std::shared_ptr<DataObject> data, std::uint32_t keyState, tPoint screen,
                                       std::int32_t allowedEffects)
{
    m_data = std::move(data);
    return decide(keyState, screen, allowedEffects);
}

std::int32_t DropTargetCore::dragOver(std::uint32_t keyState, tPoint screen, std::int32_t allowedEffects)
{
    // A drag over without a preceding enter reports no effect.
    if (!m_data)
        return DropEffect::kNone;
    return decide(keyState, screen, allowedEffects);
}

std::int32_t DropTargetCore::decide(std::uint32_t keyState, tPoint screen, std::int32_t allowedEffects)
{
    DragState& state = DragState::instance();
    EventScope scope;
    const tPoint logical = m_host.screenToLogical(screen);
    tDragRecord record{logical.x, logical.y, modifiersFromKeyState(keyState), m_data, 0, allowedEffects, nullptr, {}};
    // The old current target becomes previous, so the query starts with none. The leave is sent
    // only if the query doesn't pick that target again.
    state.takeCurrentAsPrevious();
    bool accepted = false;
    // Data dragged from another window of this process is not queried here. Only foreign data or
    // data from this window can be accepted; anything else returns kNone.
    const auto sourceWindow = m_data->internalSourceWindow();
    // An in-process object belongs to the window it was dragged from.
    if (!sourceWindow || *sourceWindow == m_host.windowWord()) {
        if (EventTarget* front = m_host.front())
            accepted = front->sendEvent(EventCode::kDragQuery, &record);
        state.notifyAll(EventCode::kDragQuery, &record);
    }
    if (accepted) {
        // A target named in the record wins, with its effect masked to kEffectBits. Otherwise,
        // with kCandidatesOnly, the first candidate becomes current with effect 0.
        if (record.target && !state.destroyedDuringEvent(record.target))
            state.setCurrent(record.target, record.effect & DropEffect::kEffectBits);
        else if (record.effect == DropEffect::kCandidatesOnly && !record.candidates.empty() &&
                 !state.destroyedDuringEvent(record.candidates.front()))
            state.setCurrent(record.candidates.front(), 0);
    }
    if (EventTarget* previous = state.takePrevious(); previous && previous != state.currentTarget())
        previous->sendEvent(EventCode::kDragLeave, &record);
    // The candidates become the notified set for the following over, leave or drop.
    state.setNotified(record.candidates);
    // The caller gets the record's effect as the handlers left it, while the stored effect is the
    // masked one.
    return accepted ? record.effect : DropEffect::kNone;
}

void DropTargetCore::dragLeave()
{
    DragState& state = DragState::instance();
    EventScope scope;
    m_data.reset();
    if (EventTarget* current = state.currentTarget())
        current->sendEvent(EventCode::kDragLeave, nullptr);
    state.notifyAll(EventCode::kDragLeave, nullptr);
    state.clearTargets();
}

std::int32_t DropTargetCore::drop(std::uint32_t keyState, tPoint screen, std::int32_t allowedEffects)
{
    DragState& state = DragState::instance();
    EventScope scope;
    const tPoint logical = m_host.screenToLogical(screen);
    // The record starts with the effect chosen by the last decide.
    tDragRecord record{logical.x,      logical.y, modifiersFromKeyState(keyState), m_data, state.effect(),
                       allowedEffects, nullptr,   {}};
    // A current target with effect 0 gets no drop, only the leave that follows.
    if (EventTarget* current = state.currentTarget(); current && state.effect() != 0) {
        current->sendEvent(EventCode::kDrop, &record);
        state.notifyAll(EventCode::kDrop, &record);
    }
    if (EventTarget* current = state.currentTarget())
        current->sendEvent(EventCode::kDragLeave, &record);
    state.notifyAll(EventCode::kDragLeave, &record);
    state.clearTargets();
    m_data.reset();
    // Returns whatever effect the handlers left in the record, or the stored effect if none
    // changed it.
    return record.effect;
}

} // namespace VQ::UIA::DETAIL
