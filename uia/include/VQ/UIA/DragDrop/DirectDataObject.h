#pragma once
// The data object of an outgoing drag or clipboard offer: the formats this
// process puts up, exported on demand.
#include "VQ/UIA/DragDrop/ClipBoardFormat.h"
#include "VQ/UIA/DragDrop/DataObject.h"

#include <memory>
#include <vector>

namespace VQ::UIA::DETAIL {

class DirectDataObject final : public DataObject {
public:
    DirectDataObject() = default;
    explicit DirectDataObject(std::vector<std::shared_ptr<const ClipBoardFormat>> formats);

    // A later format with the same id replaces the earlier one.
    void add(std::shared_ptr<const ClipBoardFormat> format);

    std::vector<std::uint64_t> formats() const override;
    std::optional<ByteBlock> data(std::uint64_t formatId) const override;
    const ClipBoardFormat* format(std::uint64_t formatId) const;

private:
    std::vector<std::shared_ptr<const ClipBoardFormat>> m_formats;
};

} // namespace VQ::UIA::DETAIL
