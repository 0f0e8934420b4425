#include "VQ/UIA/DragDrop/DropSource.h"

#include "VQ/UIA/DragDrop/IDragDropDelegate.h"

namespace VQ::UIA {

std::int32_t DropSource::beginDrag(EventTarget& self, std::shared_ptr<DataObject> data, std::int32_t allowedEffects,
                                   std::optional<tDragImage> image)
{
    return dragDropDelegate().startDrag(&self, std::move(data), allowedEffects, std::move(image));
}

} // namespace VQ::UIA
