// Whatever a skin folder holds in place of a picture: decoding must fail
// cleanly or give a picture whose pixels can all be touched.
#include "VQ/GP/MemoryStorage.h"
#include "VQ/GP/Stream.h"
#include "VQ/UIA/Picture/Picture.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    VQ::GP::MemoryStorage storage;
    if (!storage.openReadOnly(data, size))
        return 0;
    VQ::GP::Stream stream(&storage);
    VQ::UIA::Picture picture;
    if (picture.load(stream, true)) {
        picture.setTopBottomSlicing(true);
        picture.setMarginTop(1);
        picture.setMarginBottom(1);
        picture.analyseSlices();
        picture.fillRect(-1, -1, picture.width() + 2, 2, 0x80FFFFFF);
    }
    return 0;
}
