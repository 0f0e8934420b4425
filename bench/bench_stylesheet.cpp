// Parsing the updater's stylesheet from memory, as selecting a skin does
// before the first frame: time and heap allocations per parse.
// BM_EmptySheet is the fixed cost of one parse (building the grammar), so the
// difference is the cost of the text itself.
#include "AllocationCounter.h"

#include "VQ/MQ4DUO/EmbeddedResources.h"
#include "VQ/GP/MemoryStorage.h"
#include "VQ/GP/ResourceRegistry.h"
#include "VQ/GP/Stream.h"
#include "VQ/VWL/Style/StyleParser2.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

using namespace VQ;

std::string updaterStylesheet()
{
    registerEmbeddedResources();
    const auto bytes = GP::ResourceRegistry::instance().find("STYLESHEET", "FirmwareUpdaterStyles.txt");
    return bytes ? std::string(bytes->begin(), bytes->end()) : std::string();
}

void parseStream(benchmark::State& state, const std::string& text)
{
    std::uint64_t allocations = 0;
    std::size_t rules = 0;
    for (auto _ : state) {
        const std::uint64_t before = Bench::allocationCount();
        GP::MemoryStorage storage;
        storage.openReadOnly(text.data(), text.size());
        GP::Stream stream(&storage);
        VWL::StyleParser2 parser;
        if (!parser.processStream(stream, "FirmwareUpdaterStyles.txt") || parser.hasErrors()) {
            state.SkipWithError("the stylesheet did not parse cleanly");
            break;
        }
        rules = parser.rules().size();
        allocations += Bench::allocationCount() - before;
        benchmark::DoNotOptimize(parser.rules().data());
    }
    state.counters["allocs/parse"] = benchmark::Counter(double(allocations), benchmark::Counter::kAvgIterations);
    state.counters["rules"] = double(rules);
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(text.size()));
}

void BM_UpdaterStylesheet(benchmark::State& state)
{
    static const std::string text = updaterStylesheet();
    if (text.empty()) {
        state.SkipWithError("FirmwareUpdaterStyles.txt is not among the embedded resources");
        return;
    }
    parseStream(state, text);
}
BENCHMARK(BM_UpdaterStylesheet)->Unit(benchmark::kMicrosecond);

void BM_EmptySheet(benchmark::State& state)
{
    parseStream(state, std::string());
}
BENCHMARK(BM_EmptySheet)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
