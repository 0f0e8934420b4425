/*
 * Connects the drag-and-drop framework to the platform. It reads file lists, text and internal
 * objects out of a drag record's data through the clipboard-format classes, and it runs an
 * outgoing drag. startDrag marks the application as dragging for the duration and records the
 * source in the shared DragState. It then lets the platform run the drag and tells the source and
 * all notified targets that the drag ended. Finally it clears that state.
 */
#include "VQ/UIA/DragDrop/WindowingDragDropDelegate.h"

#include "src/DragDrop/Utf16.h"
#include "VQ/UIA/App/Application.h"
#include "VQ/UIA/App/EventCodes.h"
#include "VQ/UIA/App/EventTarget.h"
#include "VQ/UIA/DragDrop/DragSourcePlatform.h"
#include "VQ/UIA/DragDrop/DragState.h"
#include "VQ/UIA/DragDrop/DropEffect.h"
#include "VQ/UIA/DragDrop/FileListClipBoardFormat.h"
#include "VQ/UIA/DragDrop/InternalClipBoardFormat.h"
#include "VQ/UIA/DragDrop/InternalFormatNames.h"
#include "VQ/UIA/DragDrop/InternalObjects.h"
#include "VQ/UIA/DragDrop/TextClipBoardFormat.h"

namespace VQ::UIA {
namespace {

// Scoped flag: the application is marked as dragging while an instance lives, including when the
// scope is left by an exception.
class DraggingFlag {
public:
    DraggingFlag() : m_application(Application::instance())
    {
        if (m_application)
            m_application->setDragging(true);
    }
    ~DraggingFlag()
    {
        if (m_application)
            m_application->setDragging(false);
    }
    DraggingFlag(const DraggingFlag&) = delete;
    DraggingFlag& operator=(const DraggingFlag&) = delete;

private:
    Application* m_application;
};

std::int32_t resultOf(const DETAIL::tDragOutcome& outcome)
{
    // A cancelled drag reports kCancelled whatever effect came back. Otherwise only the effect
    // bits count, and none of them set means no drop.
    if (outcome.cancelled)
        return DragResult::kCancelled;
    const std::int32_t effect = outcome.effect & DropEffect::kEffectBits;
    return effect ? effect : DragResult::kNoDrop;
}

} // namespace

void* WindowingDragDropDelegate::internalObject(const tDragRecord& record, const std::string& formatName,
                                                std::type_index type)
{
    // Foreign data is never searched for internal objects, and the word read must also name a
    // registered object of the requested type.
    if (!record.data || record.data->isForeign())
        return nullptr;
    InternalClipBoardFormat format(formatName);
    if (!readFormat(record, format))
        return nullptr;
    return const_cast<void*>(InternalObjects::find(format.objectWord(), type));
}

bool WindowingDragDropDelegate::readFormat(const tDragRecord& record, ClipBoardFormat& format)
{
    if (!record.data)
        return false;
    const std::optional<ByteBlock> block = record.data->data(format.formatId());
    // False when the data lacks the format or the format rejects the block.
    return block && format.importFrom(*block);
}

std::optional<std::vector<std::string>> WindowingDragDropDelegate::fileList(const tDragRecord& record)
{
    FileListClipBoardFormat format;
    if (!readFormat(record, format))
        return std::nullopt;
    std::vector<std::string> paths;
    for (const std::u16string& path : format.paths()) {
        // Paths holding a lone surrogate cannot be written as UTF-8 and are left out.
        if (auto utf8 = DETAIL::strictUtf8FromUtf16(path))
            paths.push_back(std::move(*utf8));
    }
    return paths;
}

std::optional<std::string> WindowingDragDropDelegate::text(const tDragRecord& record)
{
    TextClipBoardFormat format;
    if (!readFormat(record, format))
        return std::nullopt;
    return format.utf8();
}

std::uint64_t WindowingDragDropDelegate::internalFormatId(const std::string& name)
{
    return InternalFormatNames::idOf(name);
}

std::int32_t WindowingDragDropDelegate::startDrag(EventTarget* source, std::shared_ptr<DataObject> data,
                                                  std::int32_t allowedEffects, std::optional<tDragImage> image)
{
    Application* application = Application::instance();
    // No drag starts without data or while another one is running.
    if (!data || (application && application->dragging()))
        return DragResult::kNoDrop;
    DragState& state = DragState::instance();
    std::int32_t result = DragResult::kNoDrop;
    {
        DraggingFlag dragging;
        state.setSource(source);
        if (DETAIL::DragSourcePlatform* platform = DETAIL::dragSourcePlatform())
            result = resultOf(platform->runDrag(data, allowedEffects, image));
        // The source is read back from the state rather than taken from `source`, and is sent the
        // result by address only when non-null.
        if (EventTarget* stillThere = state.source())
            stillThere->sendEvent(EventCode::kDragEnded, &result);
        state.notifyAll(EventCode::kDragEnded, &result);
        // Cleared inside the scope, so the dragging flag goes down only after the state is reset.
        state.setNotified({});
        state.setSource(nullptr);
    }
    return result;
}

} // namespace VQ::UIA
