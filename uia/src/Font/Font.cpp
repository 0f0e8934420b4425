/*
 * Implements Font on top of FreeType render caches obtained from FontManager. A font built from a
 * resource id or a named stream reads the font bytes, asks the manager for a render cache per
 * display scale and keeps the caches keyed by scale. All metrics and glyphs come from the cache of
 * the current scale, with fallbacks when there is none. Built on these, it measures UTF-8 text,
 * fits and shortens it, and draws it into a Picture with alignment, clipping and alpha blending of
 * glyph coverage.
 */
#include "VQ/UIA/Font/Font.h"

#include "Utf8.h"

#include "VQ/GP/IStorage.h"
#include "VQ/GP/ResourceStream.h"
#include "VQ/GP/Stream.h"
#include "VQ/GP/TextShortening.h"
#include "VQ/UIA/Font/FTRenderCache.h"
#include "VQ/UIA/Font/FontManager.h"
#include "VQ/UIA/Picture/ClipScope.h"
#include "VQ/UIA/Picture/PixelFormat.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace VQ::UIA {

namespace {

// A skin folder may hold anything under a font's name: larger files are not read.
constexpr std::int64_t kMaxFontBytes = 64 * 1024 * 1024;

// The rest of the stream from its position, or null when it cannot be read whole.
FontManager::tFontBytes readWhole(GP::Stream& stream)
{
    // Sizes the rest by seeking to the end and back, so the storage must be seekable. A seek
    // failure shows up as a failed state or as a negative or inverted range.
    GP::IStorage* storage = stream.storage();
    if (!storage || !storage->isOpen() || storage->state() == GP::IStorage::StateFailed)
        return nullptr;
    const std::int64_t start = storage->tell();
    storage->doSeek(0, GP::IStorage::OriginEnd);
    const std::int64_t end = storage->tell();
    storage->doSeek(start, GP::IStorage::OriginStart);
    if (start < 0 || end < start || end - start > kMaxFontBytes || storage->state() == GP::IStorage::StateFailed)
        return nullptr;
    try {
        // Allocating up to kMaxFontBytes can fail; that is treated like a short read.
        auto bytes = std::make_shared<std::vector<std::uint8_t>>(std::size_t(end - start));
        if (storage->read(bytes->data(), bytes->size()) != bytes->size())
            return nullptr;
        return bytes;
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

FontManager::tFontBytes readResource(std::int32_t resourceId)
{
    // Resource id 0 means no resource font.
    if (resourceId == 0)
        return nullptr;
    GP::ResourceStream stream;
    if (!stream.open(std::uint32_t(resourceId), Font::kResourceType))
        return nullptr;
    return readWhole(stream);
}

std::int32_t pixelSizeFor(float size, float scale)
{
    // Rounded to whole pixels; 10.4 at scale 1.5 gives 16. Sizes outside 1..4096 give 0, which
    // addCache takes as no cache.
    const double pixels = std::round(double(size) * double(scale));
    if (!(pixels >= 1.0 && pixels <= 4096.0))
        return 0;
    return std::int32_t(pixels);
}

std::int32_t roundedAdvance(std::int32_t advance)
{
    // 26.6 to whole pixels, ties to even.
    const std::int32_t whole = advance >> 6, rest = advance & 63;
    // Ties go to the even neighbour: 96 (1.5 px) gives 2, 160 (2.5 px) gives 2, and 161 gives 3.
    return whole + ((rest > 32 || (rest == 32 && (whole & 1))) ? 1 : 0);
}

} // namespace

Font::Font(std::int32_t resourceId, float size, std::uint32_t flags, FontManager& manager)
    : m_manager(manager), m_resourceId(resourceId), m_size(size), m_flags(flags), m_underline(flags & FlagUnderline),
      m_hinting(flags & FlagHinting)
{
    // Resource id 0 leaves the font without a cache, so metrics use their fallbacks.
    if (resourceId == 0)
        return;
    // The bytes are read only when the manager does not already hold this face.
    if (!m_manager.hasFace(resourceId))
        m_bytes = readResource(resourceId);
    addCache(1.0f);
}

Font::Font(std::int32_t resourceId, float size, std::uint32_t flags)
    : Font(resourceId, size, flags, FontManager::instance())
{
}

Font::Font(std::string name, GP::Stream& stream, float size, std::uint32_t flags, FontManager& manager)
    : m_manager(manager), m_name(std::move(name)), m_size(size), m_flags(flags), m_underline(flags & FlagUnderline),
      m_hinting(flags & FlagHinting)
{
    m_bytes = readWhole(stream);
    addCache(1.0f);
}

Font::Font(std::string name, GP::Stream& stream, float size, std::uint32_t flags)
    : Font(std::move(name), stream, size, flags, FontManager::instance())
{
}

Font::~Font() = default;

void Font::addCache(float scale)
{
    // Only a scale that already has a cache is skipped, so a scale that failed is tried again on a
    // later call.
    if (m_caches.count(scale))
        return;
    // Resource fonts are keyed by id, stream fonts by name.
    const FontManager::tFaceKey key = m_resourceId != 0 ? FontManager::tFaceKey(m_resourceId)
                                                        : FontManager::tFaceKey(m_name);
    const std::int32_t pixels = pixelSizeFor(m_size, scale);
    if (pixels == 0)
        return;
    if (auto cache = m_manager.renderCache(key, m_bytes, pixels, m_hinting))
        m_caches.emplace(scale, std::move(cache));
    // The manager keeps the bytes for the rest of the process.
    if (m_manager.hasFace(key))
        m_bytes.reset();
}

void Font::setScale(float scale)
{
    // Switching scale never removes caches; a scale without a cache makes the metrics below fall
    // back.
    if (scale == m_scale)
        return;
    m_scale = scale;
    addCache(scale);
}

std::shared_ptr<FTRenderCache> Font::renderCache() const
{
    const auto found = m_caches.find(m_scale);
    return found == m_caches.end() ? nullptr : found->second;
}

FTRenderCache* Font::currentCache() const
{
    const auto found = m_caches.find(m_scale);
    return found == m_caches.end() ? nullptr : found->second.get();
}

std::int32_t Font::lineHeight() const
{
    const FTRenderCache* cache = currentCache();
    // kLineHeightWithoutFace keeps layout going when no cache exists; the other metrics give 0.
    return cache ? cache->lineHeight() : kLineHeightWithoutFace;
}

std::int32_t Font::ascent() const
{
    const FTRenderCache* cache = currentCache();
    return cache ? cache->ascent() : 0;
}

std::int32_t Font::underlinePosition() const
{
    const FTRenderCache* cache = currentCache();
    return cache ? cache->underlinePosition() : 0;
}

std::int32_t Font::underlineThickness() const
{
    const FTRenderCache* cache = currentCache();
    return cache ? cache->underlineThickness() : 0;
}

const Glyph* Font::glyph(std::uint32_t codePoint) const
{
    FTRenderCache* cache = currentCache();
    return cache ? cache->glyph(codePoint) : nullptr;
}

std::int32_t Font::advance(std::uint32_t codePoint) const
{
    const Glyph* g = glyph(codePoint);
    return g ? roundedAdvance(g->advance) : 0;
}

std::int32_t Font::measureLine(std::string_view text, std::int32_t limit) const
{
    std::int32_t width = 0;
    // Stops at a line feed or once width reaches limit, so the result can pass limit by the last
    // advance.
    for (std::size_t at = 0; at < text.size() && width < limit;) {
        const auto c = Utf8::decode(text, at);
        if (c.codePoint == '\n')
            break;
        width += advance(c.codePoint);
        at += c.bytes;
    }
    return width;
}

std::int32_t Font::lineWidth(std::string_view text, std::int32_t byteCount) const
{
    // A negative byteCount, or one past the end, measures the whole text.
    if (byteCount >= 0 && std::size_t(byteCount) < text.size())
        text = text.substr(0, std::size_t(byteCount));
    return measureLine(text, INT32_MAX);
}

std::int32_t Font::maxLineWidth(std::string_view text) const
{
    std::int32_t widest = 0;
    for (std::size_t start = 0;;) {
        const std::size_t end = text.find('\n', start);
        // For "ab\n\ncd" the lines ab, an empty one and cd are measured, and a trailing line feed
        // adds an empty last line.
        widest = std::max(widest, lineWidth(text.substr(start, end == std::string_view::npos ? text.npos : end - start)));
        if (end == std::string_view::npos)
            return widest;
        start = end + 1;
    }
}

std::int32_t Font::alignmentOffset(std::string_view text, std::uint32_t flags, std::int32_t width) const
{
    if (flags & AlignLeft)
        return 0;
    // Measuring stops at width, which is enough to tell that the text does not fit.
    const std::int32_t measured = measureLine(text, width);
    if (measured >= width)
        return 0;
    // Centring rounds the leftover up: width 10 with measured 5 gives 3.
    return (flags & AlignRight) ? width - measured : (width - measured + 1) / 2;
}

std::int32_t Font::fitCount(std::string_view text, std::int32_t width, int mode) const
{
    if (width <= 0)
        return 0;
    std::int32_t used = 0;
    std::size_t at = 0;
    while (at < text.size()) {
        const auto c = Utf8::decode(text, at);
        if (c.codePoint == 0 || c.codePoint == '\n')
            break;
        const std::int32_t after = used + advance(c.codePoint);
        if (after > width) {
            // FitOverflowing always takes the glyph that crosses width. FitNearest takes it when
            // it overshoots by less than the gap it would leave: used 7, advance 5 and width 10
            // overshoot by 2 against a gap of 3, so it is taken.
            const bool include = mode == FitOverflowing || (mode == FitNearest && after - width < width - used);
            if (include)
                at += c.bytes;
            break;
        }
        used = after;
        at += c.bytes;
    }
    // The result is a byte count into text, not a glyph count.
    return std::int32_t(at);
}

std::string Font::shortenText(std::string_view text, std::int32_t width, int mode) const
{
    // GP::shortenText is given whole-line widths and a fitting measure that always uses FitInside.
    const GP::tTextMeasure measure{
        [this](std::string_view t) { return lineWidth(t); },
        [this](std::string_view t, std::int32_t w) { return fitCount(t, w, FitInside); }};
    return GP::shortenText(text, width, mode, measure);
}

void Font::drawGlyph(Picture& picture, std::int32_t x, std::int32_t baselineY, const Glyph& glyph,
                     std::uint32_t colour) const
{
    // The underline is drawn for each glyph with its rounded advance, before and regardless of the
    // alpha test below.
    if (m_underline)
        picture.fillRect(x, baselineY - underlinePosition(), roundedAdvance(glyph.advance), underlineThickness(),
                         colour);
    const std::uint32_t alpha = Pixel::alpha(colour);
    if (alpha == 0 || glyph.bitmap.empty() || !picture.pixels())
        return;
    const Picture::tRect area = picture.clip(); // the whole picture while clipping is off
    // Picture coordinates of the bitmap's first pixel; 64-bit so that no sum wraps.
    const std::int64_t left = std::int64_t(x) + glyph.left + picture.origin().x;
    const std::int64_t top = std::int64_t(baselineY) - glyph.top + picture.origin().y;
    // Columns and rows outside the clip area are cut here, so the loops touch only visible pixels.
    const std::int64_t firstColumn = std::max<std::int64_t>(0, area.left - left);
    const std::int64_t lastColumn = std::min<std::int64_t>(glyph.width, area.right - left);
    const std::int64_t firstRow = std::max<std::int64_t>(0, area.top - top);
    const std::int64_t lastRow = std::min<std::int64_t>(glyph.rows, area.bottom - top);
    const std::uint32_t r = Pixel::red(colour), g = Pixel::green(colour), b = Pixel::blue(colour);
    for (std::int64_t row = firstRow; row < lastRow; ++row) {
        const std::uint8_t* coverage = glyph.bitmap.data() + row * glyph.pitch;
        std::uint32_t* out = picture.row(std::int32_t(top + row));
        for (std::int64_t column = firstColumn; column < lastColumn; ++column) {
            // Coverage is scaled by the colour's alpha, so coverage 128 at alpha 255 gives weight
            // 128.
            const std::uint32_t weight = coverage[column] * alpha / 255;
            if (weight == 0)
                continue;
            std::uint32_t& target = out[left + column];
            // Blends in 1/256 steps: red 200 at weight 128 over red 0 gives (128*200)>>8 = 100.
            // The target's alpha grows by weight, capped at 255.
            const std::uint32_t p = target, rest = 256 - weight;
            target = Pixel::make(std::min<std::uint32_t>(Pixel::alpha(p) + weight, 255),
                                      (weight * r + Pixel::red(p) * rest) >> 8,
                                      (weight * g + Pixel::green(p) * rest) >> 8,
                                      (weight * b + Pixel::blue(p) * rest) >> 8);
        }
    }
}

void Font::drawText(Picture& picture, const Picture::tRect& rect, std::string_view text, std::uint32_t colour,
                    std::uint32_t flags, std::int32_t lineSpacing) const
{
    if (!currentCache() || text.empty() || rect.empty())
        return;
    // Drawing is clipped to rect until the scope ends.
    ClipScope scope(picture, rect);
    const std::int32_t height = lineHeight();
    const auto feeds = std::int64_t(std::count(text.begin(), text.end(), '\n'));
    // Block height is the lines at height each plus spacing between them; "a\nb\nc" with height 16
    // and spacing 2 gives 3*16 + 2*2 = 52.
    const std::int64_t total = (feeds + 1) * height + feeds * lineSpacing;
    std::int64_t baseline;
    if (flags & AlignBottom) {
        baseline = rect.bottom - total + ascent();
    } else {
        baseline = rect.top + ascent();
        if (!(flags & AlignTop))
            baseline += (rect.height() - total) / 2;
    }
    // Using <= lets a trailing line feed produce a final empty line; drawing stops once a baseline
    // falls below rect.
    for (std::size_t start = 0; start <= text.size() && baseline <= rect.bottom;) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos)
            end = text.size();
        const std::string_view line = text.substr(start, end - start);
        // Lines wholly above rect are skipped but still move the baseline.
        if (baseline + height >= rect.top) {
            std::int64_t pen = rect.left + alignmentOffset(line, flags, rect.width());
            for (std::size_t at = 0; at < line.size() && pen < rect.right;) {
                const auto c = Utf8::decode(line, at);
                at += c.bytes;
                // A code point with no glyph, even after the fallback character, is skipped
                // without moving the pen.
                if (const Glyph* g = glyph(c.codePoint)) {
                    drawGlyph(picture, std::int32_t(pen), std::int32_t(baseline), *g, colour);
                    pen += roundedAdvance(g->advance);
                }
            }
        }
        baseline += std::int64_t(height) + lineSpacing;
        start = end + 1;
    }
}

} // namespace VQ::UIA
