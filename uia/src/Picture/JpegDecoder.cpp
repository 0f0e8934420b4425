// JPEG through libjpeg; embedded ICC profiles are honoured through Little CMS
// and every picture ends up in sRGB.
#include "IccProfileAssembler.h"
#include "PictureDecoders.h"

#include "VQ/GP/IStorage.h"
#include "VQ/UIA/Picture/Picture.h"
#include "VQ/UIA/Picture/PixelFormat.h"

#include <cstdio>
#include <jpeglib.h>
#include <jerror.h>
#include <lcms2.h>

#include <array>
#include <csetjmp>
#include <memory>
#include <new>
#include <vector>

namespace VQ::UIA::PictureDecoders {

namespace {

// APP2, the marker whose segments carry an embedded ICC profile, possibly split into several
// chunks that prepareColourManagement joins.
constexpr int kIccMarker = JPEG_APP0 + 2;
// Progressive files keep coefficient buffers; beyond this libjpeg fails
// instead of allocating more.
constexpr long kMaxDecoderMemory = 512L * 1024 * 1024;

// Little CMS handles are void pointers, so these deleters let unique_ptr<void> release them on
// every return path.
struct tProfileCloser {
    void operator()(void* profile) const { cmsCloseProfile(profile); }
};
struct tTransformDeleter {
    void operator()(void* transform) const { cmsDeleteTransform(transform); }
};
using ProfilePtr = std::unique_ptr<void, tProfileCloser>;
using TransformPtr = std::unique_ptr<void, tTransformDeleter>;

// manager must stay first: libjpeg only holds &manager, and fillInput and skipInput cast that
// pointer back to tSource.
struct tSource {
    jpeg_source_mgr manager{};
    GP::IStorage* storage = nullptr;
    std::array<JOCTET, 4096> buffer{};
};

// manager comes first so failDecoding can cast info->err back to tErrors to reach the jump buffer.
struct tErrors {
    jpeg_error_mgr manager{};
    std::jmp_buf jump{};
};

void initSource(j_decompress_ptr) {}
void termSource(j_decompress_ptr) {}

// A file that ends early is an error, not a picture padded with grey.
boolean fillInput(j_decompress_ptr info)
{
    auto* source = reinterpret_cast<tSource*>(info->src);
    const std::uint64_t got = source->storage->read(source->buffer.data(), source->buffer.size());
    // ERREXIT reaches failDecoding, which jumps back into readJpeg, so an empty read does not
    // return here.
    if (got == 0)
        ERREXIT(info, JERR_INPUT_EOF);
    source->manager.next_input_byte = source->buffer.data();
    source->manager.bytes_in_buffer = std::size_t(got);
    return TRUE;
}

// Skips across refills, and each refill either adds bytes or jumps away, so the loop always
// progresses. For example, skipping 5000 with 100 bytes buffered uses those 100, then 4096 from
// one refill, then 804 from the next.
void skipInput(j_decompress_ptr info, long count)
{
    auto* source = reinterpret_cast<tSource*>(info->src);
    while (count > 0) {
        if (source->manager.bytes_in_buffer == 0)
            fillInput(info);
        const std::size_t step = std::min<std::size_t>(std::size_t(count), source->manager.bytes_in_buffer);
        source->manager.next_input_byte += step;
        source->manager.bytes_in_buffer -= step;
        count -= long(step);
    }
}

// Replaces libjpeg's default error_exit, which would end the process. The jump lands on the setjmp
// in readJpeg, which then returns Failed.
void failDecoding(j_common_ptr info)
{
    std::longjmp(reinterpret_cast<tErrors*>(info->err)->jump, 1);
}

void ignoreMessage(j_common_ptr, int) {}
void ignoreOutput(j_common_ptr) {}

// Everything with a destructor that the decoding touches lives here, outside
// the frame that libjpeg jumps back to.
struct tJpegState {
    jpeg_decompress_struct info{};
    tErrors errors;
    tSource source;
    // Set only after jpeg_create_decompress returns, so a jump out of creation itself destroys
    // nothing that was never created.
    bool created = false;
    std::vector<std::uint8_t> profileBytes;
    std::vector<JSAMPLE> line;
    ProfilePtr inputProfile;
    ProfilePtr outputProfile;
    TransformPtr transform;
    cmsUInt32Number inputFormat = 0;
    bool inverted = false;

