/*
 * Replays a picture's strokes onto the simulated canvas in frame-sized slices, and works out how
 * many frames and file bytes they take. playStrokes gets its frame count from strokeCounts and
 * framesToComplete, so its loop ends with the frame that holds the last stroke. Index i must mean
 * the same level in the sets, kLevels and kFrameBudget.
 */
#include "paint/Playback.h"

#include <algorithm>
#include <vector>

#include "raster/Renderer.h"

namespace paint {

int framesToComplete(const std::array<int, 3>& counts) {
    int frames = 1;
    // Rounds up, so a partly filled frame counts: 101 strokes at 50 a frame give (101 + 49) / 50 =
    // 3. The level needing the most frames decides.
    for (std::size_t i = 0; i < counts.size(); ++i)
        frames = std::max(frames, (counts[i] + kFrameBudget[i] - 1) / kFrameBudget[i]);
    return frames;
}

std::array<int, 3> strokeCounts(const PictureStrokes& strokes) {
    return {static_cast<int>(strokes[0].size()), static_cast<int>(strokes[1].size()),
            static_cast<int>(strokes[2].size())};
}

std::size_t fileBytes(const PictureStrokes& strokes) {
    std::size_t bytes = 0;
    for (const strokes::StrokeSet& set : strokes) {
        bytes += strokes::kSetHeaderBytes;
        for (const strokes::StrokeRecord& record : set) bytes += strokes::recordBytes(record.points.size());
    }
    return bytes;
}

void playStrokes(const PictureStrokes& strokes, float sizeFactor, const PaintColors& colors, SimulatedCanvas& canvas,
                 int threads) {
    raster::Renderer renderer(static_cast<unsigned>(std::max(0, threads)));
    const raster::Target target = canvas.target();
    std::vector<raster::Quad> quads;
    const int frames = framesToComplete(strokeCounts(strokes));
    for (int frame = 0; frame < frames; ++frame) {
        for (std::size_t i = 0; i < kLevels.size(); ++i) {
            const strokes::StrokeSet& set = strokes[i];
            const std::size_t first = std::size_t(frame) * std::size_t(kFrameBudget[i]);
            // Once a shorter level has run out, first lies at or past the set's end; last is then
            // no greater than first and the loop draws nothing.
            const std::size_t last = std::min(set.size(), first + std::size_t(kFrameBudget[i]));
            const strokes::StampSize size = strokes::levelStampSize(kLevels[i], sizeFactor);
            for (std::size_t k = first; k < last; ++k) {
                quads.clear();
                SimulatedCanvas::appendQuads(set[k].points, size, colors.fromRecord(set[k].color).drawn, &quads);
                renderer.draw(target, canvas.state(), quads.data(), quads.size());
            }
        }
    }
    renderer.finish();
}

}  // namespace paint
