/*
 * A slot for the drag-source platform, empty until something is installed. Installing swaps in the
 * new platform and returns the old one to the caller, so installing null uninstalls it.
 */
#include "VQ/UIA/DragDrop/DragSourcePlatform.h"

namespace VQ::UIA::DETAIL {
namespace {

std::unique_ptr<DragSourcePlatform>& installed()
{
    static std::unique_ptr<DragSourcePlatform> platform;
    return platform;
}

} // namespace

DragSourcePlatform* dragSourcePlatform() { return installed().get(); }

std::unique_ptr<DragSourcePlatform> installDragSourcePlatform(std::unique_ptr<DragSourcePlatform> platform)
{
    std::swap(installed(), platform);
    return platform;
}

} // namespace VQ::UIA::DETAIL
