// PNG through libpng: every colour type becomes 8-bit BGRA in place.
#include "PictureDecoders.h"

#include "VQ/GP/IStorage.h"
#include "VQ/UIA/Picture/Picture.h"

#include <png.h>

#include <csetjmp>
#include <new>
#include <vector>

namespace VQ::UIA::PictureDecoders {

namespace {

void readFromStorage(png_structp png, png_bytep data, png_size_t length)
{
    auto* storage = static_cast<GP::IStorage*>(png_get_io_ptr(png));
    if (storage->read(data, length) != length)
        png_error(png, "truncated");
}

void ignoreWarning(png_structp, png_const_charp) {}

void failDecoding(png_structp png, png_const_charp)
{
    png_longjmp(png, 1);
}

// Owns libpng's read and info structures.
class PngReader {
public:
    PngReader()
    {
        m_png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, failDecoding, ignoreWarning);
        if (m_png)
            m_info = png_create_info_struct(m_png);
    }
    ~PngReader() { png_destroy_read_struct(&m_png, m_info ? &m_info : nullptr, nullptr); }
    PngReader(const PngReader&) = delete;
    PngReader& operator=(const PngReader&) = delete;

    bool valid() const { return m_png && m_info; }
    png_structp png() const { return m_png; }
    png_infop info() const { return m_info; }

    // Row pointers into the picture; kept here so that nothing with a
    // destructor lives in the frame that libpng may jump out of.
    std::vector<png_bytep> rows;

private:
    png_structp m_png = nullptr;
    png_infop m_info = nullptr;
};

enum class eResult { Failed, Decoded };

// Sets up the transformations that turn the colour type into BGRA; false
// for colour types that are not handled.
bool chooseTransformations(png_structp png, png_infop info, bool& mayHaveAlpha)
{
    const int colourType = png_get_color_type(png, info);
    const bool transparency = png_get_valid(png, info, PNG_INFO_tRNS) != 0;
    if (transparency)
        png_set_tRNS_to_alpha(png);
    png_set_strip_16(png);
    switch (colourType) {
    case PNG_COLOR_TYPE_GRAY:
        png_set_expand_gray_1_2_4_to_8(png);
        png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
        png_set_gray_to_rgb(png);
        break;
    case PNG_COLOR_TYPE_GRAY_ALPHA:
        png_set_gray_to_rgb(png);
        break;
    case PNG_COLOR_TYPE_RGB:
        png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
        png_set_bgr(png);
        break;
    case PNG_COLOR_TYPE_RGB_ALPHA:
        png_set_bgr(png);
        break;
    case PNG_COLOR_TYPE_PALETTE:
        png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
        png_set_palette_to_rgb(png);
        png_set_bgr(png);
        break;
    default:
        return false;
    }
    // A transparency chunk gives grey and RGB pictures real alpha too.
    mayHaveAlpha = colourType == PNG_COLOR_TYPE_PALETTE || colourType == PNG_COLOR_TYPE_GRAY_ALPHA
        || colourType == PNG_COLOR_TYPE_RGB_ALPHA || transparency;
    return true;
}

// libpng reports errors by jumping back here: nothing in this frame needs
// destroying, and what is changed after setjmp lives outside it.
eResult readPng(PngReader& reader, Picture& picture, GP::IStorage& storage, bool& mayHaveAlpha)
{
    png_structp png = reader.png();
    png_infop info = reader.info();
    if (setjmp(png_jmpbuf(png)))
        return eResult::Failed;
    png_set_read_fn(png, &storage, readFromStorage);
    png_set_user_limits(png, std::uint32_t(kMaxSide), std::uint32_t(kMaxSide));
    png_read_info(png, info);
    const png_uint_32 width = png_get_image_width(png, info);
    const png_uint_32 height = png_get_image_height(png, info);
    if (!acceptableSize(width, height) || !chooseTransformations(png, info, mayHaveAlpha))
        return eResult::Failed;
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    if (png_get_rowbytes(png, info) != std::size_t(width) * 4)
        return eResult::Failed;
    if (!picture.resize(std::int32_t(width), std::int32_t(height), false))
        return eResult::Failed;
    reader.rows.resize(height);
    for (png_uint_32 y = 0; y < height; ++y)
        reader.rows[y] = reinterpret_cast<png_bytep>(picture.row(std::int32_t(y)));
    png_read_image(png, reader.rows.data());
    png_read_end(png, nullptr);
    return eResult::Decoded;
}

} // namespace

bool decodePng(Picture& picture, GP::IStorage& storage, bool checkAlpha)
{
    PngReader reader;
    if (!reader.valid())
        return false;
    bool mayHaveAlpha = false;
    try {
        if (readPng(reader, picture, storage, mayHaveAlpha) != eResult::Decoded)
            return false;
    } catch (const std::bad_alloc&) {
        return false;
    }
    picture.setHasAlpha(checkAlpha && mayHaveAlpha && anyTranslucent(picture));
    return true;
}

} // namespace VQ::UIA::PictureDecoders
