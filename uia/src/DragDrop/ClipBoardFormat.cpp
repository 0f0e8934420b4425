/*
 * The base export sizes a zero-filled block by byteSize and lets writeBytes fill it. The raw
 * format just keeps whatever bytes it was given.
 */
#include "VQ/UIA/DragDrop/ClipBoardFormat.h"

#include <algorithm>

namespace VQ::UIA {

bool ClipBoardFormat::exportTo(ByteBlock& medium) const
{
    medium.assign(byteSize(), 0);
    // writeBytes is skipped for a size of zero, where there is nothing to write.
    if (!medium.empty())
        writeBytes(medium.data());
    return true;
}

bool RawDataClipBoardFormat::importFrom(const ByteBlock& medium)
{
    // Any block is accepted, including an empty one.
    m_bytes = medium;
    return true;
}

bool RawDataClipBoardFormat::setFromBytes(const std::uint8_t* bytes, std::size_t byteCount)
{
    m_bytes.assign(bytes, bytes + byteCount);
    return true;
}

void RawDataClipBoardFormat::writeBytes(std::uint8_t* destination) const
{
    std::copy(m_bytes.begin(), m_bytes.end(), destination);
}

} // namespace VQ::UIA
