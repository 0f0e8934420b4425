/*
 * Routes drag-and-drop event codes to the widget's drop-target hooks. The drag-ended code goes to
 * the source hooks only when the same object is also a drag source.
 */
#include "VQ/VWL/Widget/DragDropBases.h"

#include "VQ/UIA/App/EventCodes.h"
#include "VQ/UIA/DragDrop/DropEffect.h"

namespace VQ::VWL {

bool DragDropEventTarget::handleEvent(int code, void* data)
{
    using namespace UIA::EventCode;
    switch (code) {
    case kDragQuery: {
        auto& record = *static_cast<UIA::tDragRecord*>(data);
        // dragOver's answer is limited to the effects the source allows. A nonzero result claims
        // the drop by writing this target and the effect into the record.
        const std::int32_t effect = dragOver(record) & record.allowedEffects & UIA::DropEffect::kEffectBits;
        if (effect == UIA::DropEffect::kNone)
            return false;
        record.target = this;
        record.effect = effect;
        return true;
    }
    case kDrop:
        dragDropped(*static_cast<const UIA::tDragRecord*>(data));
        return true;
    case kDragLeave:
        dragLeft();
        return true;
    case kDragEnded:
        // The source side is a sibling base of the same widget.
        if (auto* source = dynamic_cast<DragDropSource*>(this)) {
            source->dragEnded(*static_cast<const std::int32_t*>(data));
            return true;
        }
        return false;
    default:
        return false;
    }
}

} // namespace VQ::VWL
