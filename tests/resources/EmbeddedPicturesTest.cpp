// The window's pictures as the program carries them: every PICTURE entry of
// resources.txt decodes from the embedded resources at the size and frame
// layout the stylesheet relies on, and the drawings hold what the layout and
// the texts on them need.
#include "VQ/GP/ResourceRegistry.h"
#include "VQ/GP/ResourceStream.h"
#include "VQ/MQ4DUO/EmbeddedResources.h"
#include "VQ/UIA/Picture/Picture.h"
#include "VQ/UIA/Picture/PixelFormat.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <ostream>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <utility>

namespace {

using VQ::UIA::Picture;
namespace Pixel = VQ::UIA::Pixel;

// The fixed borders the stylesheet gives a stretched picture.
struct tBorders {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;

    bool stretchesSideways() const { return left > 0 || right > 0; }
    bool stretchesLengthwise() const { return top > 0 || bottom > 0; }
};

enum class eText { None, Dark, White };

struct tPictureCase {
    const char* name;
    int width;
    int height;
    int frames;
    // Leading frames that must all look different (a spare frame may repeat one).
    int distinctFrames;
    tBorders borders;
    // The colour of the text drawn over the middle of every frame.
    eText text;
};

const tPictureCase kPictures[] = {
    {"BG_HEADER_FU.PNG", 609, 38, 1, 1, {}, eText::Dark},
    {"LOGO_VQ.PNG", 29, 21, 1, 1, {}, eText::None},
    {"BG_INNER_FU.PNG", 100, 100, 1, 1, {5, 5, 5, 5}, eText::None},
    {"BG_CONTENT.PNG", 100, 100, 1, 1, {6, 6, 6, 6}, eText::Dark},
    {"TEXT_DISPLAY.PNG", 100, 72, 4, 3, {2, 0, 2, 0}, eText::Dark},
    {"DEVICE.PNG", 92, 72, 1, 1, {}, eText::None},
    {"BG_STATUS.PNG", 100, 153, 3, 3, {6, 6, 6, 6}, eText::Dark},
    {"ICON_BIG_STATUS.PNG", 23, 46, 2, 2, {}, eText::None},
    {"BUSYWHEEL.PNG", 22, 264, 12, 12, {}, eText::None},
    {"BUTTON_FORWARD_FU.PNG", 105, 231, 7, 7, {}, eText::Dark},
    {"BUTTON_FORWARD_FOCUS_FU.PNG", 105, 231, 7, 7, {}, eText::Dark},
    {"BG_OVERLAY_FU.PNG", 452, 277, 1, 1, {}, eText::Dark},
    {"BOTTOM_BAR.PNG", 32, 18, 1, 1, {4, 0, 4, 0}, eText::Dark},
    {"BUTTON.PNG", 16, 32, 2, 2, {}, eText::Dark},
    {"LOGO.PNG", 60, 24, 1, 1, {}, eText::None},
    {"SCROLLBAR_BG.PNG", 14, 32, 1, 1, {0, 4, 0, 4}, eText::None},
    {"SCROLLBAR_BG_HO.PNG", 14, 32, 1, 1, {0, 4, 0, 4}, eText::None},
    {"SCROLLBAR_DEC.PNG", 14, 14, 1, 1, {}, eText::None},
    {"SCROLLBAR_DEC_HO.PNG", 14, 14, 1, 1, {}, eText::None},
    {"SCROLLBAR_INC.PNG", 14, 14, 1, 1, {}, eText::None},
    {"SCROLLBAR_INC_HO.PNG", 14, 14, 1, 1, {}, eText::None},
    {"SCROLLBAR_SLIDER_GR_WIDE.PNG", 14, 30, 1, 1, {0, 5, 0, 5}, eText::None},
    {"SCROLLBAR_SLIDER_HO.PNG", 14, 30, 1, 1, {0, 5, 0, 5}, eText::None},
    {"SELECTION.PNG", 16, 16, 1, 1, {3, 0, 3, 0}, eText::White},
    {"TOP_BAR.PNG", 32, 24, 1, 1, {4, 0, 4, 0}, eText::Dark},
    {"TOP_DOTTED.PNG", 8, 8, 1, 1, {}, eText::None},
    {"TREE_BG.PNG", 16, 16, 1, 1, {2, 2, 2, 2}, eText::Dark},
};

void PrintTo(const tPictureCase& c, std::ostream* out) { *out << c.name; }

void registerOnce()
{
    static const bool registered = [] {
        registerEmbeddedResources();
        return true;
    }();
    (void)registered;
}

// As the resource manager loads a picture: a resource stream, then the decoder.
std::shared_ptr<Picture> loadEmbedded(const std::string& name)
{
    registerOnce();
    VQ::GP::ResourceStream stream;
    if (!stream.open(name, "PICTURE"))
        return nullptr;
    auto picture = std::make_shared<Picture>();
    if (!picture->load(stream, true))
        return nullptr;
    return picture;
}

std::set<std::string> registeredPictureNames()
{
    std::ifstream manifest(std::string(RESOURCES_DIR) + "/resources.txt");
    std::set<std::string> names;
    std::string line;
    while (std::getline(manifest, line)) {
        std::istringstream fields(line);
        std::string type, key;
        if (fields >> type >> key && type == "PICTURE")
            names.insert(key);
    }
    return names;
}

std::uint32_t luminance(std::uint32_t p)
{
    return (299 * Pixel::red(p) + 587 * Pixel::green(p) + 114 * Pixel::blue(p)) / 1000;
}

int channelDistance(std::uint32_t a, std::uint32_t b)
{
    int largest = 0;
    for (int shift = 0; shift < 32; shift += 8)
        largest = std::max(largest, std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)));
    return largest;
}

