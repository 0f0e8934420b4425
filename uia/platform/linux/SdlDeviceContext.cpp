/*
 * Paints a framework picture into an SDL window surface, once for each rectangle of the paint
 * region. The constructor unites the region's parts into the paint rectangle. drawPicture wraps
 * the picture's pixels in an SDL surface without copying them, and blit lets planBlit choose
 * source, destination and stretching from the two scales.
 */
#include "SdlDeviceContext.h"

#include <memory>
#include <utility>

namespace VQ::UIA::DETAIL {

namespace {

SDL_Rect toSdl(const tRect& rect) { return {rect.left, rect.top, rect.width(), rect.height()}; }

} // namespace

SdlDeviceContext::SdlDeviceContext(SDL_Surface* surface, std::vector<tRect> region, float pictureScale,
                                   float exactScale)
    : m_surface(surface), m_region(std::move(region)), m_pictureScale(pictureScale), m_exactScale(exactScale)
{
    for (const tRect& part : m_region)
        m_paintRect = unite(m_paintRect, part);
}

// Returns false for no surface, an empty paint rectangle, an empty picture or missing pixels, and
// when any part fails to blit.
bool SdlDeviceContext::drawPicture(const PixelSource& picture, bool /*layered*/)
{
    if (!m_surface || m_paintRect.empty() || picture.width() <= 0 || picture.height() <= 0 || !picture.pixels())
        return false;
    std::unique_ptr<SDL_Surface, decltype(&SDL_FreeSurface)> source(
        SDL_CreateRGBSurfaceWithFormatFrom(const_cast<std::uint32_t*>(picture.pixels()), picture.width(),
                                           picture.height(), 32, picture.stride(), SDL_PIXELFORMAT_ARGB8888),
        &SDL_FreeSurface);
    if (!source)
        return false;
    // Opaque: the picture's alpha does not blend with what was there.
    SDL_SetSurfaceBlendMode(source.get(), SDL_BLENDMODE_NONE);
    bool ok = true;
    for (const tRect& part : m_region)
        ok = blit(source.get(), picture.width(), picture.height(), part) && ok;
    return ok;
}

bool SdlDeviceContext::blit(SDL_Surface* source, int width, int height, const tRect& part)
{
    const tBlitPlan plan = planBlit(width, height, m_pictureScale, m_exactScale, part);
    // A part that maps to nothing in the picture is skipped and still counts as success.
    if (plan.destination.empty() || plan.source.empty())
        return true;
    SDL_Rect from = toSdl(plan.source);
    SDL_Rect to = toSdl(plan.destination);
    const int result =
        plan.stretched ? SDL_BlitScaled(source, &from, m_surface, &to) : SDL_BlitSurface(source, &from, m_surface, &to);
    return result == 0;
}

} // namespace VQ::UIA::DETAIL
