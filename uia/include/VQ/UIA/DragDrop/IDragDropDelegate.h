#pragma once
// How the widget library reads drag data and starts drags. Application
// installs a WindowingDragDropDelegate; with none installed a do-nothing
// delegate answers.
#include "VQ/UIA/DragDrop/ClipBoardFormat.h"
#include "VQ/UIA/DragDrop/DragImage.h"
#include "VQ/UIA/DragDrop/DragRecord.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <typeindex>
#include <vector>

namespace VQ::UIA {

class EventTarget;

class IDragDropDelegate {
public:
    virtual ~IDragDropDelegate() = default;
    // The live in-process object of that type carried by the drag's internal
    // format of that name; null otherwise.
    virtual void* internalObject(const tDragRecord& record, const std::string& formatName,
                                 std::type_index type) = 0;
    // Fills the format from the drag's data; false when it is not offered
    // or cannot be read.
    virtual bool readFormat(const tDragRecord& record, ClipBoardFormat& format) = 0;
    virtual std::optional<std::vector<std::string>> fileList(const tDragRecord& record) = 0;
    virtual std::optional<std::string> text(const tDragRecord& record) = 0;
    virtual std::uint64_t internalFormatId(const std::string& name) = 0;
    // Runs the drag to its end and returns the result the source received
    // with 1304: an effect, 64 cancelled or 128 no drop.
    virtual std::int32_t startDrag(EventTarget* source, std::shared_ptr<DataObject> data,
                                   std::int32_t allowedEffects, std::optional<tDragImage> image) = 0;

    template <typename T>
    T* internalObjectOf(const tDragRecord& record, const std::string& formatName)
    {
        return static_cast<T*>(internalObject(record, formatName, std::type_index(typeid(T))));
    }
};

// The process-wide delegate; never null.
IDragDropDelegate& dragDropDelegate();
// Replaces (and destroys) the installed one; null installs a do-nothing one.
void installDragDropDelegate(std::unique_ptr<IDragDropDelegate> delegate);

} // namespace VQ::UIA
