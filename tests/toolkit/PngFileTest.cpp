// PNG files and the 8-bit images they hold: what is written decodes to the same pixels, and a PNG that cannot
// be written leaves nothing.

#include <gtest/gtest.h>

#include <stb_image.h>

#include <filesystem>
#include <string>

#include "support/ScratchDirectory.h"
#include "toolkit/Image.h"
#include "toolkit/PngFile.h"

namespace {

// Fills the image with bytes that vary from one to the next, cut to 8 bits: byte 7 is 259 + 1 =
// 260, stored as 4. The i / 7 term keeps the pattern from simply repeating every 256 bytes.
toolkit::Image pattern(int width, int height, int channels) {
    toolkit::Image image(width, height, channels);
    for (std::size_t i = 0; i < image.pixels.size(); ++i) image.pixels[i] = static_cast<std::uint8_t>(i * 37 + i / 7);
    return image;
}

TEST(PngFile, DecodesToThePixelsWrittenForEveryChannelCount) {
    for (int channels = 1; channels <= 4; ++channels) {
        // Width and height differ, so swapped dimensions would be noticed.
        const toolkit::Image image = pattern(13, 5, channels);
        const std::vector<std::uint8_t> png = toolkit::encodePng(image);
        ASSERT_FALSE(png.empty()) << channels;
        int w = 0, h = 0, c = 0;
        // The final 0 asks stb_image for the channel count stored in the file, so c tells what was
        // really encoded.
        stbi_uc* decoded = stbi_load_from_memory(png.data(), static_cast<int>(png.size()), &w, &h, &c, 0);
        ASSERT_NE(decoded, nullptr) << channels;
        EXPECT_EQ(w, 13);
        EXPECT_EQ(h, 5);
        EXPECT_EQ(c, channels);
        // Copies 13 * 5 * channels bytes, 195 for three channels, which relies on the size checks
        // above holding.
        EXPECT_EQ(std::vector<std::uint8_t>(decoded, decoded + image.pixels.size()), image.pixels) << channels;
        stbi_image_free(decoded);
        EXPECT_EQ(toolkit::encodePng(image), png) << "the same pixels, the same bytes";
    }
}

TEST(PngFile, ImagesWithoutPixelsGiveNoBytes) {
    toolkit::Image inconsistent(4, 4, 3);
    // A 4 x 4 image with 3 channels needs 48 bytes; with 5 left, the size and the pixels disagree.
    inconsistent.pixels.resize(5);
    for (const toolkit::Image& image : {toolkit::Image(), toolkit::Image(0, 4, 3), toolkit::Image(4, 4, 5), inconsistent})
        EXPECT_TRUE(toolkit::encodePng(image).empty()) << image.width << " x " << image.height << " x " << image.channels;
}

TEST(PngFile, WritingFailuresNameTheFileAndLeaveNothing) {
    testing_support::ScratchDirectory dir;
    std::string error;
    EXPECT_FALSE(toolkit::writePng(dir.file("no/such/folder/p.png"), pattern(2, 2, 3), &error));
    EXPECT_NE(error.find("no/such/folder/p.png: cannot write in the folder"), std::string::npos) << error;
    EXPECT_FALSE(toolkit::writePng(dir.file("p.png"), toolkit::Image(), &error));
    // The same string still held the folder error, so this exact match also shows that a new
    // failure replaces the old message.
    EXPECT_EQ(error, dir.file("p.png") + ": no pixels to write");
    // Checked before the successful write below, which does put a file there.
    EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
    ASSERT_TRUE(toolkit::writePng(dir.file("p.png"), pattern(2, 2, 3), &error)) << error;
    EXPECT_EQ(std::filesystem::file_size(dir.file("p.png")), toolkit::encodePng(pattern(2, 2, 3)).size());
}

TEST(Image, EnlargedRepeatsEachPixel) {
    const toolkit::Image image = pattern(3, 2, 2);
    const toolkit::Image big = toolkit::enlarged(image, 3);
    ASSERT_EQ(big.width, 9);
    ASSERT_EQ(big.height, 6);
    ASSERT_EQ(big.channels, 2);
    // Each target pixel maps back by whole division: (8, 5) must equal source pixel (2, 1).
    for (int y = 0; y < big.height; ++y)
        for (int x = 0; x < big.width; ++x)
            for (int c = 0; c < 2; ++c) EXPECT_EQ(big.at(x, y)[c], image.at(x / 3, y / 3)[c]) << x << "," << y;
}

TEST(Image, BgraBecomesRgbWithoutAlpha) {
    const std::uint8_t bgra[] = {1, 2, 3, 4, 10, 20, 30, 40};
    const toolkit::Image rgb = toolkit::rgbFromBgra(bgra, 2, 1);
    EXPECT_EQ(rgb.channels, 3);
    // Blue and red change places and the fourth byte goes: 1, 2, 3, 4 becomes 3, 2, 1.
    EXPECT_EQ(rgb.pixels, (std::vector<std::uint8_t>{3, 2, 1, 30, 20, 10}));
}

}  // namespace
