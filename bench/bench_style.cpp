// Style work on the updater's widget tree under FirmwareUpdaterStyles.txt, in
// one run beside the parse of the same stylesheet: a full restyle (every
// widget marked), the first restyle after selecting the stylesheet (cold
// font and picture caches), and a hover change with every painting property
// picked for every widget, as a repaint would. Time and heap allocations per
// iteration; the window's tick is 40 ms.
#include "AllocationCounter.h"
#include "UpdaterWidgetTree.h"

#include "VQ/GP/MemoryStorage.h"
#include "VQ/GP/ResourceRegistry.h"
#include "VQ/GP/Stream.h"
#include "VQ/MQ4DUO/EmbeddedResources.h"
#include "VQ/VWL/Resource/ManagerContainer.h"
#include "VQ/VWL/Style/StyleParser2.h"
#include "VQ/VWL/Widget/Pane.h"

#include <benchmark/benchmark.h>

namespace {

using namespace VQ;
using namespace VQ::VWL;

// The name serves both as the resource key and as the source name given to the parser.
constexpr const char* kSheet = "FirmwareUpdaterStyles.txt";

void setUpLibrary()
{
    registerEmbeddedResources();
    initWidgetLibrary();
    ManagerContainer::instance()->selectStylesheet(kSheet);
}

// kAvgIterations divides the total by the iteration count, so the counter shows allocations per
// iteration.
void countAllocations(benchmark::State& state, std::uint64_t allocations)
{
    state.counters["allocs"] = benchmark::Counter(double(allocations), benchmark::Counter::kAvgIterations);
}

void BM_ParseStylesheet(benchmark::State& state)
{
    registerEmbeddedResources();
    const auto bytes = GP::ResourceRegistry::instance().find("STYLESHEET", kSheet);
    // find yields nothing when the stylesheet is not among the embedded resources, and the
    // benchmark then stops with an error.
    if (!bytes) {
        state.SkipWithError("the stylesheet is not embedded");
        return;
    }
    std::uint64_t allocations = 0;
    for (auto _ : state) {
        // The count starts before storage, stream and parser are built, so their allocations are
        // included. The parser's destruction happens after the count is read.
        const auto before = Bench::allocationCount();
        GP::MemoryStorage storage;
        storage.openReadOnly(bytes->data(), bytes->size());
        GP::Stream stream(&storage);
        StyleParser2 parser;
        parser.processStream(stream, kSheet);
        benchmark::DoNotOptimize(parser.rules().data());
        allocations += Bench::allocationCount() - before;
    }
    countAllocations(state, allocations);
}
BENCHMARK(BM_ParseStylesheet)->Unit(benchmark::kMicrosecond);

void BM_FullRestyle(benchmark::State& state)
{
    setUpLibrary();
    Pane pane;
    auto tree = UpdaterTree::build();
    pane.setRoot(tree.root, "FirmwareUpdaterMainWidget");
    // One update before the loop means no timed pass is the first one after selecting the
    // stylesheet.
    pane.update();
    std::uint64_t allocations = 0;
    for (auto _ : state) {
        // Marking is timed but falls outside the allocation window.
        tree.root->markForRestyle();
        const auto before = Bench::allocationCount();
        pane.update();
        allocations += Bench::allocationCount() - before;
    }
    countAllocations(state, allocations);
    state.counters["widgets"] = double(tree.widgets.size());
    exitWidgetLibrary();
}
BENCHMARK(BM_FullRestyle)->Unit(benchmark::kMicrosecond);

void BM_FirstRestyleAfterSelect(benchmark::State& state)
{
    registerEmbeddedResources();
    std::uint64_t allocations = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // Setup runs with the timer paused and with a fresh library each time, so every timed
        // selectStylesheet and update starts cold.
        initWidgetLibrary();
        auto tree = UpdaterTree::build();
        auto pane = std::make_unique<Pane>();
        pane->setRoot(tree.root, "FirmwareUpdaterMainWidget");
        const auto before = Bench::allocationCount();
        state.ResumeTiming();
        ManagerContainer::instance()->selectStylesheet(kSheet);
        pane->update();
        state.PauseTiming();
        allocations += Bench::allocationCount() - before;
        pane.reset();
        // The pane and the root are released before exitWidgetLibrary, so no widget outlives the
        // library.
        tree.root.reset();
        exitWidgetLibrary();
        state.ResumeTiming();
    }
    countAllocations(state, allocations);
}
BENCHMARK(BM_FirstRestyleAfterSelect)->Unit(benchmark::kMicrosecond);

void BM_HoverChangeAndPickEverything(benchmark::State& state)
{
    setUpLibrary();
    Pane pane;
    auto tree = UpdaterTree::build();
    pane.setRoot(tree.root, "FirmwareUpdaterMainWidget");
    pane.update();
    // Two places to move between: the action and the quit button.
    Button* a = tree.buttons.at(1);
    // at() throws std::out_of_range if the tree has fewer than three buttons.
    Button* b = tree.buttons.at(2);
    std::uint64_t allocations = 0;
    std::uint32_t sink = 0;
    bool toA = true;
    for (auto _ : state) {
        const auto before = Bench::allocationCount();
        // Alternating targets makes every move a hover change, and the + 1 puts the pointer just
        // inside the button's corner.
        Button* target = toA ? a : b;
        toA = !toA;
        pane.mouseMove(target->absoluteX() + 1, target->absoluteY() + 1, 0);
        pane.update();
        for (Widget* widget : tree.widgets) {
            // Slots below kColorSlotCount are colours. The remaining paint properties, up to
            // kPaintPropertyCount, are read through picked().
            for (int slot = 0; slot < kColorSlotCount; ++slot)
                sink += widget->pickedColor(slot);
            for (int p = kColorSlotCount; p < kPaintPropertyCount; ++p)
                sink += widget->picked(p).has_value();
            benchmark::DoNotOptimize(widget->pickedFont());
        }
        allocations += Bench::allocationCount() - before;
    }
    // Summing into sink and passing it to DoNotOptimize keeps the picks from being optimized away.
    benchmark::DoNotOptimize(sink);
    countAllocations(state, allocations);
    exitWidgetLibrary();
}
BENCHMARK(BM_HoverChangeAndPickEverything)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
