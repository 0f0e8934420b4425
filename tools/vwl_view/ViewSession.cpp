/*
 * Handles vwl-view's startup and its output without a window. prepareSession selects the
 * stylesheet through the resource manager singleton, reads the tree file and parses it, printing
 * every parse error. renderOffScreen lays the tree out in a temporary pane, prints the layout
 * dump, paints into a picture for the PNG, then takes the root back out of the pane so the same
 * tree can go into another one. renderOffScreen relies on a root that prepareSession has already
 * checked.
 */
#include "ViewSession.h"

#include "PngFile.h"

#include "VQ/UIA/Picture/Picture.h"
#include "VQ/VWL/Resource/ManagerContainer.h"
#include "VQ/VWL/Widget/Pane.h"

#include <cmath>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>

namespace VQ::VWL::View {

namespace {

bool readFile(const std::string& path, std::string& text)
{
    // The file is read as bytes, with no newline translation.
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    std::ostringstream all;
    all << in.rdbuf();
    text = all.str();
    return true;
}

} // namespace

bool prepareSession(const tViewOptions& options, tTree& tree)
{
    ManagerContainer* manager = ManagerContainer::instance();
    if (!manager || !manager->selectStylesheet(options.stylesheet)) {
        std::fprintf(stderr, "vwl-view: cannot use the stylesheet %s\n", options.stylesheet.c_str());
        return false;
    }
    std::string text;
    if (!readFile(options.treeFile, text)) {
        std::fprintf(stderr, "vwl-view: cannot read %s\n", options.treeFile.c_str());
        return false;
    }
    tree = treeFromText(text);
    for (const std::string& error : tree.errors)
        std::fprintf(stderr, "vwl-view: %s: %s\n", options.treeFile.c_str(), error.c_str());
    // Any bad line fails the session, even when a root was built. A file that is empty or holds
    // only comments has no errors and no root, so it gets its own message.
    if (!tree.errors.empty() || !tree.root) {
        if (tree.errors.empty())
            std::fprintf(stderr, "vwl-view: %s holds no widget\n", options.treeFile.c_str());
        return false;
    }
    return true;
}

void settleAtSize(Pane& pane, std::int32_t width, std::int32_t height)
{
    pane.update();
    // A pane without a root only gets the two updates.
    if (Widget* root = pane.root())
        root->setSize(width, height);
    pane.update();
}

int renderOffScreen(const tViewOptions& options, const tTree& tree)
{
    Pane pane;
    pane.setScale(options.scale);
    pane.setRoot(tree.root, tree.rootId);
    settleAtSize(pane, options.width, options.height);
    if (options.dumpLayout) {
        std::ostringstream out;
        dumpLayout(*tree.root, out);
        std::fputs(out.str().c_str(), stdout);
        std::fflush(stdout);
    }
    int code = 0;
    if (!options.pngFile.empty()) {
        UIA::Picture picture;
        // Device pixels are the options' size times the scale, rounded half away from zero: 627 ×
        // 1.5 = 940.5 gives 941.
        const auto device = [&](std::int32_t v) { return std::int32_t(std::lround(double(v) * options.scale)); };
        if (!picture.resize(device(options.width), device(options.height))) {
            std::fprintf(stderr, "vwl-view: no room for a %dx%d picture\n", device(options.width),
                         device(options.height));
            code = 1;
        } else {
            // Opaque black behind the paint.
            picture.fillAll(0xFF000000);
            pane.paint(picture);
            if (!writePng(picture, options.pngFile)) {
                std::fprintf(stderr, "vwl-view: cannot write %s\n", options.pngFile.c_str());
                code = 1;
            }
        }
    }
    // The root leaves the pane whether or not the picture was written.
    pane.setRoot(nullptr);
    return code;
}

} // namespace VQ::VWL::View
