// A skin's stylesheet meets the updater's window: any text becomes a style
// set, the updater's widget tree is restyled under it, and every painting
// property is picked in every combination of states, pictures loaded at two
// scales. Nothing may crash, hang or hand out a value of the wrong kind.
#include "../bench/UpdaterWidgetTree.h"
#include "SkinInput.h"

#include "VQ/UIA/Picture/Picture.h"
#include "VQ/VWL/Widget/Pane.h"

#include <cstddef>
#include <cstdint>

namespace {

using namespace VQ;
using namespace VQ::VWL;

using Fuzz::require;

void pickEverything(const Widget& widget)
{
    const StyleCache& cache = widget.styleCache();
    for (int property = 0; property < kPaintPropertyCount; ++property) {
        const std::size_t wanted = paintPropertyAlternative(property);
        for (unsigned states = 0; states < (1u << kStyleStateCount); ++states) {
            const auto* candidate = cache.pick(property, StyleStates(states));
            if (!candidate || !candidate->value)
                continue;
            require(candidate->value->value.index() == wanted);
            if (const auto* picture = std::get_if<LazyPicture>(&candidate->value->value)) {
                for (float scale : {1.0f, 2.0f})
                    if (auto loaded = picture->get(scale))
                        require(loaded->width() > 0 && loaded->height() > 0);
            }
        }
    }
    for (int slot = 0; slot < kColorSlotCount; ++slot)
        (void)widget.pickedColor(slot);
    require(widget.pickedFont() != nullptr);
    require(widget.width() >= 0 && widget.height() >= 0);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const auto set = Fuzz::styleSetFromInput(data, size);

    Pane pane;
    pane.setStyleSet(set);
    auto tree = UpdaterTree::build();
    pane.setRoot(tree.root, "FirmwareUpdaterMainWidget");
    require(pane.update() <= Pane::kMaxUpdatePasses);
    for (Button* button : tree.buttons) {
        pane.mouseMove(button->absoluteX() + 1, button->absoluteY() + 1, 0);
        pane.mouseButton({button->absoluteX() + 1, button->absoluteY() + 1, 0, 1, 1});
        pane.mouseButton({button->absoluteX() + 1, button->absoluteY() + 1, 0, 1, 2});
        pane.tick();
    }
    pane.update();
    for (Widget* widget : tree.widgets)
        pickEverything(*widget);
    return 0;
}
