// Photos in: decoding, the 4:3 centre crop and the resampling onto the canvas grid, and PNGs out.

#include <gtest/gtest.h>
#include <stb_image_write.h>

#include <cmath>
#include <string>
#include <vector>

#include "paint/Picture.h"
#include "support/ScratchDirectory.h"
#include "toolkit/PngFile.h"

namespace {

using paint::Image;

// Bands run along x when `across` is set and along y otherwise. banded(800, 300, 190, true) is red
// for x 0 to 189, green for 190 to 609 and blue for 610 to 799. As long as two bands fit into the
// length, each pixel has exactly one channel at 255.
Image banded(int width, int height, int band, bool across) {
    Image image(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            float* p = image.at(x, y);
            const int at = across ? x : y, length = across ? width : height;
            p[0] = at < band ? 255.0f : 0.0f;              // first band red
            p[1] = at >= band && at < length - band ? 255.0f : 0.0f;  // middle green
            p[2] = at >= length - band ? 255.0f : 0.0f;   // last band blue
        }
    return image;
}

// Sums in double, since a float would lose precision over the 131072 pixels of a canvas. An image
// without pixels would divide zero by zero.
float channelMean(const Image& image, int channel) {
    double sum = 0.0;
    for (std::size_t i = std::size_t(channel); i < image.rgb.size(); i += 3) sum += image.rgb[i];
    return static_cast<float>(sum / (image.rgb.size() / 3));
}

TEST(FitToCanvas, CropsTheCentred4By3PartOfWideAndTallPhotos) {
    struct Case {
        const char* what;
        Image photo;
    };
    // 800 x 300: the 4:3 part is 400 wide, from 200 to 600; 300 x 800: 225 high, from 287.5 to 512.5.
    const Case cases[] = {{"wide", banded(800, 300, 190, true)}, {"tall", banded(300, 800, 280, false)}};
    // Both crops lie just inside the green: 200 to 600 within 190 to 610, and 287.5 to 512.5
    // within 280 to 520. A crop that is too wide or off centre by more than about ten pixels
    // brings in red or blue.
    for (const Case& c : cases) {
        const Image fitted = paint::fitToCanvas(c.photo);
        ASSERT_EQ(fitted.width, 512) << c.what;
        ASSERT_EQ(fitted.height, 256) << c.what;
        // Means over the whole canvas, so one stray band pixel anywhere shows up.
        EXPECT_FLOAT_EQ(channelMean(fitted, 0), 0.0f) << c.what;
        EXPECT_FLOAT_EQ(channelMean(fitted, 1), 255.0f) << c.what;
        EXPECT_FLOAT_EQ(channelMean(fitted, 2), 0.0f) << c.what;
    }
    // Cropped one pixel less each side, the bands come in.
    const Image tight = paint::fitToCanvas(banded(800, 300, 201, true));
    // Red now reaches x = 200 and blue starts at 599, one photo pixel inside the crop on each
    // side. A canvas pixel spans 400 / 512 = 0.78 photo pixels, so the outermost columns should be
    // mainly band colour.
    EXPECT_GT(tight.at(0, 100)[0], 100.0f);
    EXPECT_GT(tight.at(511, 100)[2], 100.0f);
}

TEST(FitToCanvas, KeepsAWhole4By3PhotoAndAveragesItsAreas) {
    // 1024 x 768 in 2 x 3 blocks, each block one canvas pixel: black and white columns average to grey.
    Image photo(1024, 768);
    // Odd columns are white, so each block of 2 x 3 has three white pixels and three black ones, a
    // mean of 127.5.
    for (int y = 0; y < 768; ++y)
        for (int x = 0; x < 1024; ++x) photo.at(x, y)[0] = photo.at(x, y)[1] = photo.at(x, y)[2] = x % 2 ? 255.0f : 0.0f;
    photo.at(0, 0)[0] = 255.0f;  // the top-left block only: red 255 * 2 / 6 more there
    const Image fitted = paint::fitToCanvas(photo);
    EXPECT_NEAR(fitted.at(200, 100)[1], 127.5f, 1e-3f);
    // Pixel (0, 0) was black, so its block now has four of six red values at 255: 4 x 255 / 6 =
    // 170, which is 42.5 above the grey.
    EXPECT_NEAR(fitted.at(0, 0)[0], 127.5f + 255.0f / 6.0f, 1e-3f);
    // The neighbouring block must not feel the change: areas are averaged without overlap.
    EXPECT_NEAR(fitted.at(1, 0)[0], 127.5f, 1e-3f);
}

TEST(FitToCanvas, InterpolatesAPhotoSmallerThanTheCanvas) {
    Image photo(4, 3);
    // Red climbs 0, 80, 160, 240 over the four columns, an easy ramp to follow.
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x) photo.at(x, y)[0] = float(x * 80);
    const Image fitted = paint::fitToCanvas(photo);
    // The first and last canvas pixels have their centres outside those of the outermost photo
    // pixels, so they must take the edge values as they are, neither carried on beyond them nor
    // darkened.
    EXPECT_FLOAT_EQ(fitted.at(0, 0)[0], 0.0f);
    EXPECT_FLOAT_EQ(fitted.at(511, 255)[0], 240.0f);
    // The row may stay level or rise but not fall, which rules out a filter that overshoots
    // between columns.
    for (int x = 1; x < 512; ++x) EXPECT_GE(fitted.at(x, 128)[0], fitted.at(x - 1, 128)[0]) << x;
}

