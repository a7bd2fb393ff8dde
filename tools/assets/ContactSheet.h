#pragma once
// A contact sheet: pictures in a grid, each labelled with its name in a small built-in pixel font, as a PNG.

#include <string>
#include <vector>

#include "toolkit/Image.h"

namespace assets {

struct SheetEntry {
    std::string label;  // lower-case letters, digits, '_' and '.'
    toolkit::Image image;        // RGB
};

// `columns` pictures across, each scaled (area filter) to `cellWidth` wide, the label drawn under it.
toolkit::Image contactSheet(const std::vector<SheetEntry>& entries, int columns, int cellWidth);

}  // namespace assets