// Colours weighed by their alpha: a faint edge pixel's colour hardly shows,
// and the encoder keeps it only roughly.
int coverageDistance(std::uint32_t a, std::uint32_t b)
{
    auto weighed = [](std::uint32_t p, std::uint32_t channel) { return int(channel * Pixel::alpha(p) / 255); };
    return std::max({std::abs(int(Pixel::alpha(a)) - int(Pixel::alpha(b))),
                     std::abs(weighed(a, Pixel::red(a)) - weighed(b, Pixel::red(b))),
                     std::abs(weighed(a, Pixel::green(a)) - weighed(b, Pixel::green(b))),
                     std::abs(weighed(a, Pixel::blue(a)) - weighed(b, Pixel::blue(b)))});
}

// One frame of a vertical strip, read in frame coordinates.
struct tFrame {
    const Picture& picture;
    int index;
    int height;

    std::uint32_t at(int x, int y) const { return picture.pixel(x, index * height + y); }
    int width() const { return picture.width(); }
    std::uint32_t middle() const { return at(width() / 2, height / 2); }
};

bool sameFrames(const tFrame& a, const tFrame& b)
{
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.at(x, y) != b.at(x, y))
                return false;
    return true;
}

// Stretching repeats the middle columns (sideways) or rows (lengthwise), so
// between the fixed borders each row, or each column, must be one colour;
// the corners and edges belong in the borders.
void expectStretchesCleanly(const tFrame& frame, const tBorders& borders)
{
    const int right = frame.width() - borders.right;
    const int bottom = frame.height - borders.bottom;
    int uneven = 0;
    for (int y = 0; y < frame.height && borders.stretchesSideways(); ++y)
        for (int x = borders.left; x < right; ++x)
            uneven += frame.at(x, y) != frame.at(borders.left, y);
    for (int x = 0; x < frame.width() && borders.stretchesLengthwise(); ++x)
        for (int y = borders.top; y < bottom; ++y)
            uneven += frame.at(x, y) != frame.at(x, borders.top);
    EXPECT_EQ(uneven, 0) << "pixels between the fixed borders that stretching would smear";

    bool borderDrawn = false;
    for (int y = 0; y < frame.height; ++y)
        for (int x = 0; x < frame.width(); ++x) {
            const bool inBorder = x < borders.left || x >= right || y < borders.top || y >= bottom;
            borderDrawn = borderDrawn || (inBorder && frame.at(x, y) != frame.middle());
        }
    EXPECT_TRUE(borderDrawn) << "nothing in the borders sets the picture off from its middle";
}

