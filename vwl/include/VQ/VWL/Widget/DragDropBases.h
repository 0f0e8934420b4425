#pragma once
// The drag-and-drop sides of a widget. Until drag-and-drop arrives they pass
// every event through untouched.
#include "VQ/UIA/App/EventTarget.h"

namespace VQ::VWL {

class DragDropEventTarget : public UIA::EventTarget {
public:
    bool handleEvent(int /*code*/, void* /*data*/) override { return false; }
    void onNotify(int /*code*/, void* /*data*/) override {}
};

class DragDropSource {
public:
    virtual ~DragDropSource() = default;
    // True when a pointer event started or continued a drag and is consumed.
    virtual bool handleDragSourceEvent(int /*code*/, void* /*data*/) { return false; }
};

} // namespace VQ::VWL
