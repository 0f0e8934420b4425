// The wizard under the updater's stylesheet, pictures and fonts, rendered
// off-screen into a 627 x 335 back buffer: a full restyle, layout and paint
// in each state and with About, and one step of the progress wheel with the
// repaint it causes.
#include "FakeDeviceOperations.h"

#include "VQ/MQ4DUO/EmbeddedResources.h"
#include "VQ/MQ4DUO/UI/UpdateWizardMainWidget.h"
#include "VQ/UIA/Picture/Picture.h"
#include "VQ/VWL/Resource/ManagerContainer.h"
#include "VQ/VWL/Widget/Pane.h"

#include <benchmark/benchmark.h>

namespace {

using namespace VQ;
using namespace VQ::MQ4DUO;
using State = UpdateWizardMainWidget::eState;

constexpr std::int32_t kWidth = 627;
constexpr std::int32_t kHeight = 335;
// State numbers, then About over ConnectDevice.
constexpr int kAbout = 7;

// A device whose answers lead the wizard into one state.
struct tScene {
    VWL::Pane pane;
    FirmwareUpdaterDescription texts = WizardTest::testDescription();
    UpdateWizardMainWidgetPtr wizard = UpdateWizardMainWidget::create(texts);
    WizardTest::FakeDevice device;
    UIA::Picture picture;

    explicit tScene(int target)
    {
        pane.setRoot(wizard, "FirmwareUpdaterMainWidget");
        const bool updates = target == State::Updating || target == State::Succeeded || target == State::Failed;
        if (target != State::ConnectDevice && target != kAbout)
            device.findAnswers = {true};
        device.installed = target == State::UpToDate ? "0.2.9" : "0.2.8";
        device.enterAnswers = {updates};
        device.startAnswers = {updates};
        device.install(*wizard);
        if (target == State::UpdateModeFailed || updates)
            wizard->onAction();
        if (target == State::Succeeded || target == State::Failed) {
            device.installed = "0.2.9";
            device.findAnswers = {true};
            *device.slot = target == State::Succeeded ? 1 : -2;
            pane.tick();
        }
        pane.update();
        if (target == kAbout)
            wizard->showAbout();
        picture.resize(kWidth, kHeight);
        pane.update();
        pane.paint(picture);
    }
};

void markEverything(VWL::Widget& widget)
{
    widget.markForRestyle();
    widget.requestLayout();
    for (auto& child : widget.children())
        markEverything(*child);
}

void setUpLibrary()
{
    registerEmbeddedResources();
    VWL::initWidgetLibrary();
    VWL::ManagerContainer::instance()->selectStylesheet("FirmwareUpdaterStyles.txt");
}

void BM_FullRender(benchmark::State& state)
{
    setUpLibrary();
    {
        const int target = int(state.range(0));
        tScene scene(target);
        if (scene.wizard->state() != (target == kAbout ? State::ConnectDevice : State(target))) {
            state.SkipWithError("the wizard did not reach the state");
            VWL::exitWidgetLibrary();
            return;
        }
        for (auto _ : state) {
            markEverything(*scene.wizard);
            scene.pane.update();
            scene.pane.paint(scene.picture);
            benchmark::DoNotOptimize(scene.picture.pixels());
        }
        state.SetLabel(state.range(0) == kAbout ? "About" : "state " + std::to_string(state.range(0)));
    }
    VWL::exitWidgetLibrary();
}
BENCHMARK(BM_FullRender)->DenseRange(0, kAbout)->Unit(benchmark::kMicrosecond);

// Two ticks of the wizard while the download runs: one frame of the wheel,
// then the pass and the repaint of what changed.
void BM_WheelStep(benchmark::State& state)
{
    setUpLibrary();
    {
        tScene scene(State::Updating);
        double pixels = 0;
        for (auto _ : state) {
            scene.pane.tick();
            scene.pane.tick();
            scene.pane.update();
            for (const VWL::Rect& r : scene.pane.repaintDirty(scene.picture))
                pixels += double(r.width) * r.height;
        }
        state.counters["pixels"] = benchmark::Counter(pixels, benchmark::Counter::kAvgIterations);
    }
    VWL::exitWidgetLibrary();
}
BENCHMARK(BM_WheelStep)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
