// A skin's stylesheet lays out and paints the updater's window: the update
// pass, a full repaint at two scales, then a hover and the incremental
// repaint, which must give the pixels of a full one.
#include "../bench/UpdaterWidgetTree.h"

#include "VQ/MQ4DUO/EmbeddedResources.h"
#include "VQ/UIA/Picture/Picture.h"
#include "VQ/VWL/Resource/ManagerContainer.h"
#include "VQ/VWL/Style/StyleSet.h"
#include "VQ/VWL/Widget/Pane.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

namespace {

using namespace VQ;
using namespace VQ::VWL;

void require(bool condition)
{
    if (!condition)
        __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const bool ready = [] {
        registerEmbeddedResources();
        initWidgetLibrary();
        return true;
    }();
    (void)ready;
    const std::string text(reinterpret_cast<const char*>(data), size);
    auto set = std::make_shared<StyleSet>("fuzz");
    set->loadString(text.c_str());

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