TEST(Pictures, WrittenPngReadsBackExactly) {
    testing_support::ScratchDirectory dir;
    Image image(7, 5);
    // 37 shares no factor with 256, so the 105 values all differ and a swapped row, column or
    // channel cannot go unseen. They are whole levels, so turning them into bytes loses nothing.
    for (std::size_t i = 0; i < image.rgb.size(); ++i) image.rgb[i] = float((i * 37) % 256);
    std::string error;
    ASSERT_TRUE(toolkit::writePng(dir.file("p.png"), paint::toRgbBytes(image), &error)) << error;
    Image back;
    ASSERT_TRUE(paint::loadPicture(dir.file("p.png"), &back, &error)) << error;
    ASSERT_EQ(back.width, 7);
    ASSERT_EQ(back.height, 5);
    EXPECT_EQ(back.rgb, image.rgb);
    EXPECT_TRUE(paint::probePicture(dir.file("p.png"), &error));
    // A JPEG reads too.
    std::vector<unsigned char> rgb(64 * 48 * 3, 90);
    // stbi_write_jpg returns 0 when it fails. The 3 is the number of channels and the last 90 the
    // quality, not the grey level.
    ASSERT_NE(stbi_write_jpg(dir.file("p.jpg").c_str(), 64, 48, 3, rgb.data(), 90), 0);
    ASSERT_TRUE(paint::loadPicture(dir.file("p.jpg"), &back, &error)) << error;
    EXPECT_EQ(back.width, 64);
    // JPEG is lossy, hence the tolerance where the PNG had to match exactly.
    EXPECT_NEAR(back.at(10, 10)[1], 90.0f, 2.0f);
}

// A PNG whose header says it has no pixels.
std::vector<std::uint8_t> zeroSizePng() {
    // Signature, IHDR of width 0 and height 0, and a CRC that nothing reads before the size.
    return {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 0, 0, 0, 13, 'I', 'H', 'D', 'R', 0,
            0,    0,   0,   0,   0,    0,    0,    8,    2, 0, 0, 0,  0,   0,   0,   0};
}

TEST(Pictures, BadFilesAreRefusedWithTheirNameAndWhy) {
    testing_support::ScratchDirectory dir;
    const std::string text = dir.writeText("notes.png", "not a picture at all");
    const std::string empty = dir.writeText("empty.jpg", "");
    const std::string zero = dir.write("zero.png", zeroSizePng());
    std::vector<std::uint8_t> cut;
    {
        Image image(40, 40, 128.0f);
        std::string error;
        ASSERT_TRUE(toolkit::writePng(dir.file("whole.png"), paint::toRgbBytes(image), &error));
        std::FILE* f = std::fopen(dir.file("whole.png").c_str(), "rb");
        std::uint8_t buffer[60];
        // Keeps at most the first 60 bytes. The signature and the header chunk take 8 + 25 = 33 of
        // them, so the file is still known as a PNG with a size, but its data breaks off. That is
        // why this case expects a decoding error rather than "not a picture".
        cut.assign(buffer, buffer + std::fread(buffer, 1, sizeof buffer, f));
        std::fclose(f);
    }
    const std::string truncated = dir.write("cut.png", cut);
    struct Case {
        std::string path;
        const char* why;
    };
    const Case cases[] = {
        {dir.file("missing.png"), "cannot open"},
        {text, "not a picture"},
        {empty, "not a picture"},
        {zero, "not a picture"},
        {truncated, "cannot decode"},
        {dir.path().string(), ""},
    };
    for (const Case& c : cases) {
        // A new image for each case, so that the emptiness check at the end speaks for this call
        // alone.
        Image out;
        std::string error;
        EXPECT_FALSE(paint::loadPicture(c.path, &out, &error)) << c.path;
        // The path must be in the message, so that a user who gives many pictures can tell which
        // one failed.
        EXPECT_NE(error.find(c.path), std::string::npos) << error;
        EXPECT_NE(error.find(c.why), std::string::npos) << error;
        EXPECT_TRUE(out.empty()) << c.path;
    }
}

TEST(Pictures, WritingIntoAMissingFolderFailsAndLeavesNothing) {
    testing_support::ScratchDirectory dir;
    std::string error;
    // The writer must not create missing folders by itself; it fails and names the path it was
    // given.
    EXPECT_FALSE(toolkit::writePng(dir.file("no/such/folder/p.png"), paint::toRgbBytes(Image(2, 2)), &error));
    EXPECT_NE(error.find("no/such/folder/p.png"), std::string::npos) << error;
    // The folder exists this time, so the refusal is due to the image having no pixels. The check
    // that follows makes sure no empty file stays behind.
    EXPECT_FALSE(toolkit::writePng(dir.file("p.png"), paint::toRgbBytes(Image()), &error));
    EXPECT_FALSE(std::filesystem::exists(dir.file("p.png")));
}

}  // namespace
