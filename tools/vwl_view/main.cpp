// vwl-view: lays out and paints a widget tree under a stylesheet, as the
// widget library does in a program's window; for trying skins and for the
// window tests.
#include "ViewOptions.h"
#include "ViewSession.h"
#include "ViewWindow.h"

#include "VQ/MQ4DUO/EmbeddedResources.h"
#include "VQ/VWL/Resource/ManagerContainer.h"
#include "VQ/VWL/Style/StyleErrorListeners.h"

#include <cstdio>
#include <string>
#include <vector>

using namespace VQ;
using namespace VQ::VWL;

int main(int argc, char** argv)
{
    std::string error;
    const auto options = View::parseViewOptions(std::vector<std::string>(argv + 1, argv + argc), error);
    if (!options) {
        std::fprintf(stderr, "vwl-view: %s\n%s", error.c_str(), View::kUsage);
        return 2;
    }
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    registerEmbeddedResources();
    ScopedStyleErrorListener toStandardError(
        [](const std::string& text) { std::fprintf(stderr, "%s\n", text.c_str()); });
    if (options->window)
        return View::runViewWindow(*options, argc, argv);
    initWidgetLibrary();
    ManagerContainer::setSkinFolderAllowed(true);
    View::tTree tree;
    const int code = View::prepareSession(*options, tree) ? View::renderOffScreen(*options, tree) : 1;
    exitWidgetLibrary();
    return code;
}
