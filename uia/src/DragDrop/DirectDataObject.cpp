/*
 * An in-memory data object that holds shared format objects and exports one only when data is
 * requested. add keeps at most one format per id; a later format replaces an earlier one and is
 * placed last.
 */
#include "VQ/UIA/DragDrop/DirectDataObject.h"

#include <algorithm>

namespace VQ::UIA::DETAIL {

DirectDataObject::DirectDataObject(std::vector<std::shared_ptr<const ClipBoardFormat>> formats)
{
    for (auto& format : formats)
        add(std::move(format));
}

void DirectDataObject::add(std::shared_ptr<const ClipBoardFormat> format)
{
    // Null formats are ignored.
    if (!format)
        return;
    // For example, constructing with two text formats keeps only the second.
    std::erase_if(m_formats, [&](const auto& held) { return held->formatId() == format->formatId(); });
    m_formats.push_back(std::move(format));
}

std::vector<std::uint64_t> DirectDataObject::formats() const
{
    std::vector<std::uint64_t> ids;
    for (const auto& format : m_formats)
        ids.push_back(format->formatId());
    return ids;
}

const ClipBoardFormat* DirectDataObject::format(std::uint64_t formatId) const
{
    auto found = std::find_if(m_formats.begin(), m_formats.end(),
                              [&](const auto& held) { return held->formatId() == formatId; });
    return found == m_formats.end() ? nullptr : found->get();
}

std::optional<ByteBlock> DirectDataObject::data(std::uint64_t formatId) const
{
    const ClipBoardFormat* held = format(formatId);
    ByteBlock block;
    // nullopt when no held format has that id or its export fails.
    if (!held || !held->exportTo(block))
        return std::nullopt;
    return block;
}

} // namespace VQ::UIA::DETAIL