class EmbeddedPicture : public ::testing::TestWithParam<tPictureCase> {};

TEST_P(EmbeddedPicture, DecodesAtItsSizeAndFrameLayout)
{
    const tPictureCase& c = GetParam();
    registerOnce();
    const auto bytes = VQ::GP::ResourceRegistry::instance().find("PICTURE", c.name);
    ASSERT_TRUE(bytes.has_value()) << "not embedded";
    // 8-bit RGBA: IHDR's bit depth and colour type follow the signature,
    // the chunk header, width and height.
    ASSERT_GT(bytes->size(), 26u);
    EXPECT_EQ((*bytes)[24], 8) << "bit depth";
    EXPECT_EQ((*bytes)[25], 6) << "colour type (6 is RGBA)";

    const auto picture = loadEmbedded(c.name);
    ASSERT_NE(picture, nullptr) << "the decoder refused it";
    ASSERT_EQ(picture->width(), c.width);
    ASSERT_EQ(picture->height(), c.height);
    ASSERT_EQ(c.height % c.frames, 0);
    const int frameHeight = c.height / c.frames;

    for (int i = 0; i < c.frames; ++i) {
        SCOPED_TRACE("frame " + std::to_string(i));
        const tFrame frame{*picture, i, frameHeight};
        for (int j = 0; i < c.distinctFrames && j < i; ++j)
            EXPECT_FALSE(sameFrames(frame, tFrame{*picture, j, frameHeight})) << "looks like frame " << j;
        if (c.borders.stretchesSideways() || c.borders.stretchesLengthwise())
            expectStretchesCleanly(frame, c.borders);
        if (c.text != eText::None) {
            const std::uint32_t under = frame.middle();
            EXPECT_EQ(Pixel::alpha(under), 255u) << "the text would stand on what lies behind";
            if (c.text == eText::Dark)
                EXPECT_GE(luminance(under), 190u) << "too dark under dark text";
            else
                EXPECT_LE(luminance(under), 120u) << "too light under white text";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Registry, EmbeddedPicture, ::testing::ValuesIn(kPictures),
                         [](const ::testing::TestParamInfo<tPictureCase>& info) {
                             std::string name = info.param.name;
                             name = name.substr(0, name.find('.'));
                             std::replace(name.begin(), name.end(), '-', '_');
                             return name;
                         });

TEST(EmbeddedPictures, RegistryCarriesExactlyTheWindowsPictures)
{
    std::set<std::string> expected;
    for (const auto& c : kPictures)
        expected.insert(c.name);
    EXPECT_EQ(registeredPictureNames(), expected);
}

// The layout clips the About panel to its top-left 434 x 264 pixels.
TEST(EmbeddedPictures, AboutPanelLiesInsideItsVisiblePart)
{
    const auto panel = loadEmbedded("BG_OVERLAY_FU.PNG");
    ASSERT_NE(panel, nullptr);
    int drawnOutside = 0;
    for (int y = 0; y < panel->height(); ++y)
        for (int x = 0; x < panel->width(); ++x)
            if (x >= 434 || y >= 264)
                drawnOutside += Pixel::alpha(panel->pixel(x, y)) != 0;
    EXPECT_EQ(drawnOutside, 0);
    // Its border runs along all four visible edges.
    for (const auto& [x, y] : {std::pair{0, 132}, {433, 132}, {217, 0}, {217, 263}})
        EXPECT_GT(Pixel::alpha(panel->pixel(x, y)), 128u) << x << "," << y;
}

// Frame n is frame 0 turned clockwise by 30 degrees n times; at every
// quarter turn that is an exact turn of the pixel grid.
TEST(EmbeddedPictures, WheelTurnsClockwiseThirtyDegreesPerFrame)
{
    const auto wheel = loadEmbedded("BUSYWHEEL.PNG");
    ASSERT_NE(wheel, nullptr);
    const int side = 22;
    const tFrame first{*wheel, 0, side};
    for (int quarter = 1; quarter < 4; ++quarter) {
        const tFrame turned{*wheel, 3 * quarter, side};
        int worst = 0;
        for (int y = 0; y < side; ++y)
            for (int x = 0; x < side; ++x) {
                int tx = x, ty = y;
                for (int q = 0; q < quarter; ++q)
                    std::tie(tx, ty) = std::pair{side - 1 - ty, tx};
                worst = std::max(worst, coverageDistance(first.at(x, y), turned.at(tx, ty)));
            }
        EXPECT_LE(worst, 24) << "frame " << 3 * quarter << " is not frame 0 turned by " << 90 * quarter;
    }
}

// Frame 1 also serves the info mood: an exclamation mark, upright and
// narrow on the disc's centre line, never a cross.
TEST(EmbeddedPictures, AttentionIconIsAnUprightMark)
{
    const auto icon = loadEmbedded("ICON_BIG_STATUS.PNG");
    ASSERT_NE(icon, nullptr);
    const tFrame attention{*icon, 1, 23};
    int markPixels = 0, offCentre = 0, top = 23, bottom = -1;
    for (int y = 0; y < 23; ++y)
        for (int x = 0; x < 23; ++x) {
            const std::uint32_t p = attention.at(x, y);
            if (Pixel::alpha(p) < 200 || luminance(p) < 230)
                continue;
            ++markPixels;
            offCentre += std::abs(x - 11) > 2;
            top = std::min(top, y);
            bottom = std::max(bottom, y);
        }
    EXPECT_GT(markPixels, 15);
    EXPECT_EQ(offCentre, 0);
    EXPECT_GE(bottom - top, 11) << "too short to read as a mark";
}

// Faces seen under the same dark text: hovered no darker than normal,
// pressed clearly darker, disabled faded (its border barely stands out);
// the marked button differs at its edge in every frame.
TEST(EmbeddedPictures, ButtonFramesReadApart)
{
    const auto plain = loadEmbedded("BUTTON_FORWARD_FU.PNG");
    const auto marked = loadEmbedded("BUTTON_FORWARD_FOCUS_FU.PNG");
    ASSERT_NE(plain, nullptr);
    ASSERT_NE(marked, nullptr);
    for (const auto& picture : {plain, marked}) {
        auto face = [&](int frame) {
            std::uint32_t sum = 0, count = 0;
            for (int y = 5; y < 28; ++y)
                for (int x = 8; x < 97; ++x, ++count)
                    sum += luminance(tFrame{*picture, frame, 33}.at(x, y));
            return sum / count;
        };
        auto edgeContrast = [&](int frame) {
            const tFrame f{*picture, frame, 33};
            return channelDistance(f.at(0, 16), f.at(52, 16));
        };
        const bool isMarked = picture == marked;
        SCOPED_TRACE(isMarked ? "marked" : "plain");
        EXPECT_GE(face(4), face(0));
        EXPECT_GE(face(5), face(1));
        EXPECT_LE(face(2) + 8, face(0));
        EXPECT_LE(face(3) + 8, face(1));
        EXPECT_LT(edgeContrast(6), edgeContrast(0));
    }
    for (int frame = 0; frame < 7; ++frame)
        EXPECT_GE(channelDistance(tFrame{*plain, frame, 33}.at(0, 16), tFrame{*marked, frame, 33}.at(0, 16)), 48)
            << "frame " << frame << " of the marked button does not show the mark";
}

} // namespace
