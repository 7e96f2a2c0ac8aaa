/*
 * Checks the PNG encoder against a known file, by unpacking a large picture, and with arguments it
 * must turn away. The image data is stored rather than compressed, so the tests can read pixels
 * back without an inflater. Pixels enter as 32-bit words and leave as red, green and blue bytes,
 * each row led by a filter byte.
 */
#include "platform/display/PngWriter.h"

#include <gtest/gtest.h>

#include <vector>

using namespace platform;

TEST(PngWriter, ASmallPictureMatchesAReferenceEncoder)
{
    // 2 x 2 pixels in rows of 3 (padding must not show); the top byte is ignored.
    const std::uint32_t pixels[] = {0x00112233, 0xFF445566, 0xDEADBEEF, 0x00778899, 0x00AABBCC, 0xDEADBEEF};
    // The same picture from an independent encoder (level-0 zlib).
    const std::vector<std::uint8_t> expected = {
        0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A, 0x00, 0x00, 0x00, 0x0D, 0x49, 0x48, 0x44, 0x52, 0x00,
        0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x02, 0x08, 0x02, 0x00, 0x00, 0x00, 0xFD, 0xD4, 0x9A, 0x73, 0x00,
        0x00, 0x00, 0x19, 0x49, 0x44, 0x41, 0x54, 0x78, 0x01, 0x01, 0x0E, 0x00, 0xF1, 0xFF, 0x00, 0x11, 0x22,
        0x33, 0x44, 0x55, 0x66, 0x00, 0x77, 0x88, 0x99, 0xAA, 0xBB, 0xCC, 0x19, 0x9F, 0x05, 0x2F, 0x80, 0x3B,
        0x36, 0xEB, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4E, 0x44, 0xAE, 0x42, 0x60, 0x82};
    // The last argument is the pitch in bytes: 3 words of 4 bytes, though only 2 are picture.
    EXPECT_EQ(EncodePng(pixels, 2, 2, 12), expected);
}

TEST(PngWriter, LargePicturesSplitIntoStoredBlocksThatHoldEveryRow)
{
    // A stored block's length field has 16 bits, so 90150 bytes cannot fit in one block.
    const int width = 200;
    const int height = 150;  // 150 rows of 601 bytes: two blocks
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width * height));
    for (std::size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = static_cast<std::uint32_t>(i * 2654435761u);
    const auto png = EncodePng(pixels.data(), width, height, width * 4);

    // IDAT starts after the signature (8) and IHDR (25); its data after 8 more.
    ASSERT_GT(png.size(), 45u);
    std::size_t at = 8 + 25 + 8 + 2;  // past the zlib header
    std::vector<std::uint8_t> raw;
    bool last = false;
    // Each block is a flag byte (1 on the last), a little-endian length, its complement, then the
    // data.
    while (!last) {
        ASSERT_LT(at + 5, png.size());
        last = png[at] == 1;
        const std::size_t length = png[at + 1] | (png[at + 2] << 8);
        const std::size_t inverse = png[at + 3] | (png[at + 4] << 8);
        ASSERT_EQ(length ^ 0xFFFF, inverse);
        raw.insert(raw.end(), png.begin() + static_cast<std::ptrdiff_t>(at + 5),
                   png.begin() + static_cast<std::ptrdiff_t>(at + 5 + length));
        at += 5 + length;
    }
    ASSERT_EQ(raw.size(), static_cast<std::size_t>(height * (1 + width * 3)));
    // Row 149 starts at byte 89549, beyond what the first block can hold.
    for (int y : {0, 74, 149}) {
        const std::size_t row = static_cast<std::size_t>(y * (1 + width * 3));
        EXPECT_EQ(raw[row], 0);  // filter byte
        const std::uint32_t p = pixels[static_cast<std::size_t>(y * width + 7)];
        EXPECT_EQ(raw[row + 1 + 7 * 3], static_cast<std::uint8_t>(p >> 16));
        EXPECT_EQ(raw[row + 1 + 7 * 3 + 2], static_cast<std::uint8_t>(p));
    }
}

TEST(PngWriter, RefusesPicturesItCannotHold)
{
    const std::uint32_t pixel = 0;
    EXPECT_TRUE(EncodePng(nullptr, 1, 1, 4).empty());
    EXPECT_TRUE(EncodePng(&pixel, 0, 1, 4).empty());
    // Two pixels need 8 bytes a row, more than the pitch of 4.
    EXPECT_TRUE(EncodePng(&pixel, 2, 1, 4).empty());
    // The picture is valid here; it is the missing folder that makes the write fail.
    EXPECT_FALSE(WritePng("/nonexistent-folder/shot.png", &pixel, 1, 1, 4));
}
