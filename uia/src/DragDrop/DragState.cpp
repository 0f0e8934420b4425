/*
 * A process-wide singleton that tracks a drag over targets. It holds the current target and its
 * effect, the previous target awaiting a leave, extra candidate targets to notify, and the source.
 * A target being destroyed calls forget, which clears every pointer to it. Between beginEvent and
 * endEvent those targets are also listed, so callers can discard pointers they still hold.
 */
#include "VQ/UIA/DragDrop/DragState.h"

#include "VQ/UIA/App/EventTarget.h"

#include <algorithm>

namespace VQ::UIA {
namespace {

// Targets may be destroyed during static destruction, after the state.
bool g_stateGone = false;

} // namespace

DragState& DragState::instance()
{
    static DragState state;
    return state;
}

// Sets g_stateGone so that forgetDragTarget, when called during later static destruction, leaves
// the destroyed singleton alone.
DragState::~DragState() { g_stateGone = true; }

void DragState::setCurrent(EventTarget* target, std::int32_t effect)
{
    m_currentTarget = target;
    // With no target, the effect is always 0.
    m_effect = target ? effect : 0;
}

void DragState::takeCurrentAsPrevious()
{
    m_previous = m_currentTarget;
    m_currentTarget = nullptr;
    m_effect = 0;
}

EventTarget* DragState::takePrevious()
{
    EventTarget* previous = m_previous;
    m_previous = nullptr;
    return previous;
}

void DragState::setNotified(std::vector<EventTarget*> targets)
{
    // Null targets and targets destroyed during the current event are dropped before storing.
    std::erase_if(targets, [&](EventTarget* t) { return !t || destroyedDuringEvent(t); });
    m_notified = std::move(targets);
}

void DragState::notifyAll(int code, void* data)
{
    // Iterates a copy, because a handler that destroys a target changes m_notified through forget.
    const std::vector<EventTarget*> targets = m_notified;
    for (EventTarget* target : targets) {
        // A handler before this one may have destroyed it.
        if (std::find(m_notified.begin(), m_notified.end(), target) != m_notified.end())
            target->notify(code, data);
    }
}

void DragState::forget(const EventTarget* target)
{
    forgetAsTarget(target);
    if (m_source == target)
        m_source = nullptr;
}

void DragState::forgetAsTarget(const EventTarget* target)
{
    if (m_currentTarget == target)
        setCurrent(nullptr, 0);
    if (m_previous == target)
        m_previous = nullptr;
    std::erase(m_notified, target);
    // Destroyed targets are recorded only while an event runs; the list is cleared at both begin
    // and end.
    if (m_inEvent)
        m_destroyedDuringEvent.push_back(target);
}

void DragState::beginEvent()
{
    m_inEvent = true;
    m_destroyedDuringEvent.clear();
}

void DragState::endEvent()
{
    m_inEvent = false;
    m_destroyedDuringEvent.clear();
}

bool DragState::destroyedDuringEvent(const EventTarget* target) const
{
    return std::find(m_destroyedDuringEvent.begin(), m_destroyedDuringEvent.end(), target) !=
           m_destroyedDuringEvent.end();
}

void DragState::clearTargets()
{
    setCurrent(nullptr, 0);
    m_previous = nullptr;
    m_notified.clear();
}

void forgetDragTarget(const EventTarget* target)
{
    if (!g_stateGone)
        DragState::instance().forget(target);
}

} // namespace VQ::UIA
