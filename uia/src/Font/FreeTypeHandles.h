#pragma once
// FreeType's library and face handles, owned so that a face never outlives
// the library or the font bytes it was made from.
#include "VQ/UIA/Font/FTRenderCache.h"
#include "VQ/UIA/Font/FontManager.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <memory>
#include <vector>

namespace VQ::UIA {

struct FontManager::tLibrary {
    FT_Library handle = nullptr;

    tLibrary() { FT_Init_FreeType(&handle); }
    ~tLibrary()
    {
        if (handle)
            FT_Done_FreeType(handle);
    }
    tLibrary(const tLibrary&) = delete;
    tLibrary& operator=(const tLibrary&) = delete;
};

struct FTRenderCache::tFace {
    std::shared_ptr<FontManager::tLibrary> library;
    FontManager::tFontBytes bytes;
    FT_Face handle = nullptr;

    tFace(std::shared_ptr<FontManager::tLibrary> lib, FontManager::tFontBytes data)
        : library(std::move(lib)), bytes(std::move(data))
    {
    }
    ~tFace()
    {
        if (handle)
            FT_Done_Face(handle);
    }
    tFace(const tFace&) = delete;
    tFace& operator=(const tFace&) = delete;
};

} // namespace VQ::UIA
