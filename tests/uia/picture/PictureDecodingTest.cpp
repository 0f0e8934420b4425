/*
 * Loads picture files through Picture::load and checks the result. Fixture files are read into
 * memory, fed through a memory storage and stream, and compared pixel by pixel with a raw RGBA
 * reference beside each file, exactly or within a tolerance. Further tests build TGA files and ICC
 * segments by hand, cut or corrupt real files, and patch size fields. They expect load to fail
 * and, for absurd sizes, to leave no pixel buffer. The last test loads through a file stream.
 */
#include "VQ/GP/FileStream.h"
#include "VQ/GP/MemoryStorage.h"
#include "VQ/GP/Stream.h"
#include "VQ/UIA/Picture/Picture.h"
#include "VQ/UIA/Picture/PixelFormat.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

using VQ::UIA::Picture;
namespace Pixel = VQ::UIA::Pixel;

namespace {

using tBytes = std::vector<std::uint8_t>;

// TEST_DATA_DIR comes from the build and names the directory holding the fixtures.
const std::string kPictures = std::string(TEST_DATA_DIR) + "/pictures/";

tBytes readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    // A file that cannot be opened yields an empty vector, which the tests check before decoding.
    return tBytes(std::istreambuf_iterator<char>(in), {});
}

// start lets a test begin decoding partway into the bytes. If the storage refuses the bytes, this
// returns false without calling load.
bool loadBytes(Picture& picture, const tBytes& bytes, bool checkAlpha = true, std::size_t start = 0)
{
    VQ::GP::MemoryStorage storage;
    if (!storage.openReadOnly(bytes.data(), bytes.size()))
        return false;
    // Seeking before the stream is built means load sees the chosen offset as its start.
    storage.seek(std::int32_t(start), VQ::GP::IStorage::OriginStart);
    VQ::GP::Stream stream(&storage);
    return picture.load(stream, checkAlpha);
}

// Exact needs equal channels and Tolerance2 allows a difference of 2. FiveBitChannels first
// reduces the reference as a 5-bit decoder would.
enum class eCompare { Exact, Tolerance2, FiveBitChannels };

struct tFixture {
    const char* name;
    // Whether the picture must report alpha when loaded with checkAlpha set.
    bool hasAlpha; // with checkAlpha
    eCompare compare = eCompare::Exact;
};

// The reference FILE.rgba beside each fixture was written by ImageMagick
// (tools/make_picture_fixtures.py).
const tFixture kFixtures[] = {
    {"grey1.png", false}, {"grey2.png", false}, {"grey4.png", false}, {"grey8.png", false},
    {"grey16.png", false}, {"grey2-trns.png", true}, {"grey2-interlaced.png", false},
    {"grey-alpha8.png", true}, {"grey-alpha16.png", true}, {"rgb8.png", false}, {"rgb16.png", false},
    {"rgb8-trns.png", true}, {"rgba8.png", true}, {"rgba16.png", true}, {"rgba8-interlaced.png", true},
    {"rgba8-opaque.png", false}, {"palette1.png", false}, {"palette2.png", false}, {"palette4.png", false},
    {"palette8.png", false}, {"palette4-trns.png", true}, {"palette4-trns-interlaced.png", true},
    {"ycbcr.jpg", false}, {"ycbcr-progressive.jpg", false}, {"grey.jpg", false},
    // The subtractive formula against ImageMagick's floating-point one.
    {"cmyk.jpg", false, eCompare::Tolerance2},
    // Both convert through Little CMS, ImageMagick at 16 bits per channel.
    {"ycbcr-wide-profile.jpg", false, eCompare::Tolerance2},
    {"raw24-bottom-left.tga", false}, {"raw32-bottom-left.tga", true}, {"raw32-top-left.tga", true},
    {"rle24-bottom-left.tga", false}, {"rle32-bottom-left.tga", true}, {"rle32-top-left.tga", true},
    // 5-bit channels: ImageMagick scales them to 8 bits, the decoder shifts them left by 3.
    {"raw16-bottom-left.tga", false, eCompare::FiveBitChannels},
    {"rle16-bottom-left.tga", false, eCompare::FiveBitChannels},
};

std::uint32_t expectedChannel(std::uint8_t reference, eCompare compare)
{
    if (compare == eCompare::FiveBitChannels)
        return ((reference * 31u + 127u) / 255u) << 3;
    return reference;
}

