/*
 * Lays pictures out in a grid on a dark sheet, shrinking each with a box filter and writing its
 * label beneath in a built-in pixel font. The first picture's proportions fix the cell height for
 * the whole sheet; the others are scaled by width alone. Labels are drawn cell by cell straight
 * into the sheet, after the picture above them.
 */
#include "ContactSheet.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace assets {

namespace {

// 3 x 5 glyphs, one row per string, '#' set.
const char* glyph(char c) {
    // The five row strings are adjacent literals, which the compiler joins into one of 15
    // characters; the cell at row gy, column gx is at gy * 3 + gx. A new glyph must keep exactly
    // that size.
    static const struct {
        char c;
        const char* rows;
    } kGlyphs[] = {
        {'0', "###" "#.#" "#.#" "#.#" "###"}, {'1', ".#." "##." ".#." ".#." "###"}, {'2', "###" "..#" "###" "#.." "###"},
        {'3', "###" "..#" ".##" "..#" "###"}, {'4', "#.#" "#.#" "###" "..#" "..#"}, {'5', "###" "#.." "###" "..#" "###"},
        {'6', "###" "#.." "###" "#.#" "###"}, {'7', "###" "..#" ".#." ".#." ".#."}, {'8', "###" "#.#" "###" "#.#" "###"},
        {'9', "###" "#.#" "###" "..#" "###"}, {'a', ".#." "#.#" "###" "#.#" "#.#"}, {'b', "##." "#.#" "##." "#.#" "##."},
        {'c', ".##" "#.." "#.." "#.." ".##"}, {'d', "##." "#.#" "#.#" "#.#" "##."}, {'e', "###" "#.." "##." "#.." "###"},
        {'f', "###" "#.." "##." "#.." "#.."}, {'g', ".##" "#.." "#.#" "#.#" ".##"}, {'h', "#.#" "#.#" "###" "#.#" "#.#"},
        {'i', "###" ".#." ".#." ".#." "###"}, {'j', "..#" "..#" "..#" "#.#" ".#."}, {'k', "#.#" "##." "#.." "##." "#.#"},
        {'l', "#.." "#.." "#.." "#.." "###"}, {'m', "#.#" "###" "###" "#.#" "#.#"}, {'n', "##." "#.#" "#.#" "#.#" "#.#"},
        {'o', ".#." "#.#" "#.#" "#.#" ".#."}, {'p', "##." "#.#" "##." "#.." "#.."}, {'q', ".#." "#.#" "#.#" "##." ".##"},
        {'r', "##." "#.#" "##." "#.#" "#.#"}, {'s', ".##" "#.." ".#." "..#" "##."}, {'t', "###" ".#." ".#." ".#." ".#."},
        {'u', "#.#" "#.#" "#.#" "#.#" "###"}, {'v', "#.#" "#.#" "#.#" "#.#" ".#."}, {'w', "#.#" "#.#" "###" "###" "#.#"},
        {'x', "#.#" "#.#" ".#." "#.#" "#.#"}, {'y', "#.#" "#.#" ".#." ".#." ".#."}, {'z', "###" "..#" ".#." "#.." "###"},
        {'_', "..." "..." "..." "..." "###"}, {'.', "..." "..." "..." "..." ".#."}, {'-', "..." "..." "###" "..." "..."},
    };
    for (const auto& g : kGlyphs)
        if (g.c == c) return g.rows;
    // An unknown character, a space included, is blank but still takes up its place in the label.
    return "..." "..." "..." "..." "...";
}

void drawLabel(toolkit::Image* sheet, int x, int y, const std::string& text, int scale) {
    for (std::size_t k = 0; k < text.size(); ++k) {
        // The cast to unsigned char is needed because tolower is undefined for negative values.
        // Capitals come out as the lower-case glyphs.
        const char* rows = glyph(static_cast<char>(std::tolower(static_cast<unsigned char>(text[k]))));
        for (int gy = 0; gy < 5; ++gy)
            for (int gx = 0; gx < 3; ++gx) {
                if (rows[gy * 3 + gx] != '#') continue;
                for (int sy = 0; sy < scale; ++sy)
                    for (int sx = 0; sx < scale; ++sx) {
                        // Each character advances 4 font pixels, 3 for the glyph and 1 for the
                        // gap: at scale 2 the third character starts 16 pixels right of x.
                        const int px = x + (static_cast<int>(k) * 4 + gx) * scale + sx, py = y + gy * scale + sy;
                        // Clips at the right and bottom only, so x and y must not be negative.
                        if (px < sheet->width && py < sheet->height) std::memset(sheet->at(px, py), 235, 3);
                    }
            }
    }
}

}  // namespace

// `columns` and `cellWidth` must be above zero, and so must the pictures' widths, since all of
// them are divided by or set the scale.
toolkit::Image contactSheet(const std::vector<SheetEntry>& entries, int columns, int cellWidth) {
    if (entries.empty()) return toolkit::Image(1, 1, 3);
    const toolkit::Image& first = entries.front().image;
    // A 1024 x 768 first picture in cells 160 wide gives a height of 120.
    const int cellHeight = cellWidth * first.height / first.width;
    constexpr int kGap = 6, kLabelScale = 2, kLabelHeight = 5 * kLabelScale + 6;
    // Rounds up, so a part-filled last row gets its space: 7 pictures in 3 columns make (7 + 2) /
    // 3 = 3 rows.
    const int rows = (static_cast<int>(entries.size()) + columns - 1) / columns;
    // One gap before the first cell and one after each: 3 columns of 160 give 6 + 3 * 166 = 504
    // pixels.
    toolkit::Image sheet(kGap + columns * (cellWidth + kGap), kGap + rows * (cellHeight + kLabelHeight + kGap), 3);
    std::fill(sheet.pixels.begin(), sheet.pixels.end(), 24);
    for (std::size_t e = 0; e < entries.size(); ++e) {
        const toolkit::Image& image = entries[e].image;
        const int ox = kGap + static_cast<int>(e % columns) * (cellWidth + kGap);
        const int oy = kGap + static_cast<int>(e / columns) * (cellHeight + kLabelHeight + kGap);
        // Used both across and down, which keeps each picture's proportions; one taller in shape
        // than the first is cut off at the bottom of its cell.
        const double step = static_cast<double>(image.width) / cellWidth;
        for (int y = 0; y < cellHeight; ++y)
            for (int x = 0; x < cellWidth; ++x) {
                // Box filter over the source pixels this cell pixel covers.
                const int x0 = static_cast<int>(x * step), x1 = std::max(x0 + 1, static_cast<int>((x + 1) * step));
                // At least one source pixel is taken even when enlarging: at a step of 0.5 the
                // first range would otherwise be 0 to 0, which is empty.
                const int y0 = static_cast<int>(y * step), y1 = std::max(y0 + 1, static_cast<int>((y + 1) * step));
                for (int c = 0; c < 3; ++c) {
                    int sum = 0, count = 0;
                    for (int sy = y0; sy < std::min(y1, image.height); ++sy)
                        for (int sx = x0; sx < std::min(x1, image.width); ++sx, ++count)
                            sum += image.at(sx, sy)[c];
                    // A picture flatter than the first runs out of rows before the cell does;
                    // those pixels have a count of 0 and turn black, with no division by zero.
                    sheet.at(ox + x, oy + y)[c] = static_cast<std::uint8_t>(count ? sum / count : 0);
                }
            }
        // The 16 pixel label strip splits into 3 above the text, 10 of text and 3 below.
        drawLabel(&sheet, ox, oy + cellHeight + 3, entries[e].label, kLabelScale);
    }
    return sheet;
}

}  // namespace assets
