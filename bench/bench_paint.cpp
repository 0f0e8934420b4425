// Layout and painting of the updater's widget tree under
// FirmwareUpdaterStyles.txt into a 627 x 335 back buffer: the update pass with
// every widget needing layout, a full repaint, and the repaint after one
// label's text changes (with the pixels it painted); then a full present of
// that back buffer to a real window (run under an X server, e.g. xvfb-run).
#include "UpdaterWidgetTree.h"

#include "VQ/MQ4DUO/EmbeddedResources.h"
#include "VQ/UIA/Picture/Picture.h"
#include "VQ/VWL/Resource/ManagerContainer.h"
#include "VQ/UIA/App/Framework.h"
#include "VQ/UIA/Window/StandaloneWindow.h"
#include "VQ/UIA/Window/WindowCreateParams.h"
#include "VQ/VWL/Widget/Pane.h"
#include "VQ/VWL/Widget/WindowingPane.h"

#include <cstdlib>

#include <benchmark/benchmark.h>

namespace {

using namespace VQ;
using namespace VQ::VWL;

constexpr std::int32_t kWidth = 627;
constexpr std::int32_t kHeight = 335;

struct tScene {
    Pane pane;
    UpdaterTree::tTree tree = UpdaterTree::build();
    UIA::Picture picture;

    tScene()
    {
        pane.setRoot(tree.root, "FirmwareUpdaterMainWidget");
        tree.root->setMinimumSize(kWidth, kHeight);
        tree.root->setMaximumSize(kWidth, kHeight);
        pane.update();
        picture.resize(kWidth, kHeight);
        pane.paint(picture);
    }
};

// As the program does, a "skin" folder beside the benchmark or in the working
// directory comes first: run from a folder whose skin/pictures holds
// tests/vwl/data/pictures/updater to paint with pictures of the real sizes.
void setUpLibrary()
{
    registerEmbeddedResources();
    ManagerContainer::setSkinFolderAllowed(true);
    initWidgetLibrary();
    ManagerContainer::instance()->selectStylesheet("FirmwareUpdaterStyles.txt");
}

void markLayout(Widget& widget)
{
    widget.requestLayout();
    for (auto& child : widget.children())
        markLayout(*child);
}

void BM_Layout(benchmark::State& state)
{
    setUpLibrary();
    {
        tScene scene;
        for (auto _ : state) {
            markLayout(*scene.tree.root);
            benchmark::DoNotOptimize(scene.pane.update());
        }
        state.counters["widgets"] = double(scene.tree.widgets.size());
    }
    exitWidgetLibrary();
}
BENCHMARK(BM_Layout)->Unit(benchmark::kMicrosecond);

void BM_FullRepaint(benchmark::State& state)
{
    setUpLibrary();
    {
        tScene scene;
        for (auto _ : state) {
            scene.pane.paint(scene.picture);
            benchmark::DoNotOptimize(scene.picture.pixels());
        }
    }
    exitWidgetLibrary();
}
BENCHMARK(BM_FullRepaint)->Unit(benchmark::kMicrosecond);

void BM_LabelRepaint(benchmark::State& state)
{
    setUpLibrary();
    {
        tScene scene;
        Label* label = nullptr;
        for (Widget* w : scene.tree.widgets)
            if (auto* l = dynamic_cast<Label*>(w); l && l->isEffectivelyVisible() && !l->visibleRect().isEmpty())
                label = l;
        if (!label) {
            state.SkipWithError("no visible label");
            exitWidgetLibrary();
            return;
        }
        double pixels = 0;
        int flip = 0;
        for (auto _ : state) {
            label->setText(++flip % 2 ? "0.2.8" : "0.2.9");
            scene.pane.update();
            for (const Rect& r : scene.pane.repaintDirty(scene.picture))
                pixels += double(r.width) * r.height;
        }
        state.counters["pixels"] = benchmark::Counter(pixels, benchmark::Counter::kAvgIterations);
    }
    exitWidgetLibrary();
}
BENCHMARK(BM_LabelRepaint)->Unit(benchmark::kMicrosecond);

// The pane's back buffer copied into the window and presented whole: what
// one frame costs on the X server beyond painting.
void BM_Present(benchmark::State& state)
{
    if (!std::getenv("DISPLAY")) {
        state.SkipWithError("needs an X display (xvfb-run -a build/bench/bench_paint)");
        return;
    }
    // Once for the process: the benchmark calls this function many times.
    static const bool framework = (setenv("SDL_VIDEODRIVER", "x11", 0), UIA::initFramework());
    if (!framework) {
        state.SkipWithError("the framework did not start");
        return;
    }
    setUpLibrary();
    {
        UpdaterTree::tTree tree = UpdaterTree::build();
        WindowingPane pane;
        pane.setRoot(tree.root, "FirmwareUpdaterMainWidget");
        UIA::WindowCreateParams params;
        params.flags = UIA::CreateFlag::kSize | UIA::CreateFlag::kClientSize | UIA::CreateFlag::kTitle;
        params.options = UIA::CreateOption::kFixedSize;
        params.rect = {0, 0, kWidth, kHeight};
        params.title = "bench_paint";
        if (!pane.create(params)) {
            state.SkipWithError("no window");
        } else {
            UIA::StandaloneWindow& window = *pane.window();
            window.show(true);
            window.updateNow(); // the first frame paints the back buffer
            for (auto _ : state) {
                window.invalidate();
                window.updateNow();
            }
            state.counters["pixels"] = double(kWidth) * kHeight;
            window.destroy();
        }
    }
    exitWidgetLibrary();
}
BENCHMARK(BM_Present)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