TEST(PictureDecoding, FixturesMatchAnIndependentDecoder)
{
    for (const tFixture& fixture : kFixtures) {
        SCOPED_TRACE(fixture.name);
        const tBytes file = readFile(kPictures + fixture.name);
        const tBytes reference = readFile(kPictures + fixture.name + ".rgba");
        ASSERT_FALSE(file.empty());
        Picture picture;
        ASSERT_TRUE(loadBytes(picture, file));
        ASSERT_EQ(reference.size(), std::size_t(picture.width()) * std::size_t(picture.height()) * 4);
        // Every fixture is nine pixels wide, which is also the stride used to index the reference.
        EXPECT_EQ(picture.width(), 9);
        EXPECT_EQ(picture.hasAlpha(), fixture.hasAlpha);
        const int tolerance = fixture.compare == eCompare::Tolerance2 ? 2 : 0;
        int mismatches = 0;
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x) {
                // The reference is row-major, with four bytes per pixel in red, green, blue, alpha
                // order.
                const std::uint8_t* ref = &reference[(std::size_t(y) * 9 + std::size_t(x)) * 4];
                const std::uint32_t p = picture.pixel(x, y);
                const std::uint32_t got[4] = {Pixel::red(p), Pixel::green(p), Pixel::blue(p), Pixel::alpha(p)};
                for (int c = 0; c < 4; ++c) {
                    // Alpha is compared unconverted, even for 5-bit fixtures.
                    const int want = int(c == 3 ? ref[c] : expectedChannel(ref[c], fixture.compare));
                    // Only failing channels increment the count, and only the first five failures
                    // are printed, keeping the output short.
                    if (std::abs(int(got[c]) - want) > tolerance && mismatches++ < 5)
                        ADD_FAILURE() << "pixel " << x << "," << y << " channel " << c << ": " << got[c]
                                      << " != " << want;
                }
            }
        EXPECT_EQ(mismatches, 0);

        Picture unchecked;
        ASSERT_TRUE(loadBytes(unchecked, file, false));
        // Loading the same file with checkAlpha off must report no alpha.
        EXPECT_FALSE(unchecked.hasAlpha()) << "without checkAlpha hasAlpha is false";
    }
}

TEST(PictureDecoding, LoadStartsAtTheStreamPosition)
{
    tBytes bytes = {'j', 'u', 'n', 'k'};
    const tBytes tga = readFile(kPictures + "raw32-top-left.tga");
    bytes.insert(bytes.end(), tga.begin(), tga.end());
    Picture picture;
    // Starting the memory stream at offset 4 skips the four junk bytes.
    ASSERT_TRUE(loadBytes(picture, bytes, true, 4));
    EXPECT_EQ(picture.width(), 9);
    EXPECT_EQ(picture.height(), 7);
}

tBytes tgaHeader(std::uint8_t type, std::uint16_t width, std::uint16_t height, std::uint8_t depth,
                 std::uint8_t descriptor)
{
    // An 18-byte TGA header: image type at byte 2, little-endian width and height at 12 and 14,
    // then depth and descriptor.
    return {0, 0, type, 0, 0, 0, 0, 0, 0, 0, 0, 0, std::uint8_t(width), std::uint8_t(width >> 8),
            std::uint8_t(height), std::uint8_t(height >> 8), depth, descriptor};
}

TEST(PictureDecoding, SixteenBitTgaPixelZeroIsTransparentAndOthersOpaque)
{
    // Type 2 holds uncompressed pixels; three 16-bit pixels follow, low byte first.
    tBytes tga = tgaHeader(2, 3, 1, 16, 0x20);
    for (std::uint16_t v : {0x0000, 0x8000, 0x7FFF}) {
        tga.push_back(std::uint8_t(v));
        tga.push_back(std::uint8_t(v >> 8));
    }
    Picture picture;
    ASSERT_TRUE(loadBytes(picture, tga));
    EXPECT_EQ(picture.pixel(0, 0), 0u);
    EXPECT_EQ(picture.pixel(1, 0), 0xFF000000u);
    // 0x7FFF has all three 5-bit channels at 31, each shifted left by 3 to 0xF8. The transparent
    // zero pixel is what makes hasAlpha true.
    EXPECT_EQ(picture.pixel(2, 0), 0xFFF8F8F8u);
    EXPECT_TRUE(picture.hasAlpha());
}

TEST(PictureDecoding, RunLengthPacketsAreCutAtTheLastPixel)
{
    // Type 10 holds run-length packets.
    tBytes tga = tgaHeader(10, 2, 2, 24, 0x20);
    // One run of 128 pixels for a picture of 4: the rest is ignored, nothing overflows.
    for (std::uint8_t b : {0xFF, 1, 2, 3})
        tga.push_back(b);
    Picture picture;
    ASSERT_TRUE(loadBytes(picture, tga));
    // The run's pixel bytes 1, 2, 3 are stored blue first, so red is 3.
    EXPECT_EQ(picture.pixel(1, 1), 0xFF030201u);
}

