#include "ProductionPlan.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>

#include "WordLines.h"

namespace assets {

namespace {

bool range(const std::string& word, int* a, int* b) {
    int consumed = 0;
    if (std::sscanf(word.c_str(), "%d-%d%n", a, b, &consumed) == 2 && consumed == static_cast<int>(word.size()))
        return true;
    if (std::sscanf(word.c_str(), "%d%n", a, &consumed) == 1 && consumed == static_cast<int>(word.size())) {
        *b = *a;
        return true;
    }
    return false;
}

// A name format with exactly one integer conversion (%i or %d, with optional zero padding) and nothing else.
// The names become file names: no path separators, and no control bytes (a zero byte would end the format
// where the name is made, so that pictures were silently named by its first part, or not at all).
bool goodFormat(const std::string& format) {
    int conversions = 0;
    for (std::size_t i = 0; i < format.size(); ++i) {
        const char c = format[i];
        if (c == '/' || c == '\\' || static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return false;
        if (c != '%') continue;
        // At most a zero and one digit of width ("%02i"): a wider one would make names longer than a name can
        // be (or none at all, past what the C library formats).
        std::size_t j = i + 1;
        if (j < format.size() && format[j] == '0') ++j;
        if (j < format.size() && format[j] >= '1' && format[j] <= '9') ++j;
        if (j >= format.size() || (format[j] != 'i' && format[j] != 'd')) return false;
        ++conversions;
        i = j;
    }
    return conversions == 1 && format.size() < 100;
}

bool safeRelativePath(const std::string& path) {
    if (path.empty() || path[0] == '/') return false;
    std::istringstream parts(path);
    for (std::string part; std::getline(parts, part, '/');)
        if (part.empty() || part == "." || part == "..") return false;
    return true;
}

}  // namespace

std::string PlanSequence::pictureName(int picture) const {
    char name[128];
    std::snprintf(name, sizeof name, format.c_str(), picture);
    return name;
}

bool parsePlan(const std::string& text, const std::string& fileName, ProductionPlan* out, std::string* error) {
    ProductionPlan plan;
    std::vector<std::vector<bool>> given;
    WordLines lines(text, fileName);
    std::vector<std::string> w;
    auto fail = [&](const std::string& what) { return lines.fail(what, error); };
    auto photoIndex = [&](const std::string& name) {
        for (std::size_t i = 0; i < plan.photos.size(); ++i)
            if (plan.photos[i].name == name) return static_cast<int>(i);
        return -1;
    };
    // Reads PHOTO VIEW at w[at..at+3]; false when malformed.
    auto readShot = [&](const std::vector<std::string>& w, std::size_t at, int* photo, View* view,
                        std::string* why) {
        if (w.size() < at + 4) return *why = "a photo and a view (x y zoom) are needed", false;
        *photo = photoIndex(w[at]);
        if (*photo < 0) return *why = "unknown photo " + w[at], false;
        if (!parseNumber(w[at + 1], &view->x) || !parseNumber(w[at + 2], &view->y) || !parseNumber(w[at + 3], &view->zoom) ||
            view->x < 0 || view->x > 1 || view->y < 0 || view->y > 1 || view->zoom < 1 || view->zoom > 8)
            return *why = "a view is x and y from 0 to 1 and a zoom from 1 to 8", false;
        return true;
    };
    while (lines.next(&w)) {
        std::string why;
        if (w[0] == "photo") {
            if (w.size() != 3) return fail("photo needs a name and a path");
            if (photoIndex(w[1]) >= 0) return fail("photo " + w[1] + " is named twice");
            if (!safeRelativePath(w[2])) return fail("a photo's path is relative to " + std::string(kPhotoRoot) +
                                                     " without \".\" or \"..\"");
            plan.photos.push_back({w[1], kPhotoRoot + w[2]});
        } else if (w[0] == "sequence") {
            double last = 0;
            if (w.size() != 3 || !goodFormat(w[1]) || !parseNumber(w[2], &last) || last < 1 || last > 999 ||
                last != std::floor(last))
                return fail("sequence needs a name format with one %i and a last picture number 1-999");
            PlanSequence sequence;
            sequence.format = w[1];
            sequence.shots.resize(static_cast<std::size_t>(last));
            plan.sequences.push_back(sequence);
            given.emplace_back(static_cast<std::size_t>(last), false);
        } else if (w[0] == "move" || w[0] == "fade" || w[0] == "still") {
            if (plan.sequences.empty()) return fail(w[0] + " before any sequence");
            PlanSequence& sequence = plan.sequences.back();
            int a = 0, b = 0;
            if (w.size() < 2 || !range(w[1], &a, &b) || a < 1 || b < a || b > static_cast<int>(sequence.shots.size()))
                return fail("pictures must be N or A-B within 1.." + std::to_string(sequence.shots.size()));
            if (w[0] == "still" && a != b) return fail("a still is one picture");
            int photoA = 0, photoB = 0;
            View from, to;
            if (!readShot(w, 2, &photoA, &from, &why)) return fail(why);
            if (w[0] == "still") {
                if (w.size() != 6) return fail("still N PHOTO X Y ZOOM");
                to = from;
            } else if (w[0] == "move") {
                if (w.size() != 10 || w[6] != "->") return fail("move A-B PHOTO X Y ZOOM -> X Y ZOOM");
                std::vector<std::string> target = {w[2], w[7], w[8], w[9]};
                if (!readShot(target, 0, &photoB, &to, &why)) return fail(why);
            } else {
                if (w.size() != 11 || w[6] != "->") return fail("fade A-B PHOTO X Y ZOOM -> PHOTO X Y ZOOM");
                if (!readShot(w, 7, &photoB, &to, &why)) return fail(why);
            }
            for (int p = a; p <= b; ++p) {
                if (given.back()[static_cast<std::size_t>(p - 1)])
                    return fail("picture " + std::to_string(p) + " is given twice");
                given.back()[static_cast<std::size_t>(p - 1)] = true;
                const int count = b - a + 1;
                Shot shot;
                shot.photoA = photoA;
                shot.viewA = from;
                if (w[0] == "move" && count > 1) {
                    const double u = static_cast<double>(p - a) / (count - 1);
                    shot.viewA = {from.x + (to.x - from.x) * u, from.y + (to.y - from.y) * u,
                                  from.zoom * std::pow(to.zoom / from.zoom, u)};
                } else if (w[0] == "fade") {
                    shot.photoB = photoB;
                    shot.viewB = to;
                    shot.blend = static_cast<double>(p - a + 1) / (count + 1);
                }
                sequence.shots[static_cast<std::size_t>(p - 1)] = shot;
            }
        } else {
            return fail("unknown word " + w[0]);
        }
    }
    for (std::size_t s = 0; s < plan.sequences.size(); ++s)
        for (std::size_t p = 0; p < given[s].size(); ++p)
            if (!given[s][p])
                return fail("picture " + std::to_string(p + 1) + " of " + plan.sequences[s].format + " is not given");
    *out = std::move(plan);
    return true;
}

}  // namespace assets
