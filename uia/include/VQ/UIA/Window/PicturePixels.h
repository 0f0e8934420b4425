#pragma once
// Lets a window present a framework picture: the picture's rows are the
// pixels, nothing is copied. The picture must outlive the adapter.
#include "VQ/UIA/Picture/Picture.h"
#include "VQ/UIA/Window/PixelSource.h"

namespace VQ::UIA {

class PicturePixels final : public PixelSource {
public:
    explicit PicturePixels(const Picture& picture) : m_picture(picture) {}

    int width() const override { return m_picture.width(); }
    int height() const override { return m_picture.height(); }
    int stride() const override { return m_picture.width() * 4; }
    const std::uint32_t* pixels() const override { return m_picture.pixels(); }

private:
    const Picture& m_picture;
};

} // namespace VQ::UIA