// Replaces the 16-bit big-endian length field and everything after it with
// a new segment inserted after SOI.
tBytes withSegmentAfterStart(const tBytes& jpeg, const tBytes& segment)
{
    // The two start bytes are kept, the new segment follows them, and the rest of the file comes
    // after it unchanged.
    tBytes out(jpeg.begin(), jpeg.begin() + 2);
    out.insert(out.end(), segment.begin(), segment.end());
    out.insert(out.end(), jpeg.begin() + 2, jpeg.end());
    return out;
}

tBytes iccSegment(std::uint8_t sequence, std::uint8_t count, const tBytes& data)
{
    const char signature[] = "ICC_PROFILE"; // with its zero byte
    // The length counts its own two bytes, the signature with its zero byte, the sequence and
    // count bytes, and the data: 200 bytes of data give 216.
    const std::size_t length = 2 + sizeof signature + 2 + data.size();
    tBytes s = {0xFF, 0xE2, std::uint8_t(length >> 8), std::uint8_t(length)};
    for (char c : signature)
        s.push_back(std::uint8_t(c));
    s.push_back(sequence);
    s.push_back(count);
    for (std::uint8_t b : data)
        s.push_back(b);
    return s;
}

// The profile data of the first ICC piece of a JPEG.
tBytes embeddedProfile(const tBytes& jpeg)
{
    const std::string signature("ICC_PROFILE", 12);
    // Each segment is taken to start with a marker and a big-endian length, so the walk steps from
    // marker to marker.
    for (std::size_t i = 2; i + 4 < jpeg.size();) {
        const std::size_t length = std::size_t(jpeg[i + 2] << 8 | jpeg[i + 3]);
        if (jpeg[i + 1] == 0xE2 && std::equal(signature.begin(), signature.end(), jpeg.begin() + long(i) + 4))
            return tBytes(jpeg.begin() + long(i) + 4 + 14, jpeg.begin() + long(i) + 2 + long(length));
        i += 2 + length;
    }
    // Without an ICC piece the result is empty, which the size check in the test catches.
    return {};
}

TEST(PictureDecoding, BrokenOrMismatchedIccProfilesFailWhileIncompleteOnesAreIgnored)
{
    const tBytes plain = readFile(kPictures + "ycbcr.jpg");
    const tBytes cmyk = readFile(kPictures + "cmyk.jpg");
    const tBytes wideProfile = embeddedProfile(readFile(kPictures + "ycbcr-wide-profile.jpg"));
    // More than the 128-byte ICC header must be present, so the 100-byte cut below is a truncated
    // profile.
    ASSERT_GT(wideProfile.size(), 128u);
    Picture reference;
    ASSERT_TRUE(loadBytes(reference, plain));

    Picture picture;
    const tBytes garbage(200, 0x5A);
    EXPECT_FALSE(loadBytes(picture, withSegmentAfterStart(plain, iccSegment(1, 1, garbage)))) << "unreadable";
    EXPECT_FALSE(loadBytes(picture, withSegmentAfterStart(cmyk, iccSegment(1, 1, wideProfile))))
        << "an RGB profile in a CMYK file";
    // A CMYK device link matches the file's colour space but cannot start a transform to sRGB.
    const tBytes link = readFile(kPictures + "cmyk-device-link.icc");
    ASSERT_FALSE(link.empty());
    EXPECT_FALSE(loadBytes(picture, withSegmentAfterStart(cmyk, iccSegment(1, 1, link))));
    tBytes truncated(wideProfile.begin(), wideProfile.begin() + 100);
    EXPECT_FALSE(loadBytes(picture, withSegmentAfterStart(plain, iccSegment(1, 1, truncated))));

    // Two pieces announced, one present: no profile, decoded as without one.
    ASSERT_TRUE(loadBytes(picture, withSegmentAfterStart(plain, iccSegment(1, 2, wideProfile))));
    ASSERT_EQ(picture.width(), reference.width());
    for (int x = 0; x < picture.width(); ++x)
        EXPECT_EQ(picture.pixel(x, 3), reference.pixel(x, 3));

    // Split in two pieces, stored in reverse order: joined by sequence number.
    const tBytes first(wideProfile.begin(), wideProfile.begin() + 300), second(wideProfile.begin() + 300, wideProfile.end());
    tBytes split = withSegmentAfterStart(plain, iccSegment(1, 2, first));
    // Inserting the second piece after the start puts it ahead of the first in the file.
    split = withSegmentAfterStart(split, iccSegment(2, 2, second));
    Picture managed, direct;
    ASSERT_TRUE(loadBytes(managed, split));
    ASSERT_TRUE(loadBytes(direct, withSegmentAfterStart(plain, iccSegment(1, 1, wideProfile))));
    // The profile must change pixel (4, 4) for the row comparison below to show it was applied.
    EXPECT_NE(managed.pixel(4, 4), reference.pixel(4, 4)) << "the profile was applied";
    for (int x = 0; x < managed.width(); ++x)
        EXPECT_EQ(managed.pixel(x, 4), direct.pixel(x, 4));
}

