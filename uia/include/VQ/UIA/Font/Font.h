#pragma once
// A TrueType face at a size: measures UTF-8 text, fits it into widths and
// draws aligned, multi-line text into pictures, with one render cache per
// scale factor it has been given.
#include "VQ/UIA/Picture/Picture.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace VQ::GP {
class Stream;
}

namespace VQ::UIA {

class FontManager;
class FTRenderCache;
struct Glyph;

class Font {
public:
    // Flags of a font description; bold and italic are carried, not applied.
    enum eFlags : std::uint32_t {
        FlagBold = 0x1,
        FlagItalic = 0x2,
        FlagUnderline = 0x4,
        FlagNamedByFamily = 0x8,
        FlagHinting = 0x10,
    };
    // drawText: horizontal 0x1 right, 0x1000 left, neither centred; vertical
    // 0x10 bottom, 0x100 top, neither centred.
    enum eAlignment : std::uint32_t {
        AlignRight = 0x1,
        AlignLeft = 0x1000,
        AlignBottom = 0x10,
        AlignTop = 0x100,
    };
    // fitCount: whether the character that crosses the width counts.
    enum eFitMode : int {
        FitNearest = 0, // when it overshoots by less than the room left before it
        FitInside = 1,
        FitOverflowing = 2,
    };
    static constexpr std::int32_t kLineHeightWithoutFace = 10;
    static constexpr const char* kResourceType = "TTFD";

    // The face of the embedded resource "TTFD" #id; id 0 loads no face.
    Font(std::int32_t resourceId, float size, std::uint32_t flags, FontManager& manager);
    Font(std::int32_t resourceId, float size, std::uint32_t flags);
    // The whole stream is the font file, kept under `name`.
    Font(std::string name, GP::Stream& stream, float size, std::uint32_t flags, FontManager& manager);
    Font(std::string name, GP::Stream& stream, float size, std::uint32_t flags);
    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    void setScale(float scale);
    float scale() const { return m_scale; }
    float size() const { return m_size; }
    // The description's flags as given, bold and italic included.
    std::uint32_t flags() const { return m_flags; }
    bool underline() const { return m_underline; }
    bool hinting() const { return m_hinting; }
    // The render cache of the current scale; null without one.
    std::shared_ptr<FTRenderCache> renderCache() const;

    std::int32_t lineHeight() const;
    std::int32_t ascent() const;
    std::int32_t underlinePosition() const;
    std::int32_t underlineThickness() const;

    const Glyph* glyph(std::uint32_t codePoint) const;
    // The advance in whole pixels, rounded to nearest with ties to even.
    std::int32_t advance(std::uint32_t codePoint) const;
    // Up to the first line feed; byteCount -1 means to the end.
    std::int32_t lineWidth(std::string_view text, std::int32_t byteCount = -1) const;
    std::int32_t maxLineWidth(std::string_view text) const;
    std::int32_t alignmentOffset(std::string_view text, std::uint32_t flags, std::int32_t width) const;
    // Bytes of the text's first line that fit into `width`.
    std::int32_t fitCount(std::string_view text, std::int32_t width, int mode) const;
    // The platform base's text shortening (GP::shortenText) with this font's
    // measures at its current scale; width in device pixels.
    std::string shortenText(std::string_view text, std::int32_t width, int mode) const;

    void drawText(Picture& picture, const Picture::tRect& rect, std::string_view text, std::uint32_t colour,
                  std::uint32_t flags, std::int32_t lineSpacing) const;
    void drawGlyph(Picture& picture, std::int32_t x, std::int32_t baselineY, const Glyph& glyph,
                   std::uint32_t colour) const;

private:
    void addCache(float scale);
    // The render cache of the current scale without sharing it; null without one.
    FTRenderCache* currentCache() const;
    // Measures a line until it reaches `limit`.
    std::int32_t measureLine(std::string_view text, std::int32_t limit) const;

    FontManager& m_manager;
    std::map<float, std::shared_ptr<FTRenderCache>> m_caches;
    std::int32_t m_resourceId = 0;
    std::string m_name;
    std::shared_ptr<const std::vector<std::uint8_t>> m_bytes;
    float m_size;
    std::uint32_t m_flags;
    float m_scale = 1.0f;
    bool m_underline;
    bool m_hinting;
};

using FontPtr = std::shared_ptr<Font>;

} // namespace VQ::UIA
