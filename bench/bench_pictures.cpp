// Picture operations side by side with pixman on the same pictures: opaque
// and translucent fills, compositing a transparent picture, a linear 2x
// scale; and drawing a 60-character line of text at 12 px.
#include "VQ/MQ4DUO/EmbeddedResources.h"
#include "VQ/UIA/Font/Font.h"
#include "VQ/UIA/Picture/Picture.h"
#include "VQ/UIA/Picture/PictureCombiner.h"

#include <benchmark/benchmark.h>
#include <pixman.h>

#include <memory>

using namespace VQ::UIA;

namespace {

// Each test picture is 256 x 256, which is 65,536 pixels, the item count setPixels reports per
// iteration.
constexpr int kSide = 256;

// Unref frees the pixman image. For images made by wrap, the pixels stay owned by the Picture,
// which must outlive the wrapper.
struct tPixmanImageDeleter {
    void operator()(pixman_image_t* image) const { pixman_image_unref(image); }
};
using PixmanImage = std::unique_ptr<pixman_image_t, tPixmanImageDeleter>;

// A pixman image over a picture's own pixels.
PixmanImage wrap(Picture& picture)
{
    // The stride is width * 4 bytes, so this relies on the picture's rows lying end to end with no
    // padding.
    return PixmanImage(pixman_image_create_bits(PIXMAN_a8r8g8b8, picture.width(), picture.height(),
                                                picture.pixels(), picture.width() * 4));
}

std::unique_ptr<Picture> makePicture(std::uint32_t colour)
{
    auto picture = std::make_unique<Picture>();
    picture->resize(kSide, kSide);
    picture->fillAll(colour);
    return picture;
}

// Alpha from 0 to 255 across, colour varying down: every blending case occurs.
std::unique_ptr<Picture> makeTransparentSource()
{
    auto picture = makePicture(0);
    // Pixels are ARGB: alpha is x, red is y, green 0x40 and blue 0x80. At x = 128, y = 3 the pixel
    // is 0x80034080.
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x)
            picture->row(y)[x] = (std::uint32_t(x) << 24) | (std::uint32_t(y) << 16) | 0x4080;
    picture->setHasAlpha(true);
    return picture;
}

void setPixels(benchmark::State& state)
{
    // Items are pixels, so the reported rate is pixels per second.
    state.SetItemsProcessed(std::int64_t(state.iterations()) * kSide * kSide);
}

void BM_FillRectOpaque_Ours(benchmark::State& state)
{
    auto picture = makePicture(0xFF000000);
    for (auto _ : state) {
        picture->fillRect(0, 0, kSide, kSide, 0xFF336699);
        benchmark::ClobberMemory();
    }
    setPixels(state);
}

void BM_FillRectOpaque_Pixman(benchmark::State& state)
{
    auto picture = makePicture(0xFF000000);
    for (auto _ : state) {
        // pixman_fill takes its stride in 32-bit words, not bytes, hence kSide here where wrap
        // passes width * 4. The 32 is bits per pixel.
        pixman_fill(picture->pixels(), kSide, 32, 0, 0, kSide, kSide, 0xFF336699);
        benchmark::ClobberMemory();
    }
    setPixels(state);
}

void BM_FillRectTranslucent_Ours(benchmark::State& state)
{
    auto picture = makePicture(0xFF102030);
    for (auto _ : state) {
        // Alpha 0x80 makes each pixel a blend with the opaque background rather than a plain
        // store.
        picture->fillRect(0, 0, kSide, kSide, 0x80336699);
        benchmark::ClobberMemory();
    }
    setPixels(state);
}

void BM_FillRectTranslucent_Pixman(benchmark::State& state)
{
    auto picture = makePicture(0xFF102030);
    auto image = wrap(*picture);
    // pixman colours are premultiplied, 16 bits per channel.
    const pixman_color_t colour = {0x33 * 0x80 * 257 / 255, 0x66 * 0x80 * 257 / 255, 0x99 * 0x80 * 257 / 255,
                                   0x80 * 257};
    // For red, 0x33 * 0x80 = 6528, times 257 gives 1,677,696, and over 255 that is 6579 in integer
    // arithmetic. Alpha is 0x80 * 257 = 32,896.
    const pixman_rectangle16_t rect = {0, 0, kSide, kSide};
    for (auto _ : state) {
        // OVER blends the premultiplied colour onto the existing pixels, the pixman counterpart of
        // the translucent fillRect.
        pixman_image_fill_rectangles(PIXMAN_OP_OVER, image.get(), &colour, 1, &rect);
        benchmark::ClobberMemory();
    }
    setPixels(state);
}

