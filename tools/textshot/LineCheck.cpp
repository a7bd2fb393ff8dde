/*
 * Predicts what painting one line of text would do, without a device, and words the result for the
 * user. checkLine walks the bytes with a moving pen, collecting undrawable characters and growing
 * a box around the stroke points, then compares that box with the canvas. lineWarnings turns the
 * resulting LineCheck into at most two sentences, one for missing glyphs and one for crossed
 * edges. The pen steps must stay equal to those of the real drawing, or the reported edges will be
 * wrong.
 */
#include "LineCheck.h"

#include <algorithm>
#include <cstdio>

#include "font/StrokeFontWriter.h"

namespace textshot {

namespace {

constexpr float kShake = 0.3f;  // grid units: the most a stamp strays from its spline

bool drawable(const font::Glyph* glyph) { return glyph && glyph->drawable(); }

// The character as a message shows it: itself when printable, else its byte value.
std::string spelled(unsigned char c) {
    if (c > 0x20 && c < 0x7F) return std::string(1, static_cast<char>(c));
    char text[8];
    std::snprintf(text, sizeof text, "\\x%02X", c);
    return text;
}

}  // namespace

LineCheck checkLine(const font::StrokeFontWriter& font, const std::string& text, float x, float y, float size,
                    float width, float height) {
    LineCheck check;
    bool inked = false;
    for (const char ch : text) {
        // Where char is signed, bytes from 0x80 up would be negative. Text is taken byte by byte,
        // so a UTF-8 é without glyphs is listed as \xC3 \xA9.
        const auto c = static_cast<unsigned char>(ch);
        if (c == ' ') {
            // A space never reaches the font: it moves the pen by a fixed 4.5 grid units, 22.5
            // pixels at size 5, and cannot be reported missing.
            x = static_cast<float>(x + 4.5 * size);
            continue;
        }
        const font::Glyph* glyph = font.glyph(c);
        if (!drawable(glyph)) {
            if (std::find(check.missing.begin(), check.missing.end(), c) == check.missing.end())
                check.missing.push_back(c);
        } else {
            for (int s = 0; s < font::Glyph::kStrokeCount; ++s) {
                const auto& points = glyph->stroke(s).points;
                if (points.count() < 4) continue;
                for (const auto& p : points) {
                    // With x = 8 and size 5, a point at p.x = 2 covers 16.5 to 19.5.
                    const float left = (p.x - kShake) * size + x, right = (p.x + kShake) * size + x;
                    const float top = (p.y - kShake) * size + y, bottom = (p.y + kShake) * size + y;
                    // The first point sets the box outright; merging it with the initial zeros
                    // would stretch the box to the canvas origin.
                    check.left = inked ? std::min(check.left, left) : left;
                    check.right = inked ? std::max(check.right, right) : right;
                    check.top = inked ? std::min(check.top, top) : top;
                    check.bottom = inked ? std::max(check.bottom, bottom) : bottom;
                    inked = true;
                }
            }
        }
        // A glyph that exists but cannot be drawn still advances by its cell width; an absent one
        // leaves just the half-unit gap.
        const int advance = glyph ? glyph->cellWidth() : 0;
        x = static_cast<float>(x + size * (advance + 0.5));
    }
    if (inked) {
        if (check.left < 0.0f) check.edges.push_back("left");
        if (check.right > width) check.edges.push_back("right");
        if (check.top < 0.0f) check.edges.push_back("top");
        if (check.bottom > height) check.edges.push_back("bottom");
    }
    return check;
}

std::vector<std::string> lineWarnings(int number, const std::string& text, const LineCheck& check, float width,
                                      float height) {
    std::vector<std::string> warnings;
    const std::string line = "line " + std::to_string(number) + " \"" + text + "\": ";
    if (!check.missing.empty()) {
        std::string list;
        for (const unsigned char c : check.missing) {
            if (!list.empty()) list += ' ';
            list += spelled(c);
        }
        warnings.push_back(line + "the font has no glyph for " + list + " (left blank)");
    }
    if (!check.edges.empty()) {
        std::string list;
        for (std::size_t i = 0; i < check.edges.size(); ++i) {
            // Three edges read "left, top and bottom", two read "left and top".
            if (i > 0) list += i + 1 == check.edges.size() ? " and " : ", ";
            list += check.edges[i];
        }
        char box[160];
        std::snprintf(box, sizeof box, " (its ink spans x %.0f to %.0f, y %.0f to %.0f; the canvas is %.0f x %.0f)",
                      check.left, check.right, check.top, check.bottom, width, height);
        warnings.push_back(line + "runs past the canvas's " + list + (check.edges.size() > 1 ? " edges" : " edge") +
                           " and is cut there" + box);
    }
    return warnings;
}

}  // namespace textshot
