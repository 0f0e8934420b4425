/*
 * Saves a picture as an 8-bit RGBA PNG through libpng. writePng checks the picture and opens the
 * file. It then hands the libpng handles, the file and a row buffer it owns to writeRows, which
 * writes the header and then converts each 0xAARRGGBB row to R, G, B, A bytes and writes it. The
 * file is closed on every path, and it is removed when either the write or the close fails.
 */
#include "PngFile.h"

#include "VQ/UIA/Picture/Picture.h"

#include <png.h>

#include <cstdio>
#include <memory>
#include <vector>

namespace VQ::VWL::View {

namespace {

struct tFileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

// Owns the write and info structures for the length of one write.
class PngWriteHandles {
public:
    PngWriteHandles() : m_png(png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr))
    {
        if (m_png)
            m_info = png_create_info_struct(m_png);
    }
    // A null is passed for each structure that was never created, so a half-built pair is still
    // freed.
    ~PngWriteHandles() { png_destroy_write_struct(m_png ? &m_png : nullptr, m_info ? &m_info : nullptr); }
    PngWriteHandles(const PngWriteHandles&) = delete;
    PngWriteHandles& operator=(const PngWriteHandles&) = delete;

    bool ok() const { return m_png && m_info; }
    png_structp png() const { return m_png; }
    png_infop info() const { return m_info; }

private:
    png_structp m_png = nullptr;
    png_infop m_info = nullptr;
};

// 0xAARRGGBB to R, G, B, A bytes.
void toRgba(const std::uint32_t* pixels, std::int32_t width, png_byte* row)
{
    for (std::int32_t x = 0; x < width; ++x) {
        const std::uint32_t p = pixels[x];
        // Example: 0x80FF4020 becomes the bytes FF 40 20 80.
        row[std::size_t(x) * 4 + 0] = png_byte(p >> 16);
        row[std::size_t(x) * 4 + 1] = png_byte(p >> 8);
        row[std::size_t(x) * 4 + 2] = png_byte(p);
        row[std::size_t(x) * 4 + 3] = png_byte(p >> 24);
    }
}

// The row buffer belongs to the caller: libpng reports errors by longjmp,
// which must not skip a destructor here.
bool writeRows(PngWriteHandles& handles, std::FILE* file, const UIA::Picture& picture, png_byte* row)
{
    // setjmp returns nonzero when libpng jumps back here after an error, and the write then
    // reports false.
    if (setjmp(png_jmpbuf(handles.png())))
        return false;
    png_init_io(handles.png(), file);
    png_set_IHDR(handles.png(), handles.info(), png_uint_32(picture.width()), png_uint_32(picture.height()), 8,
                 PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(handles.png(), handles.info());
    for (std::int32_t y = 0; y < picture.height(); ++y) {
        toRgba(picture.row(y), picture.width(), row);
        png_write_row(handles.png(), row);
    }
    png_write_end(handles.png(), nullptr);
    return true;
}

} // namespace

bool writePng(const UIA::Picture& picture, const std::string& path)
{
    // A picture with no area or no pixels is refused before any file is created.
    if (picture.width() <= 0 || picture.height() <= 0 || !picture.pixels())
        return false;
    std::unique_ptr<std::FILE, tFileCloser> file(std::fopen(path.c_str(), "wb"));
    if (!file)
        return false;
    PngWriteHandles handles;
    // Four bytes per pixel: a width of 627 needs 2508 bytes.
    std::vector<png_byte> row(std::size_t(picture.width()) * 4);
    const bool ok = handles.ok() && writeRows(handles, file.get(), picture, row.data());
    // release() comes before fclose so the deleter cannot close the file a second time. The fclose
    // result counts, because buffered data is only flushed at that point.
    const bool closed = std::fclose(file.release()) == 0;
    if (!ok || !closed)
        std::remove(path.c_str());
    return ok && closed;
}

} // namespace VQ::VWL::View
