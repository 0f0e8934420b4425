/*
 * Holds UTF-16 text for the Unicode text format. Importing reads two-byte units up to the first
 * zero unit or the end of the block, and writing emits the units followed by one zero unit. UTF-8
 * access converts leniently.
 */
#include "VQ/UIA/DragDrop/TextClipBoardFormat.h"

#include "src/DragDrop/ByteOrder.h"
#include "src/DragDrop/Utf16.h"
#include "VQ/UIA/DragDrop/ClipBoardFormatHandle.h"

namespace VQ::UIA {

TextClipBoardFormat::TextClipBoardFormat() : ClipBoardFormat(ClipBoardFormatId::kUnicodeText) {}

TextClipBoardFormat::TextClipBoardFormat(std::u16string text)
    : ClipBoardFormat(ClipBoardFormatId::kUnicodeText), m_text(std::move(text))
{
}

bool TextClipBoardFormat::importFrom(const ByteBlock& medium) { return setFromBytes(medium.data(), medium.size()); }

bool TextClipBoardFormat::setFromBytes(const std::uint8_t* bytes, std::size_t byteCount)
{
    m_text.clear();
    // An odd trailing byte is ignored and a block without a zero unit is taken whole, so no input
    // is rejected.
    for (std::size_t at = 0; at + 2 <= byteCount; at += 2) {
        const char16_t unit = DETAIL::readUnit(bytes + at);
        if (unit == 0)
            break;
        m_text.push_back(unit);
    }
    return true;
}

void TextClipBoardFormat::writeBytes(std::uint8_t* destination) const
{
    for (std::size_t i = 0; i < m_text.size(); ++i)
        DETAIL::writeUnit(destination + 2 * i, m_text[i]);
    // The destination needs 2 * (size + 1) bytes to hold the terminator.
    DETAIL::writeUnit(destination + 2 * m_text.size(), 0);
}

void TextClipBoardFormat::setUtf8(std::string_view utf8) { m_text = DETAIL::utf16FromUtf8(utf8); }

std::string TextClipBoardFormat::utf8() const { return DETAIL::utf8FromUtf16(m_text); }

} // namespace VQ::UIA
