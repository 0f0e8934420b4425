#pragma once
// The platform's modal drag loop, behind the windowing delegate.
#include "VQ/UIA/DragDrop/DataObject.h"
#include "VQ/UIA/DragDrop/DragImage.h"

#include <cstdint>
#include <memory>
#include <optional>

namespace VQ::UIA::DETAIL {

struct tDragOutcome {
    std::int32_t effect = 0;
    bool cancelled = false;
};

class DragSourcePlatform {
public:
    virtual ~DragSourcePlatform() = default;
    // Returns once the buttons are released (drop) or Escape was pressed.
    virtual tDragOutcome runDrag(const std::shared_ptr<DataObject>& data, std::int32_t allowedEffects,
                                 const std::optional<tDragImage>& image) = 0;
};

// The installed loop; null when none (then every drag ends without a drop).
DragSourcePlatform* dragSourcePlatform();
// Returns the one it replaces.
std::unique_ptr<DragSourcePlatform> installDragSourcePlatform(std::unique_ptr<DragSourcePlatform> platform);

} // namespace VQ::UIA::DETAIL
