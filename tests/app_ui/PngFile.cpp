/*
 * Writes a picture to disk as a non-interlaced 8-bit RGBA PNG through libpng, and returns false if
 * the file or the libpng structures cannot be created or libpng reports an error. The file handle
 * and the libpng write structures are owned by RAII holders, so every early return closes the file
 * and frees the libpng state. Pixels are repacked one row at a time into a single reused buffer.
 */
#include "PngFile.h"

#include <png.h>

#include <cstdio>
#include <memory>
#include <vector>

namespace VQ::MQ4DUO::WizardTest {

namespace {

struct tFileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

struct tWriter {
    png_structp png = nullptr;
    png_infop info = nullptr;
    ~tWriter() { png_destroy_write_struct(&png, &info); }
};

} // namespace

bool savePng(const UIA::Picture& picture, const std::filesystem::path& path)
{
    // std::filesystem::create_directories without an error_code throws, rather than returning
    // false, when the folder cannot be made.
    std::filesystem::create_directories(path.parent_path());
    std::unique_ptr<std::FILE, tFileCloser> file(std::fopen(path.c_str(), "wb"));
    if (!file)
        return false;
    tWriter writer;
    writer.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!writer.png)
        return false;
    writer.info = png_create_info_struct(writer.png);
    if (!writer.info)
        return false;
    std::vector<png_byte> row(std::size_t(picture.width()) * 4);
    // libpng reports errors by longjmp back to this point; the function then returns false, and
    // the holders release the file and the structures.
    if (setjmp(png_jmpbuf(writer.png)))
        return false;
    png_init_io(writer.png, file.get());
    png_set_IHDR(writer.png, writer.info, png_uint_32(picture.width()), png_uint_32(picture.height()), 8,
                 PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(writer.png, writer.info);
    for (std::int32_t y = 0; y < picture.height(); ++y) {
        const std::uint32_t* in = picture.row(y);
        for (std::int32_t x = 0; x < picture.width(); ++x) {
            // Each pixel is read as 0xAARRGGBB and written as R, G, B, A bytes; for example,
            // 0xFFF2F2F2 becomes F2 F2 F2 FF.
            const std::uint32_t p = in[x];
            png_byte* out = &row[std::size_t(x) * 4];
            out[0] = png_byte(p >> 16);
            out[1] = png_byte(p >> 8);
            out[2] = png_byte(p);
            out[3] = png_byte(p >> 24);
        }
        png_write_row(writer.png, row.data());
    }
    png_write_end(writer.png, writer.info);
    return true;
}

} // namespace VQ::MQ4DUO::WizardTest
