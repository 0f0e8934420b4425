#pragma once
// Every receiver of events derives from EventTarget. An event is a code and a
// pointer to a payload record whose layout the code fixes; the payload lives
// on the sender's stack for the duration of the call.
namespace VQ::UIA {

class EventTarget {
public:
    // Leaves the drag state, so that a drag in progress never reaches it.
    virtual ~EventTarget();
    // True when the event was handled.
    virtual bool sendEvent(int code, void* data) { return handleEvent(code, data); }
    virtual void notify(int code, void* data) { onNotify(code, data); }
    virtual bool handleEvent(int /*code*/, void* /*data*/) { return false; }
    virtual void onNotify(int /*code*/, void* /*data*/) {}
};

} // namespace VQ::UIA
