#pragma once
// The player's painting canvas, simulated on the CPU: strokes stamped with the player's geometry, brush texture,
// stroke alpha and blending, into a 512 x 256 BGRA8 target that starts transparent black as the player's does.
// The brush colour's jitter is left out (see PaintColors.h).

#include <vector>

#include "paint/Image.h"
#include "paint/PaintData.h"
#include "strokes/StampGeometry.h"
#include "strokes/StrokeFile.h"
#include "surfaces/Color.h"

namespace paint {

class SimulatedCanvas {
public:
    // `brush` is borrowed and must outlive the canvas.
    explicit SimulatedCanvas(const BrushTexture& brush);

    CanvasPixels& pixels() { return pixels_; }
    const CanvasPixels& pixels() const { return pixels_; }

    // Stamps one stroke as layer painting does: `drawn` is the colour the player draws with (colour factor
    // applied, alpha the stroke alpha).
    void paintStroke(const std::vector<strokes::FilePoint>& points, strokes::StampSize size, surfaces::Color drawn);

private:
    void paintStamp(const strokes::Stamp& stamp, surfaces::Color drawn);

    const BrushTexture& brush_;
    CanvasPixels pixels_;
};

}  // namespace paint
