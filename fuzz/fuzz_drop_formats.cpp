// What other programs hand us by drop or clipboard: the file-drop block, text
// blocks, uri-lists and object references. Whatever is accepted must come
// back unchanged through our own writer, and a reference only ever names an
// object this process registered.
#include "VQ/UIA/DragDrop/FileListClipBoardFormat.h"
#include "VQ/UIA/DragDrop/InternalClipBoardFormat.h"
#include "VQ/UIA/DragDrop/InternalObjects.h"
#include "VQ/UIA/DragDrop/TextClipBoardFormat.h"
#include "VQ/UIA/DragDrop/UriList.h"

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace {

using namespace VQ::UIA;

// Checks that the writer's output is a fixed point: the bytes written from an accepted input must
// be accepted again, at exactly their own length, and must write back byte for byte. The input
// itself may differ from what is written.
template <typename TFormat>
void roundTrip(const std::uint8_t* bytes, std::size_t size)
{
    TFormat read;
    if (!read.setFromBytes(bytes, size))
        return;
    std::vector<std::uint8_t> written(read.byteSize());
    read.writeBytes(written.data());
    TFormat again;
    if (!again.setFromBytes(written.data(), written.size()) || again.byteSize() != written.size())
        __builtin_trap();
    std::vector<std::uint8_t> rewritten(again.byteSize());
    again.writeBytes(rewritten.data());
    if (rewritten != written)
        __builtin_trap();
}

// Paths read with host "fuzzhost", written back as a uri-list and read again must give the same
// paths, with a dropped count of zero.
void uriList(const std::uint8_t* bytes, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(bytes), size);
    const auto parsed = UriList::toPaths(text, "fuzzhost");
    const auto again = UriList::toPaths(UriList::fromPaths(parsed.paths), "fuzzhost");
    if (again.paths != parsed.paths || again.dropped != 0)
        __builtin_trap();
}

void objectReference(const std::uint8_t* bytes, std::size_t size)
{
    // Both statics are set up on the first call only, so one object stays registered for the whole
    // run.
    static const int registered = 0;
    static const auto registration = InternalObjects::registerObject(&registered);
    InternalClipBoardFormat reference("fuzz.object");
    if (!reference.setFromBytes(bytes, size))
        return;
    // Whatever word the input decodes to may resolve to nothing or to that one object, never to
    // anything else.
    const int* found = InternalObjects::find<int>(reference.objectWord());
    if (found && found != &registered)
        __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // An empty input has no selector byte.
    if (size == 0)
        return 0;
    const std::uint8_t* bytes = data + 1;
    const std::size_t rest = size - 1;
    // The first byte picks the target and the rest is its input; for example 0x07 gives 7 % 4 = 3,
    // the object reference.
    switch (data[0] % 4) {
    case 0: roundTrip<FileListClipBoardFormat>(bytes, rest); break;
    case 1: roundTrip<TextClipBoardFormat>(bytes, rest); break;
    case 2: uriList(bytes, rest); break;
    default: objectReference(bytes, rest); break;
    }
    return 0;
}
