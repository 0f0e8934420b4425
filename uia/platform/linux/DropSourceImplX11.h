#pragma once
// The drag loop of a drag started here, on XDND. SDL keeps the pointer (the
// press's implicit grab); our connection follows the pointer by querying
// it, grabs the keyboard for Escape, finds the XDND-aware window under the
// pointer and talks to it. A window of this process is driven directly,
// never through the server, so we never wait on ourselves.
#include "VQ/UIA/DragDrop/DragSourcePlatform.h"

namespace VQ::UIA::DETAIL {

class DropSourceImplX11 final : public DragSourcePlatform {
public:
    tDragOutcome runDrag(const std::shared_ptr<DataObject>& data, std::int32_t allowedEffects,
                         const std::optional<tDragImage>& image) override;
};

} // namespace VQ::UIA::DETAIL
