#pragma once
// toolkit — what every program of ours needs besides its own work: a command line with usage errors, whole-file
// reads, files written whole or not at all, PNG files, a progress line, a stopwatch, a pool of worker threads
// and a deterministic random generator.
//
// What it is for: the tools (tessary-paint, -preview, -assets, -textshot) and capture use these instead of
// writing them again; the player's sound and system font read their files with readWholeFile. It is a leaf:
// it includes nothing of ours (only the C++ and POSIX libraries and stb's PNG writer), so every layer may use it.
//
// Use (include only the piece you need; this header includes them all):
//   1. CommandLine.h: step through argv with next(), ask is("--opt"), take values with value(), number(),
//      wholeNumber() or choice(); --help and usage errors (exit code 2) are handled the same way in every tool.
//   2. WholeFile.h / AtomicFile.h: read a file into memory; write one to a temporary file beside the target,
//      flushed to disk and renamed over the target only when complete (AtomicFile when another process writes
//      the bytes, as ffmpeg does for capture). WriteAll.h: a whole buffer into a descriptor (a pipe).
//   3. Image.h / PngFile.h: 8-bit images (1 to 4 channels, top row first) and their PNG encoding.
//   4. Progress.h / Stopwatch.h: a status line on stderr (in place on a terminal, lines in a log) and timing.
//   5. WorkerPool.h: batches of independent jobs on a fixed set of threads, results independent of the count;
//      SplitMix.h: deterministic random numbers for the tools' own choices.
//
// What it does not do: know anything of the production (file names, sizes, the demo), show message boxes, or
// run anything through a shell.
//
// How it fails: file operations return false with a FileError (FileError.h) that names the file and says why,
// in the system's words where it has them; nothing half-written is ever left under a real name. Command line
// errors print the tool's name, the message and the usage, and make exitCode() 2. Programmer errors (an image
// with no pixels given to the PNG encoder) give an empty result, never undefined behaviour.

#include "toolkit/AtomicFile.h"
#include "toolkit/CommandLine.h"
#include "toolkit/FileError.h"
#include "toolkit/Image.h"
#include "toolkit/PngFile.h"
#include "toolkit/Progress.h"
#include "toolkit/SplitMix.h"
#include "toolkit/Stopwatch.h"
#include "toolkit/WholeFile.h"
#include "toolkit/WorkerPool.h"
#include "toolkit/WriteAll.h"
