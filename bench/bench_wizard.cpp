// The wizard under the updater's stylesheet, pictures and fonts, rendered
// off-screen into a 627 x 335 back buffer: a full restyle, layout and paint
// in each state and with About, and one step of the progress wheel with the
// repaint it causes.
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

FirmwareUpdaterDescription description()
{
    FirmwareUpdaterDescription d;
    d.deviceName = "Mixora Q4 Duo";
    d.productCode = "MQ4DUO";
    d.displayName = "MQ4DUO Updater";
    d.title = "MIXORA Q4 DUO UPDATER";
    d.copyright = "(c) 2026";
    d.version = "3.22.1";
    d.contributorLines = {"A. Author, B. Author", "C. Author", "D. Author", "E. Author", ""};
    return d;
}

// A device whose answers lead the wizard into one state.
struct tScene {
    VWL::Pane pane;
    FirmwareUpdaterDescription texts = description();
    UpdateWizardMainWidgetPtr wizard = UpdateWizardMainWidget::create(texts);
    UIA::Picture picture;
    tUpdateResultSlot* slot = nullptr;
    bool present = false;
    std::string installed;

    explicit tScene(int target)
    {
        pane.setRoot(wizard, "FirmwareUpdaterMainWidget");
        const bool found = target != State::ConnectDevice && target != kAbout;
        const bool updates = target == State::Updating || target == State::Succeeded || target == State::Failed;
        installed = target == State::UpToDate ? "0.2.9" : "0.2.8";
        wizard->setOperations(
            [this, found] { return present = found; }, [updates] { return updates; }, [] { return false; },
            [this, updates](tUpdateResultSlot& result) {
                slot = &result;
                return updates;
            },
            [this](VHL2::USBDeviceInfo& info, std::string& current, std::string& newest, bool& needed) {
                if (present) {
                    info.serialNumber = "MQ4D-000123";
                    current = installed;
                }
                newest = "0.2.9";
                needed = current != newest;
            });
        if (target == State::UpdateModeFailed || updates)
            wizard->onAction();
        if (target == State::Succeeded || target == State::Failed) {
            installed = "0.2.9";
            *slot = target == State::Succeeded ? 1 : -2;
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
        tScene scene(int(state.range(0)));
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
