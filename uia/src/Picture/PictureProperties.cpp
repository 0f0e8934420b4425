/*
 * Holds a picture's alpha, frame and nine-slice settings and calls propertiesChanged after every
 * change. It stores them in a fixed binary layout: a version word, one byte for alpha, then seven
 * 32-bit values in the order used by both read and write. Reading fills a temporary first and
 * assigns only when the stream has not failed, so a truncated or failed stream leaves the current
 * settings untouched.
 */
#include "VQ/UIA/Picture/PictureProperties.h"

#include "VQ/GP/IStorage.h"
#include "VQ/GP/Stream.h"

#include <initializer_list>

namespace VQ::UIA {

namespace {

// A missing storage counts as failed, as do the closed and failed states.
bool streamFailed(const GP::Stream& stream)
{
    const GP::IStorage* storage = stream.storage();
    return !storage || storage->state() == GP::IStorage::StateFailed
        || storage->state() == GP::IStorage::StateClosed;
}

} // namespace

void PictureProperties::setHasAlpha(bool value)
{
    m_hasAlpha = value ? 1 : 0;
    propertiesChanged();
}

void PictureProperties::setFramesSideBySide(bool value)
{
    // False selects stacked; setFrameLayout stores any value as given, unchecked.
    m_frameLayout = value ? kFramesSideBySide : kFramesStacked;
    propertiesChanged();
}

void PictureProperties::setFrameLayout(int layout)
{
    m_frameLayout = layout;
    propertiesChanged();
}

void PictureProperties::setFrameCount(int count)
{
    m_frameCount = count;
    propertiesChanged();
}

void PictureProperties::setTopBottomSlicing(bool value)
{
    // Only the top-bottom bit changes; the left-right bit is kept as it was.
    m_sliceFlags = value ? (m_sliceFlags | kSliceTopBottom) : (m_sliceFlags & ~kSliceTopBottom);
    propertiesChanged();
}

void PictureProperties::setLeftRightSlicing(bool value)
{
    m_sliceFlags = value ? (m_sliceFlags | kSliceLeftRight) : (m_sliceFlags & ~kSliceLeftRight);
    propertiesChanged();
}

void PictureProperties::setMarginTop(int value)
{
    m_marginTop = value;
    propertiesChanged();
}

void PictureProperties::setMarginBottom(int value)
{
    m_marginBottom = value;
    propertiesChanged();
}

void PictureProperties::setMarginLeft(int value)
{
    m_marginLeft = value;
    propertiesChanged();
}

void PictureProperties::setMarginRight(int value)
{
    m_marginRight = value;
    propertiesChanged();
}

bool PictureProperties::read(GP::Stream& stream)
{
    if (streamFailed(stream))
        return false;
    stream.readU32(); // version: every version so far has this layout
    PictureProperties read;
    read.m_hasAlpha = stream.readU8();
    read.m_frameLayout = stream.readI32();
    read.m_frameCount = stream.readI32();
    read.m_sliceFlags = stream.readI32();
    read.m_marginTop = stream.readI32();
    read.m_marginBottom = stream.readI32();
    read.m_marginLeft = stream.readI32();
    read.m_marginRight = stream.readI32();
    // Checked once after all reads, so a short stream is caught here rather than field by field,
    // before anything is assigned.
    if (streamFailed(stream))
        return false;
    assignProperties(read);
    propertiesChanged();
    return true;
}

bool PictureProperties::write(GP::Stream& stream)
{
    // Succeeds only if the per-call counts add up to kStoredBytes and the stream is still usable;
    // the field order must match read.
    std::uint64_t written = stream.writeU32(kStoredVersion);
    written += stream.writeU8(m_hasAlpha);
    for (std::int32_t value : {m_frameLayout, m_frameCount, m_sliceFlags, m_marginTop, m_marginBottom,
                               m_marginLeft, m_marginRight})
        written += stream.writeI32(value);
    return written == kStoredBytes && !streamFailed(stream);
}

} // namespace VQ::UIA