    ~tJpegState()
    {
        if (created)
            jpeg_destroy_decompress(&info);
    }
};

// value / 255 to nearest; no value lies halfway.
std::uint8_t divideBy255Rounded(unsigned value)
{
    // Both factors are at most 255, so the result fits a byte. For example, 200 * 100 = 20000
    // gives 20127 / 255 = 78.
    return std::uint8_t((value + 127) / 255);
}

// Without a profile: grey is spread over the channels, RGB reordered, and CMYK
// turned into RGB by the subtractive formula.
void convertWithoutProfile(const tJpegState& state, std::uint32_t* out, std::uint32_t width)
{
    const JSAMPLE* in = state.line.data();
    switch (state.info.out_color_space) {
    case JCS_GRAYSCALE:
        for (std::uint32_t x = 0; x < width; ++x)
            out[x] = Pixel::make(255, in[x], in[x], in[x]);
        break;
    case JCS_RGB:
        for (std::uint32_t x = 0; x < width; ++x, in += 3)
            out[x] = Pixel::make(255, in[0], in[1], in[2]);
        break;
    default:
        for (std::uint32_t x = 0; x < width; ++x, in += 4) {
            // XOR with 255 equals 255 - v, which undoes the inversion of Adobe-marked files.
            const unsigned flip = state.inverted ? 255 : 0;
            const unsigned c = in[0] ^ flip, m = in[1] ^ flip, y = in[2] ^ flip, k = in[3] ^ flip;
            // Each channel is (255 - ink) * (255 - black) / 255. With c = 0 and k = 128, red is
            // 32512 / 255 = 127; with c = 255, red is 0 whatever k is.
            out[x] = Pixel::make(255, divideBy255Rounded((255 - c) * (255 - k)), divideBy255Rounded((255 - m) * (255 - k)),
                                 divideBy255Rounded((255 - y) * (255 - k)));
        }
        break;
    }
}

bool profileMatches(cmsHPROFILE profile, J_COLOR_SPACE space)
{
    const cmsColorSpaceSignature signature = cmsGetColorSpace(profile);
    switch (space) {
    case JCS_GRAYSCALE:
        return signature == cmsSigGrayData;
    case JCS_RGB:
        return signature == cmsSigRgbData;
    default:
        return signature == cmsSigCmykData;
    }
}

// Chooses the output colour space and the colour-management input; false
// for colour spaces that are not handled.
bool chooseColourSpace(tJpegState& state, bool& lookForProfile)
{
    // out_color_space must be set before jpeg_start_decompress, which converts YCbCr to RGB and
    // YCCK to CMYK.
    switch (state.info.jpeg_color_space) {
    case JCS_GRAYSCALE:
        state.info.out_color_space = JCS_GRAYSCALE;
        state.inputFormat = TYPE_GRAY_8;
        // Grey pictures are never colour managed, even when they carry an embedded profile.
        lookForProfile = false;
        return true;
    case JCS_RGB:
    case JCS_YCbCr:
        // Profiles describe the decoded RGB, whichever way it was stored.
        state.info.out_color_space = JCS_RGB;
        state.inputFormat = TYPE_RGB_8;
        lookForProfile = true;
        return true;
    case JCS_CMYK:
    case JCS_YCCK:
        state.info.out_color_space = JCS_CMYK;
        // Adobe-marked CMYK is stored inverted. TYPE_CMYK_8_REV tells Little CMS so, matching the
        // XOR in convertWithoutProfile.
        state.inverted = state.info.saw_Adobe_marker;
        state.inputFormat = state.inverted ? TYPE_CMYK_8_REV : TYPE_CMYK_8;
        lookForProfile = true;
        return true;
    default:
        return false;
    }
}

// Builds the transform from the embedded profile; false when a profile is
// present but unusable. Without one, no transform is made.
bool prepareColourManagement(tJpegState& state, bool lookForProfile)
{
    if (!lookForProfile)
        return true;
    IccProfileAssembler assembler;
    for (jpeg_saved_marker_ptr marker = state.info.marker_list; marker; marker = marker->next)
        if (marker->marker == kIccMarker)
            assembler.addMarker({marker->data, marker->data_length});
    state.profileBytes = assembler.assemble();
    // When no bytes are assembled, convertWithoutProfile handles every row instead.
    if (state.profileBytes.empty())
        return true;
    state.inputProfile.reset(
        cmsOpenProfileFromMem(state.profileBytes.data(), cmsUInt32Number(state.profileBytes.size())));
    // A profile that cannot be opened, or that does not match the samples (such as a CMYK profile
    // in an RGB file), fails the whole decode rather than being ignored.
    if (!state.inputProfile || !profileMatches(state.inputProfile.get(), state.info.out_color_space))
        return false;
    state.outputProfile.reset(cmsCreate_sRGBProfile());
    if (!state.outputProfile)
        return false;
    // Writes whole scanlines straight into the picture rows as 8-bit BGRA, with perceptual intent.
    state.transform.reset(cmsCreateTransform(state.inputProfile.get(), state.inputFormat, state.outputProfile.get(),
                                             TYPE_BGRA_8, INTENT_PERCEPTUAL, 0));
    return state.transform != nullptr;
}

enum class eResult { Failed, Decoded };

eResult readJpeg(tJpegState& state, Picture& picture, GP::IStorage& storage)
{
    // Error handling and setjmp are in place before the first libjpeg call, since any call may
    // jump here. Everything with a destructor lives in state, so the jump skips none of them.
    jpeg_decompress_struct& info = state.info;
    info.err = jpeg_std_error(&state.errors.manager);
    state.errors.manager.error_exit = failDecoding;
    state.errors.manager.emit_message = ignoreMessage;
    state.errors.manager.output_message = ignoreOutput;
    if (setjmp(state.errors.jump))
        return eResult::Failed;
    jpeg_create_decompress(&info);
    state.created = true;
    info.mem->max_memory_to_use = kMaxDecoderMemory;
    state.source.storage = &storage;
    state.source.manager.init_source = initSource;
    state.source.manager.fill_input_buffer = fillInput;
    state.source.manager.skip_input_data = skipInput;
    state.source.manager.resync_to_restart = jpeg_resync_to_restart;
    state.source.manager.term_source = termSource;
    // The zero-initialised manager has no buffered bytes, so libjpeg's first read calls fillInput.
    info.src = &state.source.manager;
    // Must come before jpeg_read_header; the 0xFFFF limit keeps each segment whole.
    jpeg_save_markers(&info, kIccMarker, 0xFFFF);
    jpeg_read_header(&info, TRUE);
    bool lookForProfile = false;
    if (!acceptableSize(info.image_width, info.image_height) || !chooseColourSpace(state, lookForProfile))
        return eResult::Failed;
    if (!prepareColourManagement(state, lookForProfile))
        return eResult::Failed;
    jpeg_start_decompress(&info);
    // Output dimensions are final only after jpeg_start_decompress, so they are checked again
    // before resizing.
    const std::uint32_t width = info.output_width;
    if (!acceptableSize(width, info.output_height)
        || !picture.resize(std::int32_t(width), std::int32_t(info.output_height), false))
        return eResult::Failed;
    // Rows start opaque white, so any byte the row conversion leaves unwritten reads as opaque.
    picture.fillAll(0xFFFFFFFF);
    state.line.resize(std::size_t(width) * std::size_t(info.output_components));
    while (info.output_scanline < info.output_height) {
        std::uint32_t* out = picture.row(std::int32_t(info.output_scanline));
        JSAMPROW row = state.line.data();
        if (jpeg_read_scanlines(&info, &row, 1) != 1)
            return eResult::Failed;
        if (state.transform)
            cmsDoTransform(state.transform.get(), state.line.data(), out, width);
        else
            convertWithoutProfile(state, out, width);
    }
    // Reads on to the end marker, so a file cut off after the last row still fails here through
    // fillInput.
    jpeg_finish_decompress(&info);
    return eResult::Decoded;
}

} // namespace

// bad_alloc from the vectors or the assembler becomes false, and state is destroyed on every way
// out. On failure the picture may already be resized and filled.
bool decodeJpeg(Picture& picture, GP::IStorage& storage)
{
    try {
        tJpegState state;
        if (readJpeg(state, picture, storage) != eResult::Decoded)
            return false;
    } catch (const std::bad_alloc&) {
        return false;
    }
    picture.setHasAlpha(false);
    return true;
}

} // namespace VQ::UIA::PictureDecoders
