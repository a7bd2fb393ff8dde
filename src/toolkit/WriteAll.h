#pragma once
// Writing a whole buffer to a file descriptor (a file, a pipe): write() may take less than it is given and may
// be interrupted by a signal; this goes on until everything is written.
//
// How it fails: false, with errno saying why, when the descriptor takes no more (the reader of a pipe has
// gone, the disk is full). How much was written by then is not said: callers give up on the whole.

#include <cstddef>
#include <cstdint>

namespace toolkit {

bool writeAll(int fd, const std::uint8_t* bytes, std::size_t size);

}  // namespace toolkit
