// Conversions of the clipboard and drag formats: text between UTF-8 and the
// UTF-16 block, file lists between paths, the file-drop block and uri-lists.
// Figures are per byte of the block (MB/s in the bytes_per_second column).
#include "VQ/UIA/DragDrop/FileListClipBoardFormat.h"
#include "VQ/UIA/DragDrop/TextClipBoardFormat.h"
#include "VQ/UIA/DragDrop/UriList.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

using namespace VQ::UIA;

namespace {

// Builds text just over 1 MiB from lines that mix ASCII with multi-byte UTF-8 and a running size
// number.
std::string megabyteOfText()
{
    std::string text;
    // The loop stops at the first size of at least 1 << 20, so the last line overshoots a little.
    while (text.size() < (1u << 20))
        text += "line " + std::to_string(text.size()) + " \xC3\xA4\xE2\x82\xAC\xF0\x9F\x98\x80\n";
    return text;
}

// Each path is unique by its index and contains spaces and non-ASCII bytes.
std::vector<std::string> tenThousandPaths()
{
    std::vector<std::string> paths;
    for (int i = 0; i < 10000; ++i)
        paths.push_back("/home/user/Documents/project " + std::to_string(i) + "/r\xC3\xA9sum\xC3\xA9.txt");
    return paths;
}

void textToBlock(benchmark::State& state)
{
    const std::string text = megabyteOfText();
    ByteBlock block;
    for (auto _ : state) {
        // The format is constructed inside the loop, so its construction is timed too; the block
        // is reused across iterations.
        TextClipBoardFormat format;
        format.setUtf8(text);
        format.exportTo(block);
        benchmark::DoNotOptimize(block.data());
    }
    // Throughput is counted against the UTF-8 input size.
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(text.size()));
}

void blockToText(benchmark::State& state)
{
    TextClipBoardFormat source;
    source.setUtf8(megabyteOfText());
    ByteBlock block;
    source.exportTo(block);
    for (auto _ : state) {
        TextClipBoardFormat format;
        format.importFrom(block);
        std::string utf8 = format.utf8();
        benchmark::DoNotOptimize(utf8.data());
    }
    // Here throughput is counted against the exported block size, not the text.
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(block.size()));
}

void pathsToUriListAndBack(benchmark::State& state)
{
    const std::vector<std::string> paths = tenThousandPaths();
    std::size_t bytes = 0;
    for (auto _ : state) {
        // Each iteration times both directions, with "host" passed as the host name.
        const std::string uris = UriList::fromPaths(paths);
        UriList::tParsed parsed = UriList::toPaths(uris, "host");
        benchmark::DoNotOptimize(parsed.paths.data());
        // The uri-list size is the same every iteration; the last one is kept for the byte count.
        bytes = uris.size();
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(bytes));
}

void fileDropBlockRoundTrip(benchmark::State& state)
{
    std::vector<std::u16string> paths;
    // Paths are converted to UTF-16 once, before timing, using the text format.
    for (const std::string& path : tenThousandPaths()) {
        TextClipBoardFormat text;
        text.setUtf8(path);
        paths.push_back(text.text());
    }
    const FileListClipBoardFormat source(paths);
    ByteBlock block;
    for (auto _ : state) {
        source.exportTo(block);
        FileListClipBoardFormat back;
        back.importFrom(block);
        benchmark::DoNotOptimize(back.paths().data());
    }
    // Counted against the block size from the last export.
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(block.size()));
}

} // namespace

// Each benchmark reports its times in milliseconds.
BENCHMARK(textToBlock)->Unit(benchmark::kMillisecond);
BENCHMARK(blockToText)->Unit(benchmark::kMillisecond);
BENCHMARK(pathsToUriListAndBack)->Unit(benchmark::kMillisecond);
BENCHMARK(fileDropBlockRoundTrip)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
