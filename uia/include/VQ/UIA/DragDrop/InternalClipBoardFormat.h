#pragma once
// An in-process object reference: two pointer words, the dragged object and
// the front window it comes from. The words are honoured only while they
// name an object this process registered (InternalObjects); a stale block or
// one from another process names no object.
#include "VQ/UIA/DragDrop/ClipBoardFormat.h"

#include <cstdint>
#include <string>

namespace VQ::UIA {

class InternalClipBoardFormat : public ClipBoardFormat {
public:
    static constexpr std::size_t kSize = 16;

    explicit InternalClipBoardFormat(const std::string& name, const void* object = nullptr,
                                     const void* window = nullptr);

    bool importFrom(const ByteBlock& medium) override;
    bool isInternal() const override { return true; }
    bool setFromBytes(const std::uint8_t* bytes, std::size_t byteCount) override;
    void writeBytes(std::uint8_t* destination) const override;
    std::size_t byteSize() const override { return kSize; }

    // The raw words, for comparison only; never dereference them.
    std::uintptr_t objectWord() const { return m_object; }
    std::uintptr_t windowWord() const { return m_window; }

private:
    std::uintptr_t m_object = 0;
    std::uintptr_t m_window = 0;
};

} // namespace VQ::UIA
