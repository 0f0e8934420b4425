/*
 * Turns an ICON resource into an SDL ARGB surface. The bytes are found in the resource registry,
 * decoded as a Picture through an in-memory stream, and copied row by row into a new surface.
 * Every failure gives a null surface.
 */
#include "IconLoader.h"

#include "VQ/GP/MemoryStorage.h"
#include "VQ/GP/ResourceRegistry.h"
#include "VQ/GP/Stream.h"
#include "VQ/UIA/Picture/Picture.h"

#include <cstring>

namespace VQ::UIA::DETAIL {

namespace {

// An icon is small; a picture that claims more is not one.
constexpr int kLargestIconSide = 1024;

} // namespace

tSurface loadIcon(int resourceId)
{
    // Even the null result carries the deleter, so callers get one type.
    tSurface none(nullptr, &SDL_FreeSurface);
    if (resourceId < 0)
        return none;
    const auto bytes = GP::ResourceRegistry::instance().find("ICON", static_cast<std::uint32_t>(resourceId));
    if (!bytes || bytes->empty())
        return none;
    GP::MemoryStorage storage;
    if (!storage.openReadOnly(bytes->data(), bytes->size()))
        return none;
    GP::Stream stream(&storage);
    Picture picture;
    // Accepts sides from 1 to kLargestIconSide.
    if (!picture.load(stream, false) || picture.width() <= 0 || picture.height() <= 0
        || picture.width() > kLargestIconSide || picture.height() > kLargestIconSide)
        return none;

    tSurface surface(SDL_CreateRGBSurfaceWithFormat(0, picture.width(), picture.height(), 32, SDL_PIXELFORMAT_ARGB8888),
                     &SDL_FreeSurface);
    if (!surface)
        return none;
    // Each row copies width × 4 bytes, such as 128 for width 32. Rows are placed by the surface
    // pitch, which may be larger.
    const std::size_t rowBytes = static_cast<std::size_t>(picture.width()) * 4;
    for (int y = 0; y < picture.height(); ++y)
        std::memcpy(static_cast<std::uint8_t*>(surface->pixels) + static_cast<std::size_t>(y) * surface->pitch,
                    picture.row(y), rowBytes);
    return surface;
}

} // namespace VQ::UIA::DETAIL
