#pragma once
// The device context of a window being painted: draws pictures into the
// window surface within the paint rectangle.
#include "VQ/UIA/Window/DeviceContext.h"

#include <SDL.h>

namespace VQ::UIA::DETAIL {

class SdlDeviceContext final : public DeviceContext {
public:
    SdlDeviceContext(SDL_Surface* surface, tRect paintRect, float pictureScale, float exactScale);

    bool drawPicture(const PixelSource& picture, bool layered = false) override;
    float pictureScale() const override { return m_pictureScale; }
    tRect paintRect() const override { return m_paintRect; }

private:
    SDL_Surface* m_surface;
    tRect m_paintRect;
    float m_pictureScale;
    float m_exactScale;
};

} // namespace VQ::UIA::DETAIL
