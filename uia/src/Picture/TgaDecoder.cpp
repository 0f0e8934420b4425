// Truevision TGA, true-colour images only (types 2 and 10), 16, 24 or 32 bits.
#include "PictureDecoders.h"

#include "VQ/GP/IStorage.h"
#include "VQ/UIA/Picture/Picture.h"
#include "VQ/UIA/Picture/PixelFormat.h"

#include <algorithm>
#include <array>
#include <new>
#include <vector>

namespace VQ::UIA::PictureDecoders {

namespace {

// The two accepted image types; descriptor bit 0x20 means rows are stored top first, otherwise the
// picture is flipped after reading.
constexpr std::uint8_t kUncompressedTrueColour = 2;
constexpr std::uint8_t kRunLengthTrueColour = 10;
constexpr std::uint8_t kTopLeftOrigin = 0x20;

// Only the header fields the decoder uses; the colour map's first index and the image origin are
// not kept.
struct tTgaHeader {
    std::uint8_t idLength = 0;
    std::uint8_t colourMapType = 0;
    std::uint8_t imageType = 0;
    std::uint16_t colourMapLength = 0;
    std::uint8_t colourMapEntryBits = 0;
    std::uint16_t width = 0;
    std::uint16_t height = 0;
    std::uint8_t pixelDepth = 0;
    std::uint8_t descriptor = 0;
};

std::uint16_t little16(const std::uint8_t* b)
{
    // Little-endian: the bytes {0x20, 0x03} give 800.
    return std::uint16_t(b[0] | (b[1] << 8));
}

bool readHeader(GP::IStorage& storage, tTgaHeader& header)
{
    // The header is always 18 bytes; a short read fails the decode.
    std::array<std::uint8_t, 18> b{};
    if (storage.read(b.data(), b.size()) != b.size())
        return false;
    header.idLength = b[0];
    header.colourMapType = b[1];
    header.imageType = b[2];
    header.colourMapLength = little16(&b[5]);
    header.colourMapEntryBits = b[7];
    header.width = little16(&b[12]);
    header.height = little16(&b[14]);
    header.pixelDepth = b[16];
    header.descriptor = b[17];
    return true;
}

bool skip(GP::IStorage& storage, std::uint64_t count)
{
    // Discards by reading in chunks of up to 512 bytes; any short read returns false.
    std::array<std::uint8_t, 512> scratch{};
    while (count > 0) {
        const std::uint64_t chunk = std::min<std::uint64_t>(count, scratch.size());
        if (storage.read(scratch.data(), chunk) != chunk)
            return false;
        count -= chunk;
    }
    return true;
}

std::uint32_t convert(const std::uint8_t* p, int bytesPerPixel)
{
    switch (bytesPerPixel) {
    case 2: {
        // Sixteen bits hold three 5-bit channels with red highest; each is shifted up by 3, so 31
        // becomes 248. The top bit is ignored and alpha is 255, except that a value of 0 becomes
        // an all-zero pixel with alpha 0.
        const std::uint32_t v = std::uint32_t(p[0] | (p[1] << 8));
        if (v == 0)
            return 0;
        return Pixel::make(255, ((v >> 10) & 31) << 3, ((v >> 5) & 31) << 3, (v & 31) << 3);
    }
    // Stored byte order is blue, green, red, with alpha fourth in 32-bit data.
    case 3:
        return Pixel::make(255, p[2], p[1], p[0]);
    default:
        return Pixel::make(p[3], p[2], p[1], p[0]);
    }
}

bool readUncompressed(GP::IStorage& storage, Picture& picture, int bytesPerPixel)
{
    // Rows are read in stored order into picture rows from the top; decodeTga flips the picture
    // afterwards for bottom-first files.
    std::vector<std::uint8_t> line(std::size_t(picture.width()) * std::size_t(bytesPerPixel));
    for (std::int32_t y = 0; y < picture.height(); ++y) {
        if (storage.read(line.data(), line.size()) != line.size())
            return false;
        std::uint32_t* out = picture.row(y);
        for (std::int32_t x = 0; x < picture.width(); ++x)
            out[x] = convert(&line[std::size_t(x) * std::size_t(bytesPerPixel)], bytesPerPixel);
    }
    return true;
}

// Packets may run across rows; one that runs past the last pixel is cut.
bool readRunLength(GP::IStorage& storage, Picture& picture, int bytesPerPixel)
{
    const std::size_t total = std::size_t(picture.width()) * std::size_t(picture.height());
    std::uint32_t* pixels = picture.pixels();
    std::array<std::uint8_t, 128 * 4> packet{};
    std::size_t done = 0;
    while (done < total) {
        std::uint8_t header = 0;
        if (storage.read(&header, 1) != 1)
            return false;
        // High bit set means a run of header-127 copies of one pixel (0x83 gives 4); otherwise
        // header+1 raw pixels follow (0x03 gives 4). A packet therefore holds at most 128 pixels,
        // which fits the buffer.
        const std::size_t count = (header & 0x80) ? std::size_t(header - 127) : std::size_t(header + 1);
        const std::size_t kept = std::min(count, total - done);
        if (header & 0x80) {
            if (storage.read(packet.data(), std::uint64_t(bytesPerPixel)) != std::uint64_t(bytesPerPixel))
                return false;
            std::fill_n(pixels + done, kept, convert(packet.data(), bytesPerPixel));
        } else {
            // All count raw pixels are read even when fewer are kept, so the stream ends exactly
            // after the whole packet.
            const std::uint64_t bytes = count * std::uint64_t(bytesPerPixel);
            if (storage.read(packet.data(), bytes) != bytes)
                return false;
            for (std::size_t i = 0; i < kept; ++i)
                pixels[done + i] = convert(&packet[i * std::size_t(bytesPerPixel)], bytesPerPixel);
        }
        done += kept;
    }
    return true;
}

} // namespace

bool decodeTga(Picture& picture, GP::IStorage& storage, bool checkAlpha)
{
    tTgaHeader header;
    if (!readHeader(storage, header))
        return false;
    if (header.imageType != kUncompressedTrueColour && header.imageType != kRunLengthTrueColour)
        return false;
    if (header.pixelDepth != 16 && header.pixelDepth != 24 && header.pixelDepth != 32)
        return false;
    // A zero size is no picture; any other colour-map type is no TGA.
    if (header.colourMapType > 1 || !acceptableSize(header.width, header.height))
        return false;
    std::uint64_t skipped = header.idLength;
    if (header.colourMapType == 1)
        skipped += std::uint64_t(header.colourMapLength) * ((header.colourMapEntryBits + 7u) / 8u);
    if (!skip(storage, skipped))
        return false;
    if (!picture.resize(header.width, header.height, false))
        return false;
    // 16, 24 or 32 bits give 2, 3 or 4 bytes.
    const int bytesPerPixel = header.pixelDepth / 8;
    bool complete = false;
    try {
        complete = header.imageType == kUncompressedTrueColour ? readUncompressed(storage, picture, bytesPerPixel)
                                                               : readRunLength(storage, picture, bytesPerPixel);
    } catch (const std::bad_alloc&) {
        return false;
    }
    if (!complete)
        return false;
    if (!(header.descriptor & kTopLeftOrigin))
        picture.flipVertically();
    // 24-bit data is always opaque; 16- and 32-bit data are scanned, and a zero 16-bit pixel
    // counts as translucent.
    picture.setHasAlpha(checkAlpha && bytesPerPixel != 3 && anyTranslucent(picture));
    return true;
}

} // namespace VQ::UIA::PictureDecoders
