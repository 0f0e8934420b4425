#pragma once
// The drag-and-drop sides of a widget, on the framework's drop target and
// drop source. The defaults refuse every drag and start none; a widget
// overrides the hooks it needs. Positions in drag records are the pane's.
#include "VQ/UIA/App/EventTarget.h"
#include "VQ/UIA/DragDrop/DataObject.h"
#include "VQ/UIA/DragDrop/DragImage.h"
#include "VQ/UIA/DragDrop/DragRecord.h"
#include "VQ/UIA/DragDrop/DropSource.h"

#include <cstdint>
#include <memory>
#include <optional>

namespace VQ::VWL {

class DragDropEventTarget : public UIA::EventTarget {
public:
    // 1300 asks dragOver and, on a non-zero effect, names this widget the
    // drag's target; 1301, 1303 and 1304 reach the hooks below.
    bool handleEvent(int code, void* data) override;
    void onNotify(int /*code*/, void* /*data*/) override {}

protected:
    // The effect this widget would perform at the record's position; 0 refuses.
    virtual std::int32_t dragOver(const UIA::tDragRecord& /*record*/) { return 0; }
    virtual void dragDropped(const UIA::tDragRecord& /*record*/) {}
    virtual void dragLeft() {}
};

class DragDropSource : public UIA::DropSource {
public:
    struct tDragOffer {
        std::shared_ptr<UIA::DataObject> data; // null: nothing to drag
        std::int32_t allowedEffects = 0;
        std::optional<UIA::tDragImage> image; // shown at the pointer; none: no image
    };

    // How far a press must move (design pixels) before it becomes a drag.
    static constexpr std::int32_t kDragDistance = 4;

    // What a press at (x, y), relative to the widget, drags; the default
    // makes the widget no source.
    virtual tDragOffer dragOffer(std::int32_t /*x*/, std::int32_t /*y*/) { return {}; }
    // The result of a drag this widget started: an effect, 64 cancelled or 128 no drop.
    virtual void dragEnded(std::int32_t /*result*/) {}
    // True when a pointer event started or continued a drag and is consumed.
    virtual bool handleDragSourceEvent(int /*code*/, void* /*data*/) { return false; }
};

} // namespace VQ::VWL
