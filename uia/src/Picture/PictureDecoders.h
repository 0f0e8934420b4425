#pragma once
// The decoders behind Picture::load. Each reads from the storage's current
// position and returns false on anything it cannot decode.
#include <cstdint>

namespace VQ::GP {
class IStorage;
}

namespace VQ::UIA {

class Picture;

namespace PictureDecoders {

// Files from a skin folder may claim any size: larger pictures are refused
// before anything is allocated for them.
constexpr std::int64_t kMaxSide = 16384;
constexpr std::int64_t kMaxPixels = std::int64_t(1) << 26;

inline bool acceptableSize(std::int64_t width, std::int64_t height)
{
    return width > 0 && height > 0 && width <= kMaxSide && height <= kMaxSide && width * height <= kMaxPixels;
}

bool decodePng(Picture& picture, GP::IStorage& storage, bool checkAlpha);
bool decodeJpeg(Picture& picture, GP::IStorage& storage);
bool decodeTga(Picture& picture, GP::IStorage& storage, bool checkAlpha);

// True when some pixel has alpha below 255.
bool anyTranslucent(const Picture& picture);

} // namespace PictureDecoders

} // namespace VQ::UIA
