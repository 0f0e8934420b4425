#include "IconLoader.h"

#include "VQ/GP/ResourceRegistry.h"

#include <png.h>

#include <cstring>

namespace VQ::UIA::DETAIL {

tSurface loadIcon(int resourceId)
{
    tSurface none(nullptr, &SDL_FreeSurface);
    if (resourceId < 0)
        return none;
    const auto bytes = GP::ResourceRegistry::instance().find("ICON", static_cast<std::uint32_t>(resourceId));
    if (!bytes || bytes->empty())
        return none;
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, bytes->data(), bytes->size()))
        return none;
    // An icon is small; a header that claims more is not one.
    if (image.width == 0 || image.height == 0 || image.width > 1024 || image.height > 1024) {
        png_image_free(&image);
        return none;
    }
    image.format = PNG_FORMAT_BGRA;
    tSurface surface(SDL_CreateRGBSurfaceWithFormat(0, static_cast<int>(image.width), static_cast<int>(image.height),
                                                    32, SDL_PIXELFORMAT_ARGB8888),
                     &SDL_FreeSurface);
    if (!surface) {
        png_image_free(&image);
        return none;
    }
    if (!png_image_finish_read(&image, nullptr, surface->pixels, surface->pitch, nullptr)) {
        png_image_free(&image);
        return none;
    }
    return surface;
}

} // namespace VQ::UIA::DETAIL
