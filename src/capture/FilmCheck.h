#pragma once
// What capture checks in the file ffmpeg wrote before it is kept under the target's name: that it is an MP4
// whose top-level boxes fill the file exactly (nothing cut off) and whose video track holds as many frames as
// were sent. ffmpeg exiting well is not enough: a wrapper script, or an encoder that cannot write its output,
// can exit 0 having written nothing.
//
// Cheap: it reads the top-level box headers and the 'moov' box (tens of kilobytes for the whole demo: the
// sample table, 4 bytes a frame), never the media data. It does not decode anything.

#include <cstdint>
#include <string>

namespace capture {

// The 'moov' box (the index of the file) is read into memory only up to this size; a larger one is refused.
constexpr std::uint64_t kMaxIndexBytes = 64ull << 20;

// The number of frames in the video track of the MP4 file at `path`. False, and why in words that follow the
// file's name ("it is empty", "it is not an MP4 file", "it is cut short: ...", "it has no video track"), when
// it is not such a file.
bool countVideoFrames(const std::string& path, std::uint64_t* frames, std::string* why);

// countVideoFrames(), and the count must be `expected`: "it holds 3 frames, not the 33 that were sent".
bool checkFilm(const std::string& path, std::uint64_t expected, std::string* why);

}  // namespace capture
