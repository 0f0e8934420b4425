#pragma once
// The source side a widget derives from: how long a press must move before
// it becomes a drag, and the drag it starts through the delegate.
#include "VQ/UIA/DragDrop/DataObject.h"
#include "VQ/UIA/DragDrop/DragImage.h"

#include <cstdint>
#include <memory>
#include <optional>

namespace VQ::UIA {

class EventTarget;

class DropSource {
public:
    explicit DropSource(std::int32_t dragDelayMs = 0) { setDragDelay(dragDelayMs); }
    virtual ~DropSource() = default;

    void setDragDelay(std::int32_t ms) { m_dragDelayMicroseconds = std::int64_t(ms) * 1000; }
    std::int64_t dragDelayMicroseconds() const { return m_dragDelayMicroseconds; }

    // `self` hears 1304 with the result, which is also returned.
    std::int32_t beginDrag(EventTarget& self, std::shared_ptr<DataObject> data, std::int32_t allowedEffects,
                           std::optional<tDragImage> image = std::nullopt);

private:
    std::int64_t m_dragDelayMicroseconds = 0;
};

} // namespace VQ::UIA
