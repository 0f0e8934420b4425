#include "SdlDeviceContext.h"

#include <memory>

namespace VQ::UIA::DETAIL {

namespace {

SDL_Rect toSdl(const tRect& rect) { return {rect.left, rect.top, rect.width(), rect.height()}; }

} // namespace

SdlDeviceContext::SdlDeviceContext(SDL_Surface* surface, tRect paintRect, float pictureScale, float exactScale)
    : m_surface(surface), m_paintRect(paintRect), m_pictureScale(pictureScale), m_exactScale(exactScale)
{
}

bool SdlDeviceContext::drawPicture(const PixelSource& picture, bool /*layered*/)
{
    if (!m_surface || m_paintRect.empty() || picture.width() <= 0 || picture.height() <= 0 || !picture.pixels())
        return false;
    const tBlitPlan plan =
        planBlit(picture.width(), picture.height(), m_pictureScale, m_exactScale, m_paintRect);
    if (plan.destination.empty() || plan.source.empty())
        return true;
    std::unique_ptr<SDL_Surface, decltype(&SDL_FreeSurface)> source(
        SDL_CreateRGBSurfaceWithFormatFrom(const_cast<std::uint32_t*>(picture.pixels()), picture.width(),
                                           picture.height(), 32, picture.stride(), SDL_PIXELFORMAT_ARGB8888),
        &SDL_FreeSurface);
    if (!source)
        return false;
    // Opaque: the picture's alpha does not blend with what was there.
    SDL_SetSurfaceBlendMode(source.get(), SDL_BLENDMODE_NONE);
    SDL_Rect from = toSdl(plan.source);
    SDL_Rect to = toSdl(plan.destination);
    const int result = plan.stretched ? SDL_BlitScaled(source.get(), &from, m_surface, &to)
                                      : SDL_BlitSurface(source.get(), &from, m_surface, &to);
    return result == 0;
}

} // namespace VQ::UIA::DETAIL
