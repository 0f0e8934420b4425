#pragma once
// The device context of a window being painted: draws pictures into the
// window surface within the rectangles being painted; the paint rectangle is
// the box around them.
#include "VQ/UIA/Window/DeviceContext.h"

#include <SDL.h>

#include <vector>

namespace VQ::UIA::DETAIL {

class SdlDeviceContext final : public DeviceContext {
public:
    SdlDeviceContext(SDL_Surface* surface, std::vector<tRect> region, float pictureScale, float exactScale);

    bool drawPicture(const PixelSource& picture, bool layered = false) override;
    float pictureScale() const override { return m_pictureScale; }
    tRect paintRect() const override { return m_paintRect; }

private:
    bool blit(SDL_Surface* source, int width, int height, const tRect& part);

    SDL_Surface* m_surface;
    std::vector<tRect> m_region;
    tRect m_paintRect;
    float m_pictureScale;
    float m_exactScale;
};

} // namespace VQ::UIA::DETAIL