TEST(PictureDecoding, TruncatedAndCorruptFilesFailCleanly)
{
    for (const tFixture& fixture : kFixtures) {
        const tBytes file = readFile(kPictures + fixture.name);
        // Cuts at 0, 8 and 30 bytes, at half the file and at 13 bytes short; min keeps the cut
        // within the file.
        for (std::size_t length : {std::size_t(0), std::size_t(8), std::size_t(30), file.size() / 2, file.size() - 13}) {
            const tBytes cut(file.begin(), file.begin() + long(std::min(length, file.size())));
            Picture picture;
            EXPECT_FALSE(loadBytes(picture, cut)) << fixture.name << " cut to " << length;
        }
    }
    // A flipped byte inside the compressed data of a PNG breaks its checksum.
    tBytes png = readFile(kPictures + "rgba8.png");
    png[png.size() - 30] ^= 0x40;
    Picture picture;
    EXPECT_FALSE(loadBytes(picture, png));
    // Unknown TGA types and depths, and a TGA of no size: any 18 bytes would pass for one.
    for (const tBytes& header : {tgaHeader(1, 2, 2, 24, 0), tgaHeader(2, 2, 2, 8, 0), tgaHeader(3, 2, 2, 32, 0),
                                 tgaHeader(2, 0, 5, 32, 0)}) {
        // Types 1 and 3, depth 8 with type 2, and width 0 must all be refused; the 64 filler bytes
        // give the decoder data to read.
        tBytes tga = header;
        tga.resize(tga.size() + 64, 0x11);
        EXPECT_FALSE(loadBytes(picture, tga));
    }
}

// Big-endian 32-bit.
void put32(tBytes& b, std::size_t at, std::uint32_t v)
{
    // The high byte is written first.
    for (int i = 0; i < 4; ++i)
        b[at + std::size_t(i)] = std::uint8_t(v >> (24 - 8 * i));
}

std::uint32_t crc32(const std::uint8_t* data, std::size_t size)
{
    std::uint32_t crc = 0xFFFFFFFFu;
    for (std::size_t i = 0; i < size; ++i) {
        crc ^= data[i];
        // Bitwise reflected CRC-32, the checksum PNG stores after each chunk over its type and
        // data.
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

TEST(PictureDecoding, AbsurdDimensionsAreRefusedBeforeAllocating)
{
    Picture picture;
    // 65535 x 65535 x 4 does not fit 32 bits; the data behind is short anyway.
    tBytes tga = tgaHeader(2, 65535, 65535, 32, 0);
    tga.resize(tga.size() + 1024, 0xFF);
    EXPECT_FALSE(loadBytes(picture, tga));
    // A null pixel pointer after failure shows no buffer was allocated.
    EXPECT_EQ(picture.pixels(), nullptr);

    // A PNG header claiming 1,000,000 x 1,000,000 with a valid checksum.
    tBytes png = readFile(kPictures + "rgba8.png");
    // The IHDR chunk's width and height sit at bytes 16 and 20, after the 8-byte signature and the
    // chunk's length and type.
    put32(png, 16, 1000000);
    put32(png, 20, 1000000);
    // The checksum at byte 29 covers the 4 type bytes and 13 data bytes starting at 12, so the
    // chunk stays valid and only the size is wrong.
    put32(png, 29, crc32(&png[12], 17));
    EXPECT_FALSE(loadBytes(picture, png));
    EXPECT_EQ(picture.pixels(), nullptr);

    // A JPEG frame header claiming 65000 x 65000.
    tBytes jpeg = readFile(kPictures + "ycbcr.jpg");
    for (std::size_t i = 2; i + 9 < jpeg.size(); ++i)
        if (jpeg[i] == 0xFF && (jpeg[i + 1] == 0xC0 || jpeg[i + 1] == 0xC2)) {
            jpeg[i + 5] = 0xFD, jpeg[i + 6] = 0xE8, jpeg[i + 7] = 0xFD, jpeg[i + 8] = 0xE8;
            break;
        }
    EXPECT_FALSE(loadBytes(picture, jpeg));
    EXPECT_EQ(picture.pixels(), nullptr);
}

TEST(PictureDecoding, LoadsFromAFileStream)
{
    VQ::GP::FileStream stream;
    ASSERT_TRUE(stream.open(kPictures + "palette4-trns.png"));
    Picture picture;
    ASSERT_TRUE(picture.load(stream, true));
    EXPECT_TRUE(picture.hasAlpha());
    VQ::GP::Stream unopened;
    // A stream with no storage behind it fails to load.
    EXPECT_FALSE(picture.load(unopened, true));
}

} // namespace
