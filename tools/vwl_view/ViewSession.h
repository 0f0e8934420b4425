#pragma once
// What vwl-view does before any window: the stylesheet selected through the
// resource manager, the tree read from its file, and the off-screen results
// (the layout dump, the PNG).
#include "TreeText.h"
#include "ViewOptions.h"

#include <string>

namespace VQ::VWL {
class Pane;
}

namespace VQ::VWL::View {

// Selects the stylesheet and reads the tree; false with the reason on
// standard error.
bool prepareSession(const tViewOptions& options, tTree& tree);

// The root takes the view's size, then the pane settles (the stylesheet's
// limits still bound the root).
void settleAtSize(Pane& pane, std::int32_t width, std::int32_t height);

// Lays the tree out in a pane of its own at the options' scale and size,
// prints the layout and writes the PNG when asked; the tree leaves the pane
// afterwards. Returns the exit code.
int renderOffScreen(const tViewOptions& options, const tTree& tree);

} // namespace VQ::VWL::View
