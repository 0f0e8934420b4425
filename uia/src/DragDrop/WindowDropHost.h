#pragma once
// A framework window as the host of drop-target algorithms.
#include "VQ/UIA/DragDrop/DropTargetCore.h"

namespace VQ::UIA::DETAIL {

class WindowImpl;

class WindowDropHost final : public DropTargetHost {
public:
    explicit WindowDropHost(WindowImpl& window) : m_window(window) {}

    EventTarget* front() override;
    std::uintptr_t windowWord() const override;
    tPoint screenToLogical(tPoint screen) const override;

private:
    WindowImpl& m_window;
};

} // namespace VQ::UIA::DETAIL
