/*
 * A destroyed target is removed from the drag state first.
 */
#include "VQ/UIA/App/EventTarget.h"

#include "VQ/UIA/DragDrop/DragState.h"

namespace VQ::UIA {

EventTarget::~EventTarget() { forgetDragTarget(this); }

} // namespace VQ::UIA
