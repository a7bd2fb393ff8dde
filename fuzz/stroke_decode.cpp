// Fuzzes the strict stroke-file reader the tools use with arbitrary bytes: whatever it accepts must encode back
// to the same bytes, and its strokes (any floats: huge, infinite, not numbers) must stamp on the painter's
// simulated canvas without harm (one canvas for every run: what earlier runs painted stays).

#include <cstddef>
#include <cstdint>
#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "paint/PaintColors.h"
#include "paint/Playback.h"
#include "paint/SimulatedCanvas.h"
#include "strokes/StrokeFile.h"

namespace {

paint::BrushTexture smallBrush() {
    paint::BrushTexture brush;
    brush.width = brush.height = 8;
    for (int i = 0; i < 64; ++i) brush.rgba.insert(brush.rgba.end(), {255, 255, 255, std::uint8_t(i * 4)});
    return brush;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    strokes::StrokeSet sets[3];
    std::string error;
    if (!strokes::decodeStrokeFile(data, size, sets, &error)) return 0;
    const std::vector<std::uint8_t> again = strokes::encodeStrokeFile(sets[0], sets[1], sets[2]);
    if (again.size() != size || !std::equal(again.begin(), again.end(), data)) std::abort();

    static const paint::BrushTexture brush = smallBrush();
    static const paint::PaintColors colors({255.0f, 255.0f, 255.0f}, 2.0f);
    // A few strokes of each level, their first points, small stamps: enough to reach every path, quick enough to
    // run often.
    static paint::SimulatedCanvas canvas(brush);
    for (int s = 0; s < 3; ++s)
        for (std::size_t k = 0; k < sets[s].size() && k < 8; ++k) {
            const std::vector<strokes::FilePoint>& all = sets[s][k].points;
            const std::vector<strokes::FilePoint> points(all.begin(), all.begin() + std::min<std::size_t>(all.size(), 8));
            canvas.paintStroke(points, strokes::levelStampSize(paint::kLevels[std::size_t(s)], 0.25f),
                               colors.fromRecord(sets[s][k].color).drawn);
        }
    return 0;
}
