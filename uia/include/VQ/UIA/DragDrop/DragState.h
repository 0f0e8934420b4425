#pragma once
// The process-wide state of the drag in progress (user-interface thread):
// the target that accepted last, its effect, the source of a drag started
// here, and the targets that asked to hear about the drag. A target that is
// destroyed leaves the state at once, so no event reaches a freed object.
#include <cstdint>
#include <vector>

namespace VQ::UIA {

class EventTarget;

class DragState {
public:
    static DragState& instance();

    EventTarget* currentTarget() const { return m_currentTarget; }
    std::int32_t effect() const { return m_effect; }
    void setCurrent(EventTarget* target, std::int32_t effect);
    // Takes the current target out; it waits as the previous one, and still
    // leaves if it is destroyed meanwhile.
    void takeCurrentAsPrevious();
    EventTarget* takePrevious();

    EventTarget* source() const { return m_source; }
    void setSource(EventTarget* source) { m_source = source; }

    const std::vector<EventTarget*>& notified() const { return m_notified; }
    void setNotified(std::vector<EventTarget*> targets);
    // Each notified target hears the event; one destroyed on the way is skipped.
    void notifyAll(int code, void* data);

    // The target drops out of every role it holds; one destroyed while an
    // event is out is also kept out of what the event's record names.
    void forget(const EventTarget* target);
    // The same for every role but the source's: a widget taken out of its
    // window is no drop target any more, but a source still hears its result.
    void forgetAsTarget(const EventTarget* target);
    void beginEvent();
    void endEvent();
    bool destroyedDuringEvent(const EventTarget* target) const;
    void clearTargets();
    ~DragState();

private:
    EventTarget* m_currentTarget = nullptr;
    std::int32_t m_effect = 0;
    EventTarget* m_source = nullptr;
    std::vector<EventTarget*> m_notified;
    EventTarget* m_previous = nullptr;
    bool m_inEvent = false;
    std::vector<const EventTarget*> m_destroyedDuringEvent;
};

// Called by every EventTarget's destructor; safe after the state is gone.
void forgetDragTarget(const EventTarget* target);

} // namespace VQ::UIA
