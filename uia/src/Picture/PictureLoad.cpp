/*
 * Loads a picture from a stream by trying the PNG, JPEG and TGA decoders in turn, each from the
 * same starting position. It also holds the scan that the PNG and TGA decoders run to find out
 * whether any pixel is less than fully opaque.
 */
#include "PictureDecoders.h"

#include "VQ/GP/IStorage.h"
#include "VQ/GP/Stream.h"
#include "VQ/UIA/Picture/Picture.h"
#include "VQ/UIA/Picture/PixelFormat.h"

namespace VQ::UIA {

bool PictureDecoders::anyTranslucent(const Picture& picture)
{
    // Widened before multiplying so that large sizes do not overflow int; a zero width or height
    // gives a count of zero and the result false.
    const std::size_t count = std::size_t(picture.width()) * std::size_t(picture.height());
    const std::uint32_t* pixels = picture.pixels();
    for (std::size_t i = 0; i < count; ++i)
        if (Pixel::alpha(pixels[i]) != 255)
            return true;
    return false;
}

bool Picture::load(GP::Stream& stream, bool checkAlpha)
{
    // The decoders read the storage directly, so it must exist and be open; the start position is
    // kept for rewinding between attempts.
    GP::IStorage* storage = stream.storage();
    if (!storage || !storage->isOpen())
        return false;
    const std::int64_t start = storage->tell();
    if (start < 0)
        return false;
    // Each decoder sets hasAlpha itself when asked to check it.
    setHasAlpha(false);
    if (PictureDecoders::decodePng(*this, *storage, checkAlpha))
        return true;
    // Rewinds so the next decoder sees the same bytes the failed one began with; decodeJpeg is not
    // given checkAlpha.
    storage->doSeek(start, GP::IStorage::OriginStart);
    setHasAlpha(false);
    if (PictureDecoders::decodeJpeg(*this, *storage))
        return true;
    storage->doSeek(start, GP::IStorage::OriginStart);
    setHasAlpha(false);
    return PictureDecoders::decodeTga(*this, *storage, checkAlpha);
}

} // namespace VQ::UIA
