/*
 * Holds the process's drag delegate, which is a no-op delegate by default. Installing null
 * restores the no-op delegate, so dragDropDelegate always has one to return. The no-op startDrag
 * ignores its arguments and reports kNoDrop.
 */
#include "VQ/UIA/DragDrop/IDragDropDelegate.h"
#include "VQ/UIA/DragDrop/NOPDragDropDelegate.h"

#include "VQ/UIA/DragDrop/DropEffect.h"

namespace VQ::UIA {
namespace {

std::unique_ptr<IDragDropDelegate>& installed()
{
    static std::unique_ptr<IDragDropDelegate> delegate = std::make_unique<NOPDragDropDelegate>();
    return delegate;
}

} // namespace

IDragDropDelegate& dragDropDelegate() { return *installed(); }

void installDragDropDelegate(std::unique_ptr<IDragDropDelegate> delegate)
{
    installed() = delegate ? std::move(delegate) : std::make_unique<NOPDragDropDelegate>();
}

std::int32_t NOPDragDropDelegate::startDrag(EventTarget*, std::shared_ptr<DataObject>, std::int32_t,
                                            std::optional<tDragImage>)
{
    return DragResult::kNoDrop;
}

} // namespace VQ::UIA
