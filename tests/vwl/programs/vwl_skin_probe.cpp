// Prints what the resource manager finds, one line per request, for tests
// that place a "skin" folder beside a copy of this program or in its working
// directory. Arguments:
//   --skin               allow the skin folder (before any request)
//   stylesheet:NAME      select it; prints the width a Label gets and the
//                        background colour of a Button
//   picture:NAME         width and height at scale 1
//   font:NAME            the named font file at size 13: line height, width of a text
//   fontid:ID            the embedded face ID at size 13, the same figures
// Messages for missing resources are printed as "message TEXT".
#include "VQ/MQ4DUO/EmbeddedResources.h"
#include "VQ/UIA/Font/Font.h"
#include "VQ/UIA/Picture/Picture.h"
#include "VQ/VWL/Resource/ManagerContainer.h"
#include "VQ/VWL/Style/StyleErrorListeners.h"
#include "VQ/VWL/Widget/Bar.h"
#include "VQ/VWL/Widget/Button.h"
#include "VQ/VWL/Widget/Label.h"
#include "VQ/VWL/Widget/Pane.h"

#include <cstdio>
#include <cstdlib>
#include <string>

using namespace VQ;
using namespace VQ::VWL;

namespace {

void printFont(const char* what, const std::string& name, const std::shared_ptr<UIA::Font>& font)
{
    std::printf("%s %s height=%d width=%d\n", what, name.c_str(), font->lineHeight(),
                font->lineWidth("Updater Firmware"));
}

} // namespace

int main(int argc, char** argv)
{
    registerEmbeddedResources();
    ScopedStyleErrorListener listener([](const std::string& text) { std::printf("message %s\n", text.c_str()); });
    initWidgetLibrary();
    ManagerContainer& manager = *ManagerContainer::instance();
    bool modePrinted = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--skin") {
            ManagerContainer::setSkinFolderAllowed(true);
            continue;
        }
        const auto colon = arg.find(':');
        const std::string what = arg.substr(0, colon);
        const std::string name = colon == std::string::npos ? std::string() : arg.substr(colon + 1);
        if (what == "stylesheet") {
            const bool ok = manager.selectStylesheet(name);
            Pane pane;
            auto root = Bar::create();
            auto label = Label::create();
            auto button = Button::create();
            root->addChild(label, "label");
            root->addChild(button, "button");
            pane.setRoot(root, "root");
            pane.update();
            std::printf("stylesheet %s ok=%d label-width=%d button-background=%08X\n", name.c_str(), ok ? 1 : 0,
                        label->width(), button->pickedColor(PaintBackgroundColor));
        } else if (what == "picture") {
            const auto picture = manager.getPicture(name, {}, 1.0f);
            if (picture)
                std::printf("picture %s %dx%d\n", name.c_str(), picture->width(), picture->height());
            else
                std::printf("picture %s none\n", name.c_str());
        } else if (what == "font") {
            printFont("font", name, manager.getFont({name, 0, 13, UIA::Font::FlagHinting}));
        } else if (what == "fontid") {
            printFont("fontid", name, manager.getFont({"", std::atoi(name.c_str()), 13, UIA::Font::FlagHinting}));
        }
        if (!modePrinted) {
            modePrinted = true;
            std::printf("mode %d skin=%s notfound=%d\n", manager.sourceMode(), manager.skinFolder().c_str(),
                        manager.skinNotFound() ? 1 : 0);
        }
        std::fflush(stdout);
    }
    exitWidgetLibrary();
    return 0;
}
