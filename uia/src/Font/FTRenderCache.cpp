#include "VQ/UIA/Font/FTRenderCache.h"

#include "FreeTypeHandles.h"

#include <cmath>
#include <cstring>

namespace VQ::UIA {

namespace {

constexpr std::uint32_t kFallbackCharacter = '?';

// Coverage bytes of the rendered slot, one byte per pixel, rows top down.
bool copyBitmap(const FT_Bitmap& bitmap, Glyph& glyph)
{
    glyph.width = std::int32_t(bitmap.width);
    glyph.rows = std::int32_t(bitmap.rows);
    glyph.pitch = glyph.width;
    glyph.bitmap.assign(std::size_t(glyph.width) * std::size_t(glyph.rows), 0);
    if (glyph.bitmap.empty())
        return true;
    const int pitch = bitmap.pitch;
    for (std::int32_t y = 0; y < glyph.rows; ++y) {
        // A negative pitch stores the rows bottom up.
        const unsigned char* in = pitch >= 0 ? bitmap.buffer + std::ptrdiff_t(y) * pitch
                                             : bitmap.buffer + std::ptrdiff_t(glyph.rows - 1 - y) * -pitch;
        std::uint8_t* out = glyph.bitmap.data() + std::size_t(y) * std::size_t(glyph.width);
        switch (bitmap.pixel_mode) {
        case FT_PIXEL_MODE_GRAY:
            if (bitmap.num_grays == 256) {
                std::memcpy(out, in, std::size_t(glyph.width));
            } else {
                for (std::int32_t x = 0; x < glyph.width; ++x)
                    out[x] = std::uint8_t(in[x] * 255u / (bitmap.num_grays - 1u));
            }
            break;
        case FT_PIXEL_MODE_MONO:
            // Embedded bitmap strikes may come as one bit per pixel.
            for (std::int32_t x = 0; x < glyph.width; ++x)
                out[x] = (in[x >> 3] & (0x80 >> (x & 7))) ? 255 : 0;
            break;
        default:
            return false;
        }
    }
    return true;
}

std::int32_t roundedScale(double pixelSize, double value, double unitsPerEm)
{
    return std::int32_t(std::lround(pixelSize * value / unitsPerEm));
}

} // namespace

FTRenderCache::FTRenderCache(std::unique_ptr<tFace> face, std::int32_t pixelSize, bool hinting)
    : m_face(std::move(face)), m_pixelSize(pixelSize), m_hinting(hinting)
{
    const FT_Face f = m_face->handle;
    const double s = pixelSize, u = f->units_per_EM;
    m_ascent = roundedScale(s, f->bbox.yMax, u);
    m_lineHeight = roundedScale(s, double(f->bbox.yMax) - double(f->bbox.yMin), u);
    m_underlinePosition = roundedScale(s, f->underline_position, u);
    m_underlineThickness = std::int32_t(std::ceil(s * f->underline_thickness / u));
    // Room for an underline that would otherwise sit on the next line's first row.
    if (m_ascent - m_underlinePosition >= m_lineHeight)
        m_lineHeight += 1;
}

FTRenderCache::~FTRenderCache() = default;

const Glyph* FTRenderCache::render(std::uint32_t codePoint)
{
    const FT_Face f = m_face->handle;
    const FT_UInt index = FT_Get_Char_Index(f, codePoint);
    // Index 0 is the face's "missing" glyph: the character is not in the face.
    if (index == 0)
        return nullptr;
    // Hinting: the face's own instructions, never the automatic hinter.
    const FT_Int32 flags = FT_LOAD_RENDER | (m_hinting ? FT_LOAD_NO_AUTOHINT : FT_LOAD_NO_HINTING);
    if (FT_Load_Glyph(f, index, flags) != 0)
        return nullptr;
    const FT_GlyphSlot slot = f->glyph;
    Glyph glyph;
    glyph.advance = std::int32_t(slot->advance.x);
    glyph.top = slot->bitmap_top;
    glyph.left = slot->bitmap_left;
    if (!copyBitmap(slot->bitmap, glyph))
        return nullptr;
    return &(m_glyphs[codePoint] = std::move(glyph));
}

const Glyph* FTRenderCache::glyph(std::uint32_t codePoint)
{
    if (const auto found = m_glyphs.find(codePoint); found != m_glyphs.end())
        return &found->second;
    if (const Glyph* rendered = render(codePoint))
        return rendered;
    if (codePoint == kFallbackCharacter)
        return nullptr;
    return glyph(kFallbackCharacter);
}

} // namespace VQ::UIA
