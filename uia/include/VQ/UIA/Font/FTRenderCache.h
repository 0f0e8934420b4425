#pragma once
// A face at one pixel size and hinting mode, with its metrics and the
// glyphs rendered so far. Shared by every font that uses the same face,
// size and hinting.
#include "VQ/UIA/Font/Glyph.h"

#include <cstdint>
#include <memory>
#include <unordered_map>

namespace VQ::UIA {

class FTRenderCache {
public:
    // The FreeType face and what keeps it valid; defined where FreeType is used.
    struct tFace;

    FTRenderCache(std::unique_ptr<tFace> face, std::int32_t pixelSize, bool hinting);
    ~FTRenderCache();
    FTRenderCache(const FTRenderCache&) = delete;
    FTRenderCache& operator=(const FTRenderCache&) = delete;

    std::int32_t pixelSize() const { return m_pixelSize; }
    bool hinting() const { return m_hinting; }
    std::int32_t lineHeight() const { return m_lineHeight; }
    std::int32_t ascent() const { return m_ascent; }
    std::int32_t underlinePosition() const { return m_underlinePosition; }
    std::int32_t underlineThickness() const { return m_underlineThickness; }

    // Characters the face has no glyph for, or cannot load, come back as
    // "?"; null when that fails too.
    const Glyph* glyph(std::uint32_t codePoint);

private:
    const Glyph* render(std::uint32_t codePoint);

    std::unique_ptr<tFace> m_face;
    std::int32_t m_pixelSize;
    bool m_hinting;
    std::int32_t m_lineHeight = 0;
    std::int32_t m_ascent = 0;
    std::int32_t m_underlinePosition = 0;
    std::int32_t m_underlineThickness = 0;
    std::unordered_map<std::uint32_t, Glyph> m_glyphs;
};

} // namespace VQ::UIA
