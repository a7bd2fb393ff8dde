#pragma once
// The player's painting canvas, simulated on the CPU stamp core (src/raster): strokes stamped with the player's
// geometry (StampGeometry.h), brush texture, stroke alpha, painting preset (the vertex colour over the texture
// by the vertex alpha, alpha blending) and canvas view, into a 512 x 256 BGRA8 target that starts transparent
// black as the player's does. Each stamp's corners are transformed exactly as the GL device transforms them, so
// the pixels are the player's. The brush colour's jitter is left out (see PaintColors.h).

#include <cstdint>
#include <vector>

#include "paint/Image.h"
#include "paint/PaintData.h"
#include "raster/Raster.h"
#include "strokes/StampGeometry.h"
#include "strokes/StrokeFile.h"
#include "surfaces/Color.h"

namespace paint {

class SimulatedCanvas {
public:
    // `brush` is copied into the stamp core's layout.
    explicit SimulatedCanvas(const BrushTexture& brush);

    CanvasPixels& pixels() { return pixels_; }
    const CanvasPixels& pixels() const { return pixels_; }

    // Stamps one stroke as layer painting does, on the calling thread: `drawn` is the colour the player draws
    // with (colour factor applied, alpha the stroke alpha); with `clip`, only the pixels inside it (the same
    // pixels there as without). Several threads may paint at once only into clips of disjoint rows: the stamp
    // core may write pixels of a row it draws back as they were, past the end of a stroke's pixels.
    void paintStroke(const std::vector<strokes::FilePoint>& points, strokes::StampSize size, surfaces::Color drawn);
    void paintStroke(const std::vector<strokes::FilePoint>& points, strokes::StampSize size, surfaces::Color drawn,
                     const raster::Rect& clip);

    // The stamp core's view of the canvas and of the painting state, and the quads of a stroke, for callers that
    // queue strokes on a raster::Renderer.
    raster::Target target();
    const raster::DrawState& state() const { return state_; }
    static void appendQuads(const std::vector<strokes::FilePoint>& points, strokes::StampSize size,
                            surfaces::Color drawn, std::vector<raster::Quad>* quads);

private:
    std::vector<std::uint32_t> brush_;  // 0xAARRGGBB words
    std::vector<std::uint32_t> footprints_;  // where the brush is one colour: its alphas' footprints (Raster.h)
    raster::DrawState state_;
    CanvasPixels pixels_;
};

}  // namespace paint
