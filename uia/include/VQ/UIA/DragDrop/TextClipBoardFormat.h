#pragma once
// Text as UTF-16 units; exported zero-terminated.
#include "VQ/UIA/DragDrop/ClipBoardFormat.h"

#include <string>
#include <string_view>

namespace VQ::UIA {

class TextClipBoardFormat : public ClipBoardFormat {
public:
    TextClipBoardFormat();
    explicit TextClipBoardFormat(std::u16string text);

    // Units up to the first zero unit or the block's end; an odd last byte
    // is no unit.
    bool importFrom(const ByteBlock& medium) override;
    bool setFromBytes(const std::uint8_t* bytes, std::size_t byteCount) override;
    void writeBytes(std::uint8_t* destination) const override;
    std::size_t byteSize() const override { return 2 * m_text.size() + 2; }

    const std::u16string& text() const { return m_text; }
    void setText(std::u16string text) { m_text = std::move(text); }
    void setUtf8(std::string_view utf8);
    std::string utf8() const;

private:
    std::u16string m_text;
};

} // namespace VQ::UIA
