/*
 * Narrows a picture's clip to a rectangle while the scope object lives. The destructor restores
 * the saved origin, clip flag and clip rectangle.
 */
#include "VQ/UIA/Picture/ClipScope.h"

#include <algorithm>

namespace VQ::UIA {

ClipScope::ClipScope(Picture& picture, const Picture::tRect& rect)
    : m_picture(picture), m_origin(picture.origin()), m_clipEnabled(picture.clipEnabled()), m_clip(picture.clip())
{
    const Picture::tRect current = picture.drawableArea();
    const Picture::tPoint o = picture.origin();
    // The rectangle is relative to the origin. It is moved to absolute coordinates and cut to the
    // current drawable area. An empty result becomes a zero-size rectangle at the area's top-left,
    // so nothing is drawn.
    Picture::tRect wanted{rect.left + o.x, rect.top + o.y, rect.right + o.x, rect.bottom + o.y};
    wanted = {std::max(wanted.left, current.left), std::max(wanted.top, current.top),
              std::min(wanted.right, current.right), std::min(wanted.bottom, current.bottom)};
    if (wanted.empty())
        wanted = {current.left, current.top, current.left, current.top};
    picture.restoreClipState(o, true, wanted);
}

ClipScope::~ClipScope()
{
    m_picture.restoreClipState(m_origin, m_clipEnabled, m_clip);
}

} // namespace VQ::UIA
