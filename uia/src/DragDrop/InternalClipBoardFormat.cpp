/*
 * Carries two pointer-sized words, an object and a window, as two little-endian 64-bit values. The
 * format id comes from InternalFormatNames for the given name, so equal names share an id.
 */
#include "VQ/UIA/DragDrop/InternalClipBoardFormat.h"

#include "src/DragDrop/ByteOrder.h"
#include "VQ/UIA/DragDrop/InternalFormatNames.h"

namespace VQ::UIA {

InternalClipBoardFormat::InternalClipBoardFormat(const std::string& name, const void* object, const void* window)
    : ClipBoardFormat(InternalFormatNames::idOf(name)),
      m_object(reinterpret_cast<std::uintptr_t>(object)),
      m_window(reinterpret_cast<std::uintptr_t>(window))
{
}

bool InternalClipBoardFormat::importFrom(const ByteBlock& medium) { return setFromBytes(medium.data(), medium.size()); }

bool InternalClipBoardFormat::setFromBytes(const std::uint8_t* bytes, std::size_t byteCount)
{
    // Zeroed first so that a block of the wrong size leaves both words zero; only a block of
    // exactly kSize bytes is accepted.
    m_object = m_window = 0;
    if (byteCount != kSize)
        return false;
    m_object = static_cast<std::uintptr_t>(DETAIL::readLe64(bytes));
    m_window = static_cast<std::uintptr_t>(DETAIL::readLe64(bytes + 8));
    return true;
}

void InternalClipBoardFormat::writeBytes(std::uint8_t* destination) const
{
    DETAIL::writeLe64(destination, m_object);
    DETAIL::writeLe64(destination + 8, m_window);
}

} // namespace VQ::UIA
