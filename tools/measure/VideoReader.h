#pragma once
// The frames of a video file, one after the other, as 1024 x 768 RGB bytes: decoded by an `ffmpeg` child
// (started from an argument vector, never through a shell) that writes raw frames into a pipe.
//
// How it fails: `open` returns false with a sentence when ffmpeg cannot be started; `next` returns false at the
// end of the video or when ffmpeg stops early, and `finish` then says whether the whole video was read.

#include <sys/types.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace measure {

class VideoReader {
public:
    VideoReader() = default;
    ~VideoReader();
    VideoReader(const VideoReader&) = delete;
    VideoReader& operator=(const VideoReader&) = delete;

    bool open(const std::string& file, std::string* error);
    // The next frame into `rgb` (1024 x 768 x 3 bytes); false at the end.
    bool next(std::vector<std::uint8_t>* rgb);
    // Waits for the decoder; false with a sentence when it failed.
    bool finish(std::string* error);

private:
    pid_t child_ = -1;
    std::FILE* frames_ = nullptr;
    std::string file_;
};

}  // namespace measure
