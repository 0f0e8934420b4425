#pragma once
// The delegate Application installs: reads drag data through the data object
// of the record and starts drags through the platform's drag loop.
#include "VQ/UIA/DragDrop/IDragDropDelegate.h"

namespace VQ::UIA {

class WindowingDragDropDelegate final : public IDragDropDelegate {
public:
    void* internalObject(const tDragRecord& record, const std::string& formatName,
                         std::type_index type) override;
    bool readFormat(const tDragRecord& record, ClipBoardFormat& format) override;
    std::optional<std::vector<std::string>> fileList(const tDragRecord& record) override;
    std::optional<std::string> text(const tDragRecord& record) override;
    std::uint64_t internalFormatId(const std::string& name) override;
    std::int32_t startDrag(EventTarget* source, std::shared_ptr<DataObject> data, std::int32_t allowedEffects,
                           std::optional<tDragImage> image) override;
};

} // namespace VQ::UIA
