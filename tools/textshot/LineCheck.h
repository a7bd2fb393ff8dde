#pragma once
// What would go wrong when a line of text is painted: characters the font cannot draw (they are left blank) and
// canvas edges the line runs past (its stamps there are cut). The tool warns about both before it paints.
//
// The ink of a glyph is taken as the box of its stroke points, widened by the stamps' random shake (0.3 grid
// units each way); the brush quad's own soft rim around each stamp centre is not counted.

#include <string>
#include <vector>

namespace font {
class StrokeFontWriter;
}

namespace textshot {

struct LineCheck {
    std::vector<unsigned char> missing;  // characters without a drawable glyph, each once, in order of appearance
    std::vector<std::string> edges;      // "left", "right", "top", "bottom": the canvas edges the ink crosses
    float left = 0.0f, top = 0.0f, right = 0.0f, bottom = 0.0f;  // the ink's box in canvas pixels (if any ink)
};

// Lays `text` out as StrokeFontWriter::drawText does, with the pen at (x, y) and `size` pixels per grid unit, on
// a canvas of `width` x `height` pixels.
LineCheck checkLine(const font::StrokeFontWriter& font, const std::string& text, float x, float y, float size,
                    float width, float height);

// The warnings for line `number` (from 1): one sentence each, empty when the line paints as asked.
std::vector<std::string> lineWarnings(int number, const std::string& text, const LineCheck& check, float width,
                                      float height);

}  // namespace textshot
