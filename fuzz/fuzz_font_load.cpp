// Whatever a skin folder holds in place of a font: a font without render
// caches, or one that measures and draws, never a crash.
#include "VQ/GP/MemoryStorage.h"
#include "VQ/GP/Stream.h"
#include "VQ/UIA/Font/Font.h"
#include "VQ/UIA/Font/FontManager.h"
#include "VQ/UIA/Picture/Picture.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    VQ::GP::MemoryStorage storage;
    if (!storage.openReadOnly(data, size))
        return 0;
    VQ::GP::Stream stream(&storage);
    // A manager per input: the process-wide one would keep the first face under the name.
    VQ::UIA::FontManager manager;
    const std::uint32_t flags = size > 0 && (data[0] & 1) ? VQ::UIA::Font::FlagHinting : 0;
    VQ::UIA::Font font("skin/font.ttf", stream, 11.0f, flags | VQ::UIA::Font::FlagUnderline, manager);
    VQ::UIA::Picture picture;
    if (!picture.resize(64, 32))
        return 0;
    picture.fillAll(0xFF000000);
    font.drawText(picture, {0, 0, 64, 32}, "Wg?\xC3\xA9 0.2\n\xE4\xB8\x80x", 0xFFFFFFFF, 0, 1);
    font.setScale(1.75f);
    font.fitCount("Firmware", 30, VQ::UIA::Font::FitNearest);
    return 0;
}
