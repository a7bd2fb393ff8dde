#pragma once
// paint — turns pictures into stroke files that the player paints back.
//
// What it is for: a Painter takes a picture on the canvas grid (512 x 256; see Picture.h for loading photos and
// fitting them) and chooses the strokes of levels 3, 2 and 1 whose playback shows it. It simulates the player
// exactly (SimulatedCanvas: the player's stamp geometry, brush texture, stroke alpha and blending, strokes in
// the player's frame order), so the canvas it reports is the canvas the player will paint. By default it
// targets what the viewer sees (the canvas composited over the paper, ScreenModel.h): it inverts that mapping
// per pixel, as far as the paper allows; Target::Canvas makes the canvas itself match the picture.
//
// Methods: Optimized (default) grows each stroke from where the error is largest, along the picture's edges,
// and keeps the shape and colour that lower the error the most, coarse level first within each frame of the
// player's schedule. Classic is the classic coarse-to-fine painter (curved strokes along the normal of the
// Sobel gradient, a new stroke wherever the canvas differs from the blurred picture by more than a threshold),
// kept as a baseline.
//
// Sequences: pass the previous picture's result; painting starts from its canvas and only where the new
// picture differs from it, so an animation stays steady and needs fewer strokes.
//
// What it does not do: know the brush colour's jitter (it draws from the player's random sequence at playback
// time; strokes are chosen for their unjittered colour) or the repeats of a picture the player paints while a
// scene's minimum picture time runs (a picture is simulated once).
//
// Use:
//   paint::PaintData data;  paint::loadPaintData(".", &data, &error);
//   paint::Painter painter(options, data);
//   paint::PaintedPicture first = painter.paintPicture(picture1);
//   paint::PaintedPicture second = painter.paintPicture(picture2, &first);
//   strokes::writeStrokeFile(path, second.strokes[0], second.strokes[1], second.strokes[2]);
//
// How it fails: it does not; limits are respected by construction (at most 2999 strokes per level, files under
// 1 MiB). Threads: paintPicture uses up to options.threads threads and is const: one Painter may paint several
// pictures at once from different threads.

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "paint/Image.h"
#include "paint/PaintColors.h"
#include "paint/PaintData.h"
#include "paint/Playback.h"
#include "paint/ScreenModel.h"

namespace paint {

enum class Method { Optimized, Classic };
enum class Target { Screen, Canvas };

// Size factors the painter takes (others are brought within): the scenes use 1 and 1.5.
constexpr float kMinSizeFactor = 0.05f;
constexpr float kMaxSizeFactor = 4.0f;

struct PainterOptions {
    Method method = Method::Optimized;
    Target target = Target::Screen;
    float sizeFactor = 1.0f;   // the scene's: scales every stamp (kept within kMinSizeFactor .. kMaxSizeFactor)
    float colorFactor = 1.0f;  // the scene's: scales green and red as signed bytes; 0 switches it off
    std::array<int, 3> maxStrokes{2999, 2999, 2999};  // levels 3, 2, 1; at most 2999 each
    int framesPerPicture = 0;  // when above 0, strokes are capped so a picture completes in this many frames
    int threads = 0;           // 0: every hardware thread
    std::uint32_t seed = 1;    // varies where strokes start; the same seed gives the same strokes
};

struct PaintedPicture {
    PictureStrokes strokes;  // levels 3, 2, 1, in file order
    CanvasPixels canvas;     // the simulated canvas after the player has painted every stroke
    Image picture;           // the picture, on the canvas grid
    Image target;            // what the canvas was painted toward (the picture itself for Target::Canvas)

    // The file's size and the frames the player needs.
    std::size_t bytes() const { return fileBytes(strokes); }
    int frames() const { return framesToComplete(strokeCounts(strokes)); }
};

class Painter {
public:
    Painter(const PainterOptions& options, const PaintData& data);
    ~Painter();
    Painter(const Painter&) = delete;
    Painter& operator=(const Painter&) = delete;

    const PainterOptions& options() const { return options_; }
    const ScreenModel& screen() const { return screen_; }

    // Paints `picture` (on the canvas grid; any other size is fitted with fitToCanvas first), over the canvas
    // of `previous` when given (a fresh, transparent black canvas otherwise). `region` (canvas pixels, 0 or 1),
    // when given, keeps strokes to where it is set, as well as to where the picture differs from `previous`.
    PaintedPicture paintPicture(const Image& picture, const PaintedPicture* previous = nullptr,
                                const std::vector<float>* region = nullptr) const;

    // What the viewer sees of a canvas.
    Image screenOf(const CanvasPixels& canvas) const;
    // PSNR of the canvas against the target, and of the screen against the picture.
    double canvasPsnr(const PaintedPicture& painted) const;
    double screenPsnr(const PaintedPicture& painted) const;

    // What a stroke of each level stamps with (levels 3, 2, 1).
    strokes::StampSize stampSize(int level) const;

    struct Setup;  // per-level search set-up, built once

private:
    PainterOptions options_;
    PaintData data_;
    ScreenModel screen_;
    PaintColors colors_;
    std::unique_ptr<Setup> setup_;
};

}  // namespace paint
