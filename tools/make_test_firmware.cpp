// Writes the deterministic test firmware image that the program carries:
// 357,632 bytes = a 256-byte header, an Arm Cortex-M program (vector table and
// code-like bytes) and 0xFF filler. The real device firmware is data supplied
// by the device maker; this image has its size and layout.
#include <array>
#include <cstdint>
#include <cstdio>
#include <vector>

namespace {

constexpr std::size_t kImageSize = 0x57500;     // 357,632
constexpr std::size_t kProgramOffset = 0x100;
constexpr std::size_t kFillerOffset = 0x56F38;
constexpr std::size_t kVectorCount = 60;
constexpr std::uint32_t kInitialStack = 0x20002888;
constexpr std::uint32_t kResetHandler = 0x080031CD;
constexpr std::uint32_t kHandlerBase = 0x08003000;

void putWord(std::vector<std::uint8_t>& image, std::size_t offset, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        image[offset + i] = std::uint8_t(value >> (8 * i));
}

// Thumb-2 style half-words from a fixed linear congruential sequence, so the
// program area looks like code but is the same on every build.
void putCode(std::vector<std::uint8_t>& image, std::size_t from, std::size_t to)
{
    static constexpr std::array<std::uint16_t, 8> kOpcodes{
        0xB580, 0x4668, 0x6800, 0x2100, 0xF000, 0xBD80, 0x4770, 0xE7FE};
    std::uint32_t state = 0x2400;
    for (std::size_t offset = from; offset + 1 < to; offset += 2) {
        state = state * 1664525u + 1013904223u;
        const std::uint16_t half = std::uint16_t(kOpcodes[state >> 29] ^ ((state >> 8) & 0x00FF));
        image[offset] = std::uint8_t(half);
        image[offset + 1] = std::uint8_t(half >> 8);
    }
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_test_firmware OUTPUT\n");
        return 1;
    }
    std::vector<std::uint8_t> image(kImageSize, 0);
    putWord(image, 0, 0x12345678);
    putWord(image, 4, 400);
    putWord(image, kProgramOffset, kInitialStack);
    putWord(image, kProgramOffset + 4, kResetHandler);
    for (std::size_t i = 2; i < kVectorCount; ++i)
        putWord(image, kProgramOffset + 4 * i, (kHandlerBase + 0x40 * std::uint32_t(i)) | 1u);
    putCode(image, kProgramOffset + 4 * kVectorCount, kFillerOffset);
    for (std::size_t offset = kFillerOffset; offset < kImageSize; ++offset)
        image[offset] = 0xFF;

    std::FILE* out = std::fopen(argv[1], "wb");
    if (!out || std::fwrite(image.data(), 1, image.size(), out) != image.size() || std::fclose(out) != 0) {
        std::fprintf(stderr, "make_test_firmware: cannot write %s\n", argv[1]);
        return 2;
    }
    return 0;
}
