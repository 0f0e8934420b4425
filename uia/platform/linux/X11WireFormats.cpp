/*
 * Translates between our clipboard format ids and X selection targets. targetsOf and exportFor
 * serve our own offers: text goes out as UTF-8, file lists as a URI list, and registered formats
 * under the atom of their name with their bytes unchanged. formatsOf and importFor read a peer's
 * offer: they map its target list back to our ids and fetch the bytes through the caller's
 * WireReader, turning text and URI lists into our format blocks. Registered names are only matched
 * against names this process already holds, never created from the peer's list.
 */
#include "X11WireFormats.h"

#include "X11Connection.h"

#include "VQ/GP/Report.h"
#include "VQ/UIA/DragDrop/ClipBoardFormatHandle.h"
#include "VQ/UIA/DragDrop/FileListClipBoardFormat.h"
#include "VQ/UIA/DragDrop/TextClipBoardFormat.h"
#include "VQ/UIA/DragDrop/UriList.h"
#include "src/DragDrop/Utf16.h"

#include <X11/Xatom.h>
#include <unistd.h>

#include <algorithm>

namespace VQ::UIA::DETAIL::X11WireFormats {
namespace {

constexpr const char* kUtf8 = "UTF8_STRING";
constexpr const char* kPlainUtf8 = "text/plain;charset=utf-8";
constexpr const char* kUriList = "text/uri-list";

bool listed(const std::vector<Atom>& targets, Atom atom)
{
    return std::find(targets.begin(), targets.end(), atom) != targets.end();
}

// The buffer is zeroed and gethostname gets one byte less, so the name stays terminated even if
// cut short.
std::string hostName()
{
    char name[256] = {};
    ::gethostname(name, sizeof name - 1);
    return name;
}

// Reads a format from a data object and parses it into a Format; none when the data lacks the id
// or the block does not parse.
template <typename Format>
std::optional<Format> formatFrom(const DataObject& data, std::uint64_t id)
{
    Format format;
    auto block = data.data(id);
    if (!block || !format.importFrom(*block))
        return std::nullopt;
    return format;
}

ByteBlock bytesOf(const std::string& text) { return ByteBlock(text.begin(), text.end()); }

ByteBlock exported(const ClipBoardFormat& format)
{
    ByteBlock block;
    format.exportTo(block);
    return block;
}

std::optional<ByteBlock> importText(X11Connection& connection, const std::vector<Atom>& targets,
                                    const WireReader& read)
{
    // Targets are tried in this order of preference; one the peer does not list, or whose read
    // fails, falls through to the next.
    for (const char* name : {kUtf8, kPlainUtf8, "STRING"}) {
        const Atom target = connection.atom(name);
        if (!listed(targets, target))
            continue;
        Atom type = None;
        auto wire = read(target, type);
        if (!wire)
            continue;
        TextClipBoardFormat text;
        if (target == XA_STRING) {
            // STRING is taken as Latin-1: each byte becomes one UTF-16 unit of the same value, and
            // the text ends at the first NUL.
            std::u16string latin1(wire->begin(), wire->end());
            text.setText(latin1.substr(0, latin1.find(u'\0')));
        } else {
            const std::string utf8(wire->begin(), wire->end());
            text.setUtf8(utf8.substr(0, utf8.find('\0')));
        }
        return exported(text);
    }
    return std::nullopt;
}

std::optional<ByteBlock> importFiles(X11Connection& connection, const std::vector<Atom>& targets,
                                     const WireReader& read)
{
    const Atom target = connection.atom(kUriList);
    if (!listed(targets, target))
        return std::nullopt;
    Atom type = None;
    auto wire = read(target, type);
    if (!wire)
        return std::nullopt;
    // URIs are turned into paths against our own host name; entries that toPaths counts as dropped
    // are only reported.
    const UriList::tParsed parsed = UriList::toPaths(std::string_view(reinterpret_cast<const char*>(wire->data()), wire->size()), hostName());
    if (parsed.dropped)
        GP::report(1, "file list: %zu entr(ies) that name no local file left out\n", parsed.dropped);
    std::vector<std::u16string> paths;
    for (const std::string& path : parsed.paths)
        paths.push_back(utf16FromUtf8(path));
    return exported(FileListClipBoardFormat(std::move(paths)));
}

} // namespace

std::vector<Atom> targetsOf(X11Connection& connection, const DataObject& data)
{
    std::vector<Atom> targets;
    for (std::uint64_t id : data.formats()) {
        // Text is listed under both UTF-8 names; exportFor answers either with the same bytes.
        if (id == ClipBoardFormatId::kUnicodeText) {
            targets.push_back(connection.atom(kUtf8));
            targets.push_back(connection.atom(kPlainUtf8));
        } else if (id == ClipBoardFormatId::kFileList) {
            targets.push_back(connection.atom(kUriList));
        } else if (id <= 0xFFFF) {
            if (auto name = ClipBoardFormatHandle::nameOf(static_cast<std::uint16_t>(id)))
                targets.push_back(connection.atom(name->c_str()));
        }
    }
    return targets;
}

std::optional<ByteBlock> exportFor(X11Connection& connection, const DataObject& data, Atom target)
{
    if (target == connection.atom(kUtf8) || target == connection.atom(kPlainUtf8)) {
        auto text = formatFrom<TextClipBoardFormat>(data, ClipBoardFormatId::kUnicodeText);
        return text ? std::optional(bytesOf(text->utf8())) : std::nullopt;
    }
    if (target == connection.atom(kUriList)) {
        auto files = formatFrom<FileListClipBoardFormat>(data, ClipBoardFormatId::kFileList);
        if (!files)
            return std::nullopt;
        std::vector<std::string> paths;
        for (const std::u16string& path : files->paths())
            if (auto utf8 = strictUtf8FromUtf16(path))
                paths.push_back(std::move(*utf8));
        return bytesOf(UriList::fromPaths(paths));
    }
    // Registered formats are found by comparing the atom of each id's name with the requested
    // target; the first match returns the data object's bytes as they are.
    for (std::uint64_t id : data.formats()) {
        if (id < ClipBoardFormatId::kFirstRegistered || id > 0xFFFF)
            continue;
        auto name = ClipBoardFormatHandle::nameOf(static_cast<std::uint16_t>(id));
        if (name && connection.atom(name->c_str()) == target)
            return data.data(id);
    }
    return std::nullopt;
}

std::vector<std::uint64_t> formatsOf(X11Connection& connection, const std::vector<Atom>& targets)
{
    std::vector<std::uint64_t> ids;
    // STRING alone also makes text available, read later as Latin-1 by importText.
    if (listed(targets, connection.atom(kUtf8)) || listed(targets, connection.atom(kPlainUtf8)) ||
        listed(targets, XA_STRING))
        ids.push_back(ClipBoardFormatId::kUnicodeText);
    if (listed(targets, connection.atom(kUriList)))
        ids.push_back(ClipBoardFormatId::kFileList);
    // Only names this process knows: a peer listing thousands of types
    // neither costs a round trip each nor fills our registry.
    const std::vector<std::string> names = ClipBoardFormatHandle::registeredNames();
    for (std::size_t i = 0; i < names.size(); ++i)
        if (listed(targets, connection.atom(names[i].c_str())))
            ids.push_back(ClipBoardFormatId::kFirstRegistered + i);
    return ids;
}

std::optional<ByteBlock> importFor(X11Connection& connection, std::uint64_t formatId,
                                   const std::vector<Atom>& targets, const WireReader& read)
{
    if (formatId == ClipBoardFormatId::kUnicodeText)
        return importText(connection, targets, read);
    if (formatId == ClipBoardFormatId::kFileList)
        return importFiles(connection, targets, read);
    if (formatId < ClipBoardFormatId::kFirstRegistered || formatId > 0xFFFF)
        return std::nullopt;
    auto name = ClipBoardFormatHandle::nameOf(static_cast<std::uint16_t>(formatId));
    // A registered format is read only when the peer lists the target of that name; its bytes are
    // returned as read, with the reported type ignored.
    if (!name || !listed(targets, connection.atom(name->c_str())))
        return std::nullopt;
    Atom type = None;
    return read(connection.atom(name->c_str()), type);
}

} // namespace VQ::UIA::DETAIL::X11WireFormats
