#pragma once
// Clips a picture to a rectangle for the length of a scope, then gives the
// picture back its origin and clip as they were.
#include "VQ/UIA/Picture/Picture.h"

namespace VQ::UIA {

class ClipScope {
public:
    // The rectangle is in drawing coordinates; the new clip is its
    // intersection with the current one.
    ClipScope(Picture& picture, const Picture::tRect& rect);
    ~ClipScope();
    ClipScope(const ClipScope&) = delete;
    ClipScope& operator=(const ClipScope&) = delete;

private:
    Picture& m_picture;
    Picture::tPoint m_origin;
    bool m_clipEnabled;
    Picture::tRect m_clip;
};

} // namespace VQ::UIA
