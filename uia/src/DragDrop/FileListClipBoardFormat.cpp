/*
 * Converts between a list of UTF-16 paths and a file-list block. The block starts with a header
 * whose first little-endian 32-bit word is the byte offset of the names, and whose word at byte 16
 * is nonzero when the names use two-byte units. After that come zero-terminated names and one
 * empty name that ends the list. Importing accepts narrow and wide names and fills m_paths, while
 * writing always produces the wide form with the names right after the header. A caller sizes the
 * destination with byteSize() before writeBytes(), which relies on exactly that size.
 */
#include "VQ/UIA/DragDrop/FileListClipBoardFormat.h"

#include "src/DragDrop/ByteOrder.h"
#include "src/DragDrop/Utf16.h"
#include "VQ/GP/Report.h"
#include "VQ/UIA/DragDrop/ClipBoardFormatHandle.h"

#include <optional>
#include <string_view>

namespace VQ::UIA {
namespace {

constexpr std::size_t kWideFlagOffset = 16;

// The names from `at` on; none when one runs past the block's end or the
// closing empty name is missing.
template <typename Unit, typename Read>
std::optional<std::vector<std::basic_string<Unit>>> readNames(const std::uint8_t* bytes, std::size_t size,
                                                               std::size_t at, Read read)
{
    // For example, the wide units a,0,b,0,0 give {"a","b"}. A leading zero unit gives an empty
    // list, and units that run out before an empty name give none.
    std::vector<std::basic_string<Unit>> names;
    std::basic_string<Unit> name;
    for (; at + sizeof(Unit) <= size; at += sizeof(Unit)) {
        const Unit unit = read(bytes + at);
        if (unit != 0) {
            name.push_back(unit);
            continue;
        }
        if (name.empty())
            return names;
        names.push_back(std::move(name));
        name.clear();
    }
    return std::nullopt;
}

} // namespace

FileListClipBoardFormat::FileListClipBoardFormat() : ClipBoardFormat(ClipBoardFormatId::kFileList) {}

FileListClipBoardFormat::FileListClipBoardFormat(std::vector<std::u16string> paths)
    : ClipBoardFormat(ClipBoardFormatId::kFileList), m_paths(std::move(paths))
{
}

bool FileListClipBoardFormat::importFrom(const ByteBlock& medium)
{
    return setFromBytes(medium.data(), medium.size());
}

bool FileListClipBoardFormat::setFromBytes(const std::uint8_t* bytes, std::size_t byteCount)
{
    // Cleared first so that a rejected block leaves an empty list and a zero dropped count.
    m_paths.clear();
    m_droppedNames = 0;
    if (byteCount < kHeaderSize)
        return false;
    const std::size_t offset = DETAIL::readLe32(bytes);
    // The names must start after the header and inside the block; an offset equal to byteCount
    // leaves nothing to read.
    if (offset < kHeaderSize || offset >= byteCount)
        return false;
    if (DETAIL::readLe32(bytes + kWideFlagOffset) != 0) {
        auto names = readNames<char16_t>(bytes, byteCount, offset, DETAIL::readUnit);
        if (!names)
            return false;
        m_paths = std::move(*names);
        return true;
    }
    auto names = readNames<char>(bytes, byteCount, offset, [](const std::uint8_t* at) { return char(*at); });
    if (!names)
        return false;
    // Narrow names are UTF-8 here; a name that is not cannot be held as the
    // same path, so it is left out rather than changed.
    for (const std::string& narrow : *names) {
        if (auto wide = DETAIL::strictUtf16FromUtf8(narrow))
            m_paths.push_back(std::move(*wide));
        else
            ++m_droppedNames;
    }
    if (m_droppedNames)
        GP::report(1, "file list: %zu name(s) that are not UTF-8 left out\n", m_droppedNames);
    return true;
}

std::size_t FileListClipBoardFormat::byteSize() const
{
    // Header plus the closing empty name, then two bytes per unit and a two-byte terminator per
    // path: {"ab"} takes kHeaderSize + 2 + 6.
    std::size_t size = kHeaderSize + 2;
    for (const std::u16string& path : m_paths)
        size += 2 * path.size() + 2;
    return size;
}

void FileListClipBoardFormat::writeBytes(std::uint8_t* destination) const
{
    // Zero-filling supplies every terminator and the unused header words, so the loop below only
    // has to skip two bytes after each name.
    std::fill(destination, destination + byteSize(), std::uint8_t(0));
    DETAIL::writeLe32(destination, kHeaderSize);
    DETAIL::writeLe32(destination + kWideFlagOffset, 1);
    std::uint8_t* at = destination + kHeaderSize;
    for (const std::u16string& path : m_paths) {
        for (char16_t unit : path) {
            DETAIL::writeUnit(at, unit);
            at += 2;
        }
        at += 2;
    }
}

} // namespace VQ::UIA
