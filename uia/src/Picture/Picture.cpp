/*
 * Keeps a picture's pixel buffer together with its size, clip rectangle and drawing origin.
 * allocate places the pixels kHeaderBytes into one block and reuses that block when it is large
 * enough; resize calls it, then resets clip, origin and slice masks. The clip is stored in picture
 * coordinates: setClip adds the origin and cuts the rectangle to the bounds, and setOrigin
 * re-places an enabled clip so it does not move. scaledCopy builds a resized copy whose margins
 * are scaled by the same factor.
 */
#include "VQ/UIA/Picture/Picture.h"

#include "VQ/UIA/Picture/ImageOperations.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <new>

namespace VQ::UIA {

namespace {

// An empty result keeps its top-left corner, so that a clip moved by a later
// origin change stays where it was placed.
Picture::tRect intersectAtCorner(const Picture::tRect& a, const Picture::tRect& b)
{
    // For example, a = {0, 0, 10, 10} and b = {20, 20, 30, 30} give {20, 20, 10, 10}, which is
    // returned as {20, 20, 20, 20}.
    Picture::tRect r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                     std::min(a.bottom, b.bottom)};
    if (r.empty())
        return {r.left, r.top, r.left, r.top};
    return r;
}

// Rounds half away from zero, saturating instead of overflowing.
std::int32_t roundedScale(std::int32_t value, float factor)
{
    const double scaled = std::round(double(value) * double(factor));
    // The negated tests also send NaN to the minimum, which scaledCopy then raises to 0.
    if (!(scaled > double(std::numeric_limits<std::int32_t>::min())))
        return std::numeric_limits<std::int32_t>::min();
    if (!(scaled < double(std::numeric_limits<std::int32_t>::max())))
        return std::numeric_limits<std::int32_t>::max();
    return std::int32_t(scaled);
}

} // namespace

Picture::~Picture() = default;

bool Picture::allocate(std::int32_t width, std::int32_t height, bool force)
{
    // Computed in 64 bits and accepted only when it fits int32; for example, 100 x 100 needs 40000
    // bytes plus kHeaderBytes.
    const std::int64_t needed = std::int64_t(width) * std::int64_t(height) * 4 + kHeaderBytes;
    const bool representable = width >= 0 && height >= 0 && needed <= std::numeric_limits<std::int32_t>::max();
    if (representable && needed == m_allocatedBytes && m_buffer)
        return true;
    // A smaller request keeps the larger block unless force is set, and the pixels are not
    // cleared.
    if (representable && m_buffer && needed < m_allocatedBytes && !force)
        return true;
    // The old block is freed before the new one is requested; if the request fails, m_pixels stays
    // null.
    m_buffer.reset();
    m_pixels = nullptr;
    m_allocatedBytes = 0;
    if (!representable)
        return false;
    m_buffer.reset(new (std::nothrow) std::uint8_t[std::size_t(needed)]);
    if (!m_buffer)
        return false;
    m_allocatedBytes = std::int32_t(needed);
    m_pixels = reinterpret_cast<std::uint32_t*>(m_buffer.get() + kHeaderBytes);
    return true;
}

bool Picture::resize(std::int32_t width, std::int32_t height, bool force)
{
    const bool allocated = allocate(width, height, force);
    // On failure the size becomes 0 x 0. Clip, origin and slice masks are reset either way.
    m_width = allocated ? width : 0;
    m_height = allocated ? height : 0;
    m_clipEnabled = false;
    m_clip = bounds();
    m_origin = {};
    m_sliceMasks.clear();
    return allocated;
}

Picture::tRect Picture::drawableArea() const
{
    return m_clipEnabled ? m_clip : bounds();
}

void Picture::setClip(const tRect& rect)
{
    // rect is relative to the origin, while the stored clip is absolute.
    const tRect moved{rect.left + m_origin.x, rect.top + m_origin.y, rect.right + m_origin.x,
                      rect.bottom + m_origin.y};
    m_clip = intersectAtCorner(moved, bounds());
    m_clipEnabled = true;
}

void Picture::clearClip()
{
    m_clipEnabled = false;
    m_clip = bounds();
}

void Picture::setOrigin(tPoint origin)
{
    if (!m_clipEnabled) {
        m_origin = origin;
        return;
    }
    // Re-expresses the clip for the new origin so that setClip puts it back where it was. For
    // example, clip {10, 10, 20, 20} with new origin (5, 5) is passed as {5, 5, 15, 15} and lands
    // on {10, 10, 20, 20}.
    const tRect placed = m_clip;
    m_origin = origin;
    setClip({placed.left - origin.x, placed.top - origin.y, placed.right - origin.x, placed.bottom - origin.y});
}

void Picture::restoreClipState(tPoint origin, bool enabled, const tRect& clip)
{
    m_origin = origin;
    m_clipEnabled = enabled;
    // Here clip is taken as absolute and is not shifted by origin.
    m_clip = enabled ? intersectAtCorner(clip, bounds()) : bounds();
}

void Picture::flipVertically()
{
    if (!m_pixels)
        return;
    // Swaps row pairs from the outside in; an odd height leaves the middle row in place.
    for (std::int32_t top = 0, bottom = m_height - 1; top < bottom; ++top, --bottom)
        std::swap_ranges(row(top), row(top) + m_width, row(bottom));
}

std::shared_ptr<Picture> Picture::scaledCopy(float factor, bool nearest) const
{
    auto copy = std::make_shared<Picture>();
    const std::int32_t width = roundedScale(m_width, factor);
    const std::int32_t height = roundedScale(m_height, factor);
    // Negative scaled sizes become 0, and nullptr is returned only when resize fails.
    if (!copy->resize(std::max(width, 0), std::max(height, 0), false))
        return nullptr;
    copy->assignProperties(*this);
    copy->PictureProperties::setMarginTop(roundedScale(marginTop(), factor));
    copy->PictureProperties::setMarginBottom(roundedScale(marginBottom(), factor));
    copy->PictureProperties::setMarginLeft(roundedScale(marginLeft(), factor));
    copy->PictureProperties::setMarginRight(roundedScale(marginRight(), factor));
    if (m_pixels && copy->m_width > 0 && copy->m_height > 0)
        ImageOperations::resize(m_pixels, m_width, m_height, copy->m_pixels, copy->m_width, copy->m_height,
                                nearest ? ImageOperations::eInterpolation::Nearest
                                        : ImageOperations::eInterpolation::Linear);
    return copy;
}

} // namespace VQ::UIA
