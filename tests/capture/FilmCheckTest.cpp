// The check of the film ffmpeg wrote, on files ffmpeg itself makes and on what a broken encoder leaves.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "capture/FilmCheck.h"
#include "support/RunProgram.h"
#include "support/ScratchDirectory.h"

namespace {

using testing_support::runProgram;

// A file that cannot be opened gives an empty vector rather than an error, because an iterator on
// a failed stream already equals the end iterator.
std::vector<char> bytesOf(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string writeBytes(const testing_support::ScratchDirectory& dir, const std::string& name,
                       const std::vector<char>& bytes) {
    // The stream is a temporary, so it is flushed and closed at the end of this statement; the
    // bytes are on disk before the path is handed to a reader.
    std::ofstream(dir.file(name), std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return dir.file(name);
}

// A small film made by ffmpeg: `frames` frames of a test pattern (and a tone), as capture's encoder writes it.
// With `frames` 0, sound alone.
std::string makeFilm(const testing_support::ScratchDirectory& dir, const std::string& name, int frames,
                     std::vector<std::string> more = {}) {
    // No input is mapped by hand: ffmpeg picks one audio and one video stream from its inputs by
    // itself, so leaving out the second input is enough to get a film of sound alone.
    std::vector<std::string> argv{"/usr/bin/ffmpeg", "-v", "error", "-f", "lavfi", "-i", "sine=duration=0.5"};
    if (frames > 0)
        argv.insert(argv.end(), {"-f", "lavfi", "-i", "testsrc=size=64x48:rate=30", "-frames:v",
                                 std::to_string(frames), "-c:v", "libx264"});
    argv.insert(argv.end(), {"-c:a", "aac"});
    // ffmpeg applies options to the next file named, so `more` has to stand before the output
    // path; that is how "-an" drops the tone again.
    argv.insert(argv.end(), more.begin(), more.end());
    argv.push_back(dir.file(name));
    const auto run = runProgram(argv);
    // The ASSERT macros need a function returning void, so a failed run is recorded here and the
    // path is returned all the same.
    EXPECT_EQ(run.exitCode, 0) << run.err;
    return dir.file(name);
}

TEST(FilmCheck, CountsTheFramesOfTheVideoTrack) {
    testing_support::ScratchDirectory dir;
    // The tone lasts 0.5 s, which would be 15 frames at 30 fps, while the films hold 12 at most. A
    // count worked out from the length of the file instead of the video track would therefore
    // fail.
    const struct {
        const char* name;
        int frames;
        std::vector<std::string> more;
    } films[] = {
        {"index first.mp4", 7, {"-movflags", "+faststart"}},  // as capture writes it
        {"index last.mp4", 12, {}},
        {"without sound.mp4", 5, {"-an"}},
        {"sound longer than the frames.mp4", 3, {}},
    };
    for (const auto& f : films) {
        const std::string film = makeFilm(dir, f.name, f.frames, f.more);
        std::uint64_t frames = 0;
        std::string why;
        EXPECT_TRUE(capture::countVideoFrames(film, &frames, &why)) << f.name << ": " << why;
        EXPECT_EQ(frames, static_cast<std::uint64_t>(f.frames)) << f.name;
        EXPECT_TRUE(capture::checkFilm(film, static_cast<std::uint64_t>(f.frames), &why)) << why;
        // One frame too many must be refused, with both numbers in the message: the first film
        // gives "it holds 7 frames, not the 8 that were sent".
        EXPECT_FALSE(capture::checkFilm(film, static_cast<std::uint64_t>(f.frames) + 1, &why));
        EXPECT_EQ(why, "it holds " + std::to_string(f.frames) + " frames, not the " + std::to_string(f.frames + 1) +
                           " that were sent");
    }
}

TEST(FilmCheck, WhatIsNoFilmIsRefusedWithWhy) {
    testing_support::ScratchDirectory dir;
    const std::vector<char> film = bytesOf(makeFilm(dir, "film.mp4", 6, {"-movflags", "+faststart"}));
    // Stops the test if no real film was made, since the edits below index into these bytes and
    // halve them.
    ASSERT_GT(film.size(), 1000u);
    const std::vector<char> cut(film.begin(), film.begin() + static_cast<long>(film.size() / 2));
    // Three bytes are too few for the eight-byte size and type that open an MP4 box, so the tail
    // cannot pass as one more box.
    std::vector<char> longer = film;
    longer.insert(longer.end(), {'x', 'y', 'z'});
    // A box opens with its size as a big-endian 32-bit number, so changing the top byte to 0x7f
    // makes a size of 0x20 into 0x7f000020, about 2 GB.
    std::vector<char> huge = film;
    // The first box ('ftyp') claiming far more than the file holds.
    huge[0] = 0x7f;
    const struct {
        std::string path;
        const char* says;
    } cases[] = {
        {writeBytes(dir, "empty.mp4", {}), "it is empty"},
        {writeBytes(dir, "text.mp4", {'n', 'o', ' ', 'f', 'i', 'l', 'm', ' ', 'h', 'e', 'r', 'e', '\n'}),
         "it is not an MP4 file"},
        {writeBytes(dir, "cut.mp4", cut), "it is cut short"},
        {writeBytes(dir, "longer.mp4", longer), "it is cut short"},
        {writeBytes(dir, "huge.mp4", huge), "it is cut short (its 'ftyp' box runs past the end)"},
        {makeFilm(dir, "sound only.mp4", 0), "it has no video track"},
        {dir.file("missing.mp4"), "cannot read it: No such file or directory"},
    };
    for (const auto& c : cases) {
        std::uint64_t frames = 0;
        std::string why;
        EXPECT_FALSE(capture::countVideoFrames(c.path, &frames, &why)) << c.path;
        // The text is searched for anywhere in the reason, so a case may give only the part that
        // matters.
        EXPECT_NE(why.find(c.says), std::string::npos) << c.path << ": " << why;
    }
}

}  // namespace
