/*
 * Gives the texture loader picture files, many of them only a few handmade bytes long, and checks
 * both whether they load and what the loader says when it refuses. The table-driven tests hand
 * their cases to expectLoads, which writes the bytes to a scratch directory, loads them back and
 * compares result and message. The other tests call the loader directly, for a real PNG of the
 * largest side and for paths that are no regular file. Messages are compared whole, except where
 * the decoder's own words follow, so rewording one in the loader means rewording it here.
 */
#include <gtest/gtest.h>

#include <stb_image_write.h>

#include <filesystem>
#include <string>
#include <vector>

#include "PictureFiles.h"
#include "gfx/TextureFile.h"
#include "support/ScratchDirectory.h"

namespace {

using gfx_test::jpegHeaderOnly;
using gfx_test::pngHeaderOnly;
using gfx_test::tgaHeader;
using gfx_test::with;

// The limit is spelled out rather than built from gfx::kMaxTextureSide, so this text must change
// together with that constant.
const std::string kTooLarge = " pixels, larger than the 16384 pixels a side a texture may have";
// The parenthesis stays open on purpose: a case appends its reason and the closing one, or uses
// this alone as a prefix.
const std::string kNotAPicture = "not a JPEG, TGA or PNG picture that can be read (";

struct Case {
    const char* name;
    std::vector<std::uint8_t> bytes;
    std::string why;       // empty: loads
    bool prefix = false;   // `why` is only the start of the message (the decoder's own words follow)
};

// Uses EXPECT throughout, so one failing case does not hide those after it; the case's name in the
// output tells them apart.
void expectLoads(const testing_support::ScratchDirectory& dir, const std::vector<Case>& cases) {
    for (const Case& c : cases) {
        // The file name has no extension, so the format can only be found from the bytes.
        const std::string path = dir.write("picture", c.bytes);
        gfx::TextureImage image;
        // No case has a picture 77 wide, so this value still being there afterwards shows that the
        // loader did not write to the result.
        image.width = 77;
        std::string why;
        const bool loaded = gfx::loadTextureFile(path.c_str(), &image, &why);
        EXPECT_EQ(loaded, c.why.empty()) << c.name << ": " << why;
        if (c.prefix) {
            // rfind with position 0 can match only at the very start, which makes this a "starts
            // with" test.
            EXPECT_EQ(why.rfind(c.why, 0), 0u) << c.name << ": " << why;
        } else {
            // For a picture that loads, the expected text is empty, so this also checks that
            // success leaves no message behind.
            EXPECT_EQ(why, c.why) << c.name;
        }
        if (!loaded) {
            EXPECT_EQ(image.width, 77u) << c.name << ": a refused picture leaves the result alone";
        }
    }
}

// A header can claim any size in a few bytes; the size is refused before anything is decoded or allocated for
// it (the 68-byte TGA of 20000 x 20000 used to cost 3.2 GB and 42 s).
TEST(TextureFile, ASizeOverTheDevicesLargestIsRefusedFromTheHeader) {
    testing_support::ScratchDirectory dir;
    // The limit holds for a side and not for the area: 16385 x 1 is few pixels and still refused.
    // These files lack their pixel data too, so the size has to be judged before completeness, or
    // the message would be about a truncated file. The row count 4294967295 must stay unsigned on
    // its way into the message; as a signed 32-bit number it would read -1.
    expectLoads(dir, {
        {"TGA of 68 bytes", with(tgaHeader(2, 20000, 20000, 32), 50, 0), "it is 20000 x 20000" + kTooLarge},
        {"run-length TGA", with(tgaHeader(10, 16385, 1, 24), {0xFF, 1, 2, 3}), "it is 16385 x 1" + kTooLarge},
        {"PNG", pngHeaderOnly(20000, 20000), "it is 20000 x 20000" + kTooLarge},
        {"PNG one too wide", pngHeaderOnly(16385, 1), "it is 16385 x 1" + kTooLarge},
        {"PNG of 2^32 - 1 rows", pngHeaderOnly(1, 0xFFFFFFFFu), "it is 1 x 4294967295" + kTooLarge},
        {"JPEG", jpegHeaderOnly(20000, 20000), "it is 20000 x 20000" + kTooLarge},
        {"JPEG one too tall", jpegHeaderOnly(16, 16385), "it is 16 x 16385" + kTooLarge},
    });
}

// The accepting side of the bound whose refusing side is the 16385 cases above. One row is enough
// to reach it and keeps the picture small.
TEST(TextureFile, TheLargestSideADeviceTakesStillLoads) {
    testing_support::ScratchDirectory dir;
    const std::vector<std::uint8_t> rgba(std::size_t{gfx::kMaxTextureSide} * 4, 0x80);
    const std::string path = dir.file("wide.png");
    // A stride of 0 means tightly packed rows, and a return of 0 means the file could not be
    // written, which leaves nothing to load.
    ASSERT_NE(stbi_write_png(path.c_str(), int(gfx::kMaxTextureSide), 1, 4, rgba.data(), 0), 0);
    gfx::TextureImage image;
    std::string why;
    ASSERT_TRUE(gfx::loadTextureFile(path.c_str(), &image, &why)) << why;
    EXPECT_EQ(image.width, gfx::kMaxTextureSide);
    EXPECT_EQ(image.height, 1u);
    // PNG is lossless, so the bytes must come back exactly; with alpha at 0x80, colours multiplied
    // by alpha while loading would show here.
    EXPECT_EQ(image.rgba, rgba);
}

// TGA has no checksum or end marker and its decoder fills what is missing with black: the data is walked first.
TEST(TextureFile, ATgaMustHoldEveryPixelInPacketsThatStayInsideThePicture) {
    testing_support::ScratchDirectory dir;
    // Shared by cases that lose their data in different ways but all keep two whole pixels: 10
    // bytes at 4 a pixel, 7 raw bytes at 3 a pixel, or one complete packet of two. A pixel present
    // only in part is not counted.
    const std::string truncated2 = "a TGA whose pixel data ends early: 2 of its 4 pixels are there (the file is "
                                   "truncated)";
    // In a packet's first byte the high bit means repeat and the low seven bits hold the count
    // less one. So 0x83 repeats one pixel 4 times and fills the 2 x 2 picture, 0x84 makes 5 and
    // overruns it, and 0x01 is followed by 2 raw pixels. After those two, 0x02 brings 3 more at
    // pixel 2, where only 2 fit. Colour-map entries count from 0, so a map of 2 has entries 0 and
    // 1, and naming entry 2 is already an error.
    expectLoads(dir, {
        {"true colour, complete", with(tgaHeader(2, 2, 2, 32), 16, 0x80), ""},
        {"true colour, cut short", with(tgaHeader(2, 2, 2, 32), 10, 0x80), truncated2},
        {"grey, header only", tgaHeader(3, 2, 2, 8),
         "a TGA whose pixel data ends early: 0 of its 4 pixels are there (the file is truncated)"},
        {"run-length, complete", with(tgaHeader(10, 2, 2, 24), {0x83, 1, 2, 3}), ""},
        {"run-length, raw and repeated", with(tgaHeader(10, 2, 2, 24), {0x01, 1, 2, 3, 4, 5, 6, 0x81, 7, 8, 9}), ""},
        {"run-length, a repeat past the end", with(tgaHeader(10, 2, 2, 24), {0x84, 1, 2, 3}),
         "a TGA whose run-length data is damaged: a packet of 5 pixels at pixel 0 runs past the last of its 4 "
         "pixels"},
        {"run-length, raw pixels past the end",
         with(tgaHeader(10, 2, 2, 24), {0x01, 1, 2, 3, 4, 5, 6, 0x02, 1, 2, 3, 4, 5, 6, 7, 8, 9}),
         "a TGA whose run-length data is damaged: a packet of 3 pixels at pixel 2 runs past the last of its 4 "
         "pixels"},
        {"run-length, cut inside a raw packet", with(tgaHeader(10, 2, 2, 24), {0x03, 1, 2, 3, 4, 5, 6, 7}),
         truncated2},
        {"run-length, cut before a packet", with(tgaHeader(10, 2, 2, 24), {0x81, 1, 2, 3}), truncated2},
        {"run-length, cut inside a repeat", with(tgaHeader(10, 2, 2, 24), {0x81, 1, 2, 3, 0x81, 1}), truncated2},
        // Colour maps of two 24-bit entries.
        {"colour-mapped, complete", with(with(tgaHeader(1, 2, 2, 8, 2, 24), {10, 20, 30, 40, 50, 60}), {0, 1, 1, 0}),
         ""},
        {"colour-mapped, an entry past the map",
         with(with(tgaHeader(1, 2, 2, 8, 2, 24), {10, 20, 30, 40, 50, 60}), {0, 1, 2, 0}),
         "a TGA whose pixel 2 names colour-map entry 2 of a map of 2"},
        {"colour-mapped run-length, an entry past the map",
         with(with(tgaHeader(9, 2, 2, 8, 2, 24), {10, 20, 30, 40, 50, 60}), {0x83, 5}),
         "a TGA whose pixel 0 names colour-map entry 5 of a map of 2"},
        {"colour-mapped, no map", with(tgaHeader(1, 2, 2, 8, 0, 24), {0, 0, 0, 0}),
         "a TGA whose colour map is empty"},
        {"colour-mapped, cut inside the map", with(tgaHeader(1, 2, 2, 8, 2, 24), {10, 20, 30, 40}),
         "a TGA cut short inside its colour map (the file is truncated)"},
    });
}

TEST(TextureFile, WhatIsNoPictureSaysWhatItIs) {
    testing_support::ScratchDirectory dir;
    // The chunk length 0x7E00003E is the 2113929278 in the message, and the chunk is the second
    // because the header chunk is the first. The PNG with bad image data has chunks of correct
    // length and an end chunk, so only decompression can fail, hence the prefix match. In the JPEG
    // cases, FF DA starts the image data with no frame header before it, and the FF E0 segment
    // claims 16 bytes where the file ends after 3.
    expectLoads(dir, {
        {"empty", {}, kNotAPicture + "an empty file)"},
        {"text", {'h', 'e', 'l', 'l', 'o'}, kNotAPicture + "neither a PNG, a JPEG nor a TGA)"},
        {"PNG without pixels", pngHeaderOnly(0, 5), kNotAPicture + "a picture of 0 x 5 pixels)"},
        {"PNG cut after its header", pngHeaderOnly(2, 2),
         "a PNG cut short before its image end (the file is truncated)"},
        {"PNG whose image data is no compressed data",
         with(pngHeaderOnly(2, 2), {0, 0, 0, 4, 'I', 'D', 'A', 'T', 1, 2, 3, 4, 0, 0, 0, 0,  // crc unchecked
                                    0, 0, 0, 0, 'I', 'E', 'N', 'D', 0, 0, 0, 0}),
         kNotAPicture, true},
        // The decoder would set aside the 2 GB the second chunk claims before it found the file too short.
        {"PNG with a chunk longer than the file", with(pngHeaderOnly(4, 3), {0x7E, 0, 0, 0x3E, 'I', 'D', 'A', 'T', 1, 2, 3, 4, 5}),
         "a PNG whose chunk 2 claims 2113929278 bytes, more than the file has left (it is truncated, or the chunk "
         "is damaged)"},
        {"JPEG without a frame", {0xFF, 0xD8, 0xFF, 0xDA, 0, 2},
         kNotAPicture + "a JPEG without a frame header before its image data)"},
        {"JPEG cut in its header", {0xFF, 0xD8, 0xFF, 0xE0, 0, 16, 0}, kNotAPicture + "a JPEG cut short before its "
                                                                                   "frame header)"},
    });
}

// Whatever stands under a texture's name that is not a file is refused at once: a named pipe without a writer
// used to block the player in open() for ever.
TEST(TextureFile, OnlyARegularFileIsReadAndNothingIsWaitedFor) {
    testing_support::ScratchDirectory dir;
    // The directory carries a picture's extension, so a refusal cannot come from its name.
    std::filesystem::create_directory(dir.path() / "folder.png");
    const struct {
        std::string path;
        const char* why;
    } cases[] = {
        {dir.file("folder.png"), "Is a directory"},
        {dir.fifo("pipe.tga"), "Not a regular file (a named pipe)"},
        {dir.file("missing.jpg"), "No such file or directory"},
    };
    for (const auto& c : cases) {
        gfx::TextureImage image;
        std::string why;
        // A loader that waited for the pipe's writer would hang here rather than fail the
        // expectation.
        EXPECT_FALSE(gfx::loadTextureFile(c.path.c_str(), &image, &why)) << c.path;
        // The texts for the directory and the missing file are the C library's usual wording for
        // EISDIR and ENOENT, so they depend on the platform.
        EXPECT_EQ(why, c.why);
    }
}

}  // namespace
