/*
 * Answers for the drag-and-drop delegate when none is installed. Every query reports nothing
 * offered, so drop handlers find no in-process object, format, file list or text.
 */
#pragma once
// Answers when no delegate is installed: no data, no drags.
#include "VQ/UIA/DragDrop/IDragDropDelegate.h"

namespace VQ::UIA {

class NOPDragDropDelegate final : public IDragDropDelegate {
public:
    void* internalObject(const tDragRecord&, const std::string&, std::type_index) override { return nullptr; }
    bool readFormat(const tDragRecord&, ClipBoardFormat&) override { return false; }
    std::optional<std::vector<std::string>> fileList(const tDragRecord&) override { return std::nullopt; }
    std::optional<std::string> text(const tDragRecord&) override { return std::nullopt; }
    // Zero is never an internal format id, because those ids all lie above the base.
    std::uint64_t internalFormatId(const std::string&) override { return 0; }
    std::int32_t startDrag(EventTarget*, std::shared_ptr<DataObject>, std::int32_t,
                           std::optional<tDragImage>) override;
};

} // namespace VQ::UIA
