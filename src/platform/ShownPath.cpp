/*
 * Builds display paths character by character, after an optional folder prefix kept for the whole
 * process.
 */
#include "platform/ShownPath.h"

namespace platform {

namespace {
std::string dataFolderAsGiven;
}  // namespace

void setDataFolderAsGiven(std::string folder) { dataFolderAsGiven = std::move(folder); }

std::string shownPath(std::string_view path) {
    std::string shown;
    if (!dataFolderAsGiven.empty() && !path.empty() && path.front() != '/') {
        shown = dataFolderAsGiven;
        if (shown.back() != '/') shown += '/';
    }
    for (const char c : path) {
        // Compares with the output so far, so folder "prod/" and path "/" runs as in
        // "Data//font.txt" give "prod/Data/font.txt".
        if (c == '/' && !shown.empty() && shown.back() == '/') continue;
        shown += c;
    }
    return shown;
}

std::string quotedPath(std::string_view path) {
    std::string quoted = "\"";
    quoted += shownPath(path);
    quoted += '"';
    return quoted;
}

}  // namespace platform
