#pragma once
// What a window that accepts drops does with the platform's enter, over,
// leave and drop calls, whatever protocol brought them.
#include "VQ/UIA/DragDrop/DataObject.h"
#include "VQ/UIA/Geometry.h"

#include <cstdint>
#include <memory>

namespace VQ::UIA {
class EventTarget;
}

namespace VQ::UIA::DETAIL {

// The window side the algorithms need.
class DropTargetHost {
public:
    virtual ~DropTargetHost() = default;
    // Receives 1300 and 1301; null once the window is gone.
    virtual EventTarget* front() = 0;
    // The front window's address, compared with the window word of an
    // in-process object.
    virtual std::uintptr_t windowWord() const = 0;
    virtual tPoint screenToLogical(tPoint screen) const = 0;
};

class DropTargetCore {
public:
    explicit DropTargetCore(DropTargetHost& host) : m_host(host) {}

    // Each returns the effect for the platform: 0 when not accepted.
    std::int32_t dragEnter(std::shared_ptr<DataObject> data, std::uint32_t keyState, tPoint screen,
                           std::int32_t allowedEffects);
    std::int32_t dragOver(std::uint32_t keyState, tPoint screen, std::int32_t allowedEffects);
    void dragLeave();
    std::int32_t drop(std::uint32_t keyState, tPoint screen, std::int32_t allowedEffects);

    bool inDrag() const { return m_data != nullptr; }
    const std::shared_ptr<DataObject>& data() const { return m_data; }

private:
    std::int32_t decide(std::uint32_t keyState, tPoint screen, std::int32_t allowedEffects);

    DropTargetHost& m_host;
    std::shared_ptr<DataObject> m_data;
};

} // namespace VQ::UIA::DETAIL