void BM_CopySourceTransparent_Ours(benchmark::State& state)
{
    auto source = makeTransparentSource();
    auto destination = makePicture(0xFF808080);
    PictureCombiner<PictureCombinerFunctors::CopySource> combiner(*destination);
    for (auto _ : state) {
        combiner.combine(0, 0, kSide, kSide, *source, 0, 0);
        benchmark::ClobberMemory();
    }
    setPixels(state);
}

void BM_CopySourceTransparent_Pixman(benchmark::State& state)
{
    auto source = makeTransparentSource();
    auto destination = makePicture(0xFF808080);
    auto src = wrap(*source), dst = wrap(*destination);
    for (auto _ : state) {
        // OVER with no mask composites the whole transparent source onto the grey destination.
        pixman_image_composite32(PIXMAN_OP_OVER, src.get(), nullptr, dst.get(), 0, 0, 0, 0, 0, 0, kSide, kSide);
        benchmark::ClobberMemory();
    }
    setPixels(state);
}

// Both include allocating the doubled picture.
void BM_ScaledCopyLinear2x_Ours(benchmark::State& state)
{
    auto source = makeTransparentSource();
    for (auto _ : state) {
        auto copy = source->scaledCopy(2.0f, false);
        benchmark::DoNotOptimize(copy->pixels());
    }
    // Scaling by 2 in each direction writes four times the source's pixels, so items count output
    // pixels.
    state.SetItemsProcessed(std::int64_t(state.iterations()) * 4 * kSide * kSide);
}

void BM_ScaledCopyLinear2x_Pixman(benchmark::State& state)
{
    auto source = makeTransparentSource();
    auto src = wrap(*source);
    pixman_transform_t transform;
    // A pixman transform maps destination coordinates to source ones, so a scale of 0.5 enlarges
    // the picture twofold.
    pixman_transform_init_scale(&transform, pixman_double_to_fixed(0.5), pixman_double_to_fixed(0.5));
    pixman_image_set_transform(src.get(), &transform);
    pixman_image_set_filter(src.get(), PIXMAN_FILTER_BILINEAR, nullptr, 0);
    // PAD repeats the edge pixels, so bilinear samples at the border do not mix in transparent
    // black from outside the source.
    pixman_image_set_repeat(src.get(), PIXMAN_REPEAT_PAD);
    for (auto _ : state) {
        // Null bits make pixman allocate the buffer, which is freed with the image at the end of
        // each iteration.
        PixmanImage dst(pixman_image_create_bits(PIXMAN_a8r8g8b8, 2 * kSide, 2 * kSide, nullptr, 0));
        // SRC stores the filtered source pixels into the new buffer without blending.
        pixman_image_composite32(PIXMAN_OP_SRC, src.get(), nullptr, dst.get(), 0, 0, 0, 0, 0, 0, 2 * kSide,
                                 2 * kSide);
        benchmark::DoNotOptimize(pixman_image_get_data(dst.get()));
    }
    state.SetItemsProcessed(std::int64_t(state.iterations()) * 4 * kSide * kSide);
}

// Glyphs are rendered once and then come from the cache, as on every repaint.
void BM_DrawText60_Ours(benchmark::State& state)
{
    registerEmbeddedResources();
    Font font(1, 12.0f, 0);
    Picture picture;
    picture.resize(480, 24);
    picture.fillAll(0xFFFFFFFF);
    const char* line = "Installed firmware 0.2.8 - serial 2400-00172 - update ready.";
    // The assertion counts 60 characters plus the terminator, keeping the item count of 60 below
    // in step with the text.
    static_assert(sizeof "Installed firmware 0.2.8 - serial 2400-00172 - update ready." == 61);
    for (auto _ : state) {
        font.drawText(picture, {0, 0, 480, 24}, line, 0xFF202020, Font::AlignLeft, 0);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(std::int64_t(state.iterations()) * 60);
}

} // namespace

BENCHMARK(BM_FillRectOpaque_Ours);
BENCHMARK(BM_FillRectOpaque_Pixman);
BENCHMARK(BM_FillRectTranslucent_Ours);
BENCHMARK(BM_FillRectTranslucent_Pixman);
BENCHMARK(BM_CopySourceTransparent_Ours);
BENCHMARK(BM_CopySourceTransparent_Pixman);
BENCHMARK(BM_ScaledCopyLinear2x_Ours);
BENCHMARK(BM_ScaledCopyLinear2x_Pixman);
BENCHMARK(BM_DrawText60_Ours);

BENCHMARK_MAIN();
