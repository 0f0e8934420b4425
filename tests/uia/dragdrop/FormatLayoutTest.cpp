// Byte layouts of the formats against blocks worked out by hand, round trips,
// and blocks another program may have written wrongly.
#include "VQ/UIA/DragDrop/ClipBoardFormatHandle.h"
#include "VQ/UIA/DragDrop/FileListClipBoardFormat.h"
#include "VQ/UIA/DragDrop/InternalFormatNames.h"
#include "VQ/UIA/DragDrop/TextClipBoardFormat.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace VQ::UIA {
namespace {

// Exports the format and checks in the same step that the written block is as long as byteSize()
// says. The block is returned even when export fails, so the caller's comparison still shows what
// was written.
ByteBlock exported(const ClipBoardFormat& format)
{
    ByteBlock block;
    EXPECT_TRUE(format.exportTo(block));
    EXPECT_EQ(block.size(), format.byteSize());
    return block;
}

// Builds a 20-byte file-drop header that is all zeros except byte 0 (offset) and byte 16 (wide
// flag). Only the low byte of each value is stored, so the tests keep to values below 256, such as
// 4, 20, 22 and 200.
ByteBlock header(std::uint32_t offset, std::uint32_t wide)
{
    ByteBlock block(20, 0);
    block[0] = static_cast<std::uint8_t>(offset);
    block[16] = static_cast<std::uint8_t>(wide);
    return block;
}

// The left block is taken by value, so joining a header to the name bytes copies it once and then
// appends the right block.
ByteBlock operator+(ByteBlock a, const ByteBlock& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Two standard names must map to the fixed ids 13 and 15. Any other name gets an id of at least
// 0xC000 that is the same on every lookup, and nameOf() maps it back. 0xBFFF lies just below that
// range and has no name.
TEST(FormatHandle, StandardNamesHaveFixedIdsAndOthersAStableIdFromC000)
{
    EXPECT_EQ(ClipBoardFormatHandle("velmora.unicodetext").id(), 13);
    EXPECT_EQ(ClipBoardFormatHandle("velmora.filelist").id(), 15);
    const ClipBoardFormatHandle a("test.handle.a");
    const ClipBoardFormatHandle b("test.handle.b");
    EXPECT_GE(a.id(), 0xC000);
    EXPECT_NE(a.id(), b.id());
    EXPECT_EQ(ClipBoardFormatHandle("test.handle.a").id(), a.id());
    EXPECT_EQ(ClipBoardFormatHandle::nameOf(b.id()), "test.handle.b");
    EXPECT_EQ(ClipBoardFormatHandle::nameOf(0xBFFF), std::nullopt);
}

TEST(InternalFormatNamesTest, IdsCountUpFromAnFnvBaseAndRepeatForTheSameName)
{
    // FNV-1a 64 of the empty text is the offset basis; the base is the hash
    // of a fixed text, so it is neither 0 nor that basis.
    EXPECT_NE(InternalFormatNames::base(), 0u);
    EXPECT_NE(InternalFormatNames::base(), 0xcbf29ce484222325ull);
    const std::uint64_t first = InternalFormatNames::idOf("test.internal.first");
    const std::uint64_t second = InternalFormatNames::idOf("test.internal.second");
    EXPECT_GT(first, InternalFormatNames::base());
    // Ids are handed out in the order names are first seen, so the second new name gets first + 1.
    // Asking again for a name already seen returns its old id.
    EXPECT_EQ(second, first + 1);
    EXPECT_EQ(InternalFormatNames::idOf("test.internal.first"), first);
    EXPECT_TRUE(InternalFormatNames::isInternalId(second));
    EXPECT_FALSE(InternalFormatNames::isInternalId(13));
}

// Each case is checked in both directions. Export writes the UTF-16 units low byte first, followed
// by one zero unit. For example, U+20AC becomes AC 20, and U+1F600 becomes the surrogate pair D83D
// DE00, written 3D D8 00 DE. Empty text is just the two-byte terminator.
TEST(TextFormat, ExportIsTheUnitsZeroTerminated)
{
    const struct {
        std::u16string text;
        ByteBlock block;
    } cases[] = {
        {u"", {0, 0}},
        {u"A\u20AC", {0x41, 0, 0xAC, 0x20, 0, 0}},
        {u"\U0001F600", {0x3D, 0xD8, 0x00, 0xDE, 0, 0}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(exported(TextClipBoardFormat(c.text)), c.block);
        TextClipBoardFormat back;
        EXPECT_TRUE(back.importFrom(c.block));
        EXPECT_EQ(back.text(), c.text);
    }
}

// None of these blocks makes import fail. Units are read until a zero unit appears or fewer than
// two bytes are left, so {41 00 00 00 42 00} stops after 'A'.
TEST(TextFormat, ImportStopsAtTheFirstZeroUnitOrTheBlockEnd)
{
    const struct {
        ByteBlock block;
        std::u16string text;
    } cases[] = {
        {{0x41, 0, 0x42, 0}, u"AB"},          // no zero unit: every unit
        {{0x41, 0, 0, 0, 0x42, 0}, u"A"},     // stops at the first zero
        {{0x41, 0, 0x42}, u"A"},              // odd size: the lone byte is no unit
        {{}, u""},
    };
    for (const auto& c : cases) {
        TextClipBoardFormat format;
        EXPECT_TRUE(format.importFrom(c.block));
        EXPECT_EQ(format.text(), c.text);
    }
}

// setUtf8 stores the text as UTF-16, so the four-byte sequence shows up in text() as one surrogate
// pair, and utf8() turns it back into the same bytes.
TEST(TextFormat, Utf8GoesThroughUtf16AndBack)
{
    TextClipBoardFormat format;
    format.setUtf8("Gr\xC3\xBC\xC3\x9F" "e \xF0\x9F\x98\x80");
    EXPECT_EQ(format.text(), u"Gr\u00FC\u00DFe \U0001F600");
    EXPECT_EQ(format.utf8(), "Gr\xC3\xBC\xC3\x9F" "e \xF0\x9F\x98\x80");
    format.setText(u"a\xD800z"); // a lone surrogate from another program
    // The unpaired unit comes out as EF BF BD, the UTF-8 form of U+FFFD. The letters on either
    // side are kept.
    EXPECT_EQ(format.utf8(), "a\xEF\xBF\xBDz");
}

// The names follow the 20-byte header as zero-terminated UTF-16, and one extra zero unit ends the
// list. An empty list is therefore 20 + 2 = 22 bytes. "/a" and "b" take 6 + 4 bytes, plus 2 for
// the closing unit, which makes 12.
TEST(FileListFormat, ExportWritesTheFileDropStructure)
{
    const ByteBlock empty = header(20, 1) + ByteBlock{0, 0};
    EXPECT_EQ(exported(FileListClipBoardFormat()), empty);
    EXPECT_EQ(empty.size(), 22u);

    const ByteBlock two = header(20, 1) + ByteBlock{'/', 0, 'a', 0, 0, 0, 'b', 0, 0, 0, 0, 0};
    EXPECT_EQ(exported(FileListClipBoardFormat({u"/a", u"b"})), two);
}

TEST(FileListFormat, RoundTripKeepsPathsAndOrder)
{
    const std::vector<std::u16string> paths{u"/tmp/z", u"/tmp/a b", u"/home/\u00E9t\u00E9/\U0001F600.txt"};
    FileListClipBoardFormat back;
    // Paths containing spaces and characters beyond U+FFFF survive the round trip. The order is
    // kept as given, not sorted, so "/tmp/z" stays first.
    EXPECT_TRUE(back.importFrom(exported(FileListClipBoardFormat(paths))));
    EXPECT_EQ(back.paths(), paths);
}

TEST(FileListFormat, ReadsNarrowNamesAsUtf8AndLeavesOutOthers)
{
    FileListClipBoardFormat format;
    // Wide flag 0 means the names are zero-terminated bytes read as UTF-8. "/" followed by FF is
    // not valid UTF-8, so that name is left out and counted in droppedNames(). The name ending C3
    // A9 becomes U+00E9.
    EXPECT_TRUE(format.importFrom(header(20, 0) + ByteBlock{'/', 'x', 0, '/', 0xFF, 0, '/', 0xC3, 0xA9, 0, 0}));
    EXPECT_EQ(format.paths(), (std::vector<std::u16string>{u"/x", u"/\u00E9"}));
    EXPECT_EQ(format.droppedNames(), 1u);
}

// Each block is broken in exactly one way. Every format starts out holding "stale", so the test
// also checks that a failed import leaves no earlier paths behind. In the "offset at the end"
// case, offset 22 equals the block's size, so no list can start there.
TEST(FileListFormat, BlocksThatRunPastTheirEndGiveNothing)
{
    const struct {
        const char* what;
        ByteBlock block;
    } cases[] = {
        {"shorter than the header", ByteBlock(19, 0)},
        {"offset inside the header", header(4, 1) + ByteBlock{0, 0}},
        {"offset past the end", header(200, 1) + ByteBlock{0, 0}},
        {"offset at the end", header(22, 1) + ByteBlock{0, 0}},
        {"name without its zero", header(20, 1) + ByteBlock{'a', 0, 'b', 0}},
        {"no closing empty name", header(20, 1) + ByteBlock{'a', 0, 0, 0}},
        {"odd byte after a wide name", header(20, 1) + ByteBlock{'a', 0, 0, 0, 0}},
        {"narrow name without its zero", header(20, 0) + ByteBlock{'a', 'b'}},
    };
    for (const auto& c : cases) {
        FileListClipBoardFormat format({u"stale"});
        EXPECT_FALSE(format.importFrom(c.block)) << c.what;
        EXPECT_TRUE(format.paths().empty()) << c.what;
    }
}

} // namespace
} // namespace VQ::UIA
