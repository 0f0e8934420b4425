#pragma once
// vwl-view's window: the tree in a widget host window titled "vwl-view",
// driven by commands on standard input; after each repaint it prints
// "painted" and the presented rectangles (physical pixels, X Y W H each).
#include "ViewOptions.h"

namespace VQ::VWL::View {

// Runs the framework with the window until it is closed; the exit code.
int runViewWindow(const tViewOptions& options, int argc, char** argv);

} // namespace VQ::VWL::View
