// A skin's stylesheet lays out and paints the updater's window: the update
// pass, a full repaint at two scales, then a hover and the incremental
// repaint, which must give the pixels of a full one.
#include "../bench/UpdaterWidgetTree.h"
#include "SkinInput.h"

#include "VQ/UIA/Picture/Picture.h"
#include "VQ/VWL/Widget/Pane.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace {

using namespace VQ;
using namespace VQ::VWL;

using Fuzz::require;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const auto set = Fuzz::styleSetFromInput(data, size);

    for (float scale : {1.0f, 1.5f}) {
        Pane pane;
        pane.setScale(scale);
        pane.setStyleSet(set);
        auto tree = UpdaterTree::build();
        pane.setRoot(tree.root, "FirmwareUpdaterMainWidget");
        require(pane.update() <= Pane::kMaxUpdatePasses);
        const auto w = std::int32_t(627 * scale), h = std::int32_t(335 * scale);
        UIA::Picture incremental, full;
        require(incremental.resize(w, h) && full.resize(w, h));
        pane.paint(incremental);
        for (Button* button : tree.buttons)
            pane.mouseMove(button->absoluteX() + 1, button->absoluteY() + 1, 0);
        pane.update();
        pane.repaintDirty(incremental);
        pane.paint(full);
        require(std::equal(full.pixels(), full.pixels() + std::size_t(w) * std::size_t(h), incremental.pixels()));
    }
    return 0;
}
