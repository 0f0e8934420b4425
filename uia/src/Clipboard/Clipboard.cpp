/*
 * Front end to the platform clipboard, reached through clipboardPlatform, which may be null; every
 * call then reports failure. Text and file lists are wrapped in a DirectDataObject holding one
 * format. Reading fetches the block for a format's id and imports it into a fresh format object.
 */
#include "VQ/UIA/Clipboard/Clipboard.h"

#include "src/Clipboard/ClipboardPlatform.h"
#include "src/DragDrop/Utf16.h"
#include "VQ/UIA/DragDrop/DirectDataObject.h"
#include "VQ/UIA/DragDrop/FileListClipBoardFormat.h"
#include "VQ/UIA/DragDrop/TextClipBoardFormat.h"

namespace VQ::UIA::Clipboard {

bool put(std::shared_ptr<const DataObject> data)
{
    DETAIL::ClipboardPlatform* platform = DETAIL::clipboardPlatform();
    // False when there is no platform or the data is null.
    return platform && data && platform->put(std::move(data));
}

bool offers(std::uint64_t formatId)
{
    DETAIL::ClipboardPlatform* platform = DETAIL::clipboardPlatform();
    auto data = platform ? platform->contents() : nullptr;
    return data && data->offers(formatId);
}

bool read(ClipBoardFormat& format)
{
    DETAIL::ClipboardPlatform* platform = DETAIL::clipboardPlatform();
    auto data = platform ? platform->contents() : nullptr;
    if (!data)
        return false;
    auto block = data->data(format.formatId());
    // False when the clipboard lacks that format or the import rejects the block.
    return block && format.importFrom(*block);
}

bool putText(const std::string& utf8)
{
    auto format = std::make_shared<TextClipBoardFormat>();
    format->setUtf8(utf8);
    return put(std::make_shared<DETAIL::DirectDataObject>(
        std::vector<std::shared_ptr<const ClipBoardFormat>>{std::move(format)}));
}

std::optional<std::string> text()
{
    TextClipBoardFormat format;
    if (!read(format))
        return std::nullopt;
    return format.utf8();
}

bool putFileList(const std::vector<std::string>& utf8Paths)
{
    std::vector<std::u16string> paths;
    for (const std::string& path : utf8Paths) {
        // A single path that is not valid UTF-8 rejects the whole list, and nothing is put.
        auto wide = DETAIL::strictUtf16FromUtf8(path);
        if (!wide)
            return false;
        paths.push_back(std::move(*wide));
    }
    return put(std::make_shared<DETAIL::DirectDataObject>(std::vector<std::shared_ptr<const ClipBoardFormat>>{
        std::make_shared<FileListClipBoardFormat>(std::move(paths))}));
}

std::optional<std::vector<std::string>> fileList()
{
    FileListClipBoardFormat format;
    if (!read(format))
        return std::nullopt;
    std::vector<std::string> paths;
    for (const std::u16string& path : format.paths())
        if (auto utf8 = DETAIL::strictUtf8FromUtf16(path))
            paths.push_back(std::move(*utf8));
    return paths;
}

} // namespace VQ::UIA::Clipboard
