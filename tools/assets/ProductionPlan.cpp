/*
 * Turns the text of the production description into a ProductionPlan, one line at a time.
 * parsePlan takes each line's words from WordLines and hands them, by first word, to a PlanParser
 * method that checks them and adds to the plan. Order in the text matters: a photo has to be named
 * before a shot uses it, and shot and keep lines apply to the sequence line last read. The parser
 * also marks which pictures have been given, so complete() has to run after the last line. The
 * caller's plan is written once everything has passed.
 */
#include "ProductionPlan.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>

#include "WordLines.h"

namespace assets {

namespace {

// Reads "A-B", or a lone "N" as the range N-N. %n records how far sscanf got and is not counted in
// its result, so comparing it with the word's length turns down trailing text: "3-7x" matches 3
// characters of 4 on the first try and 1 on the second. Order and bounds are left to the callers,
// and a and b may have changed even when the result is false.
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
bool goodFormat(const std::string& format) {
    int conversions = 0;
    for (std::size_t i = 0; i < format.size(); ++i) {
        const char c = format[i];
        if (c == '/' || c == '\\') return false;
        if (c != '%') continue;
        // Only digits may stand between the % and its i or d, so "%%", "%s" and "%-3i" all fail
        // here. pictureName passes exactly one int, which is why no other conversion can be let
        // through.
        std::size_t j = i + 1;
        while (j < format.size() && (format[j] == '0' || std::isdigit(static_cast<unsigned char>(format[j])))) ++j;
        if (j >= format.size() || (format[j] != 'i' && format[j] != 'd')) return false;
        ++conversions;
        i = j;
    }
    return conversions == 1 && format.size() < 100;
}

// Judges the spelling only, without looking at the disk. photo() appends the path to kPhotoRoot as
// it stands, so a ".." part could lead out of that folder again.
bool safeRelativePath(const std::string& path) {
    if (path.empty() || path[0] == '/') return false;
    std::istringstream parts(path);
    for (std::string part; std::getline(parts, part, '/');)
        if (part.empty() || part == "." || part == "..") return false;
    return true;
}

// Reads the description a line at a time into `plan`: one method per kind of line, each false with what is
// wrong in `why`.
class PlanParser {
public:
    explicit PlanParser(ProductionPlan* plan) : plan_(*plan) {}

    // photo NAME PATH
    bool photo(const std::vector<std::string>& w, std::string* why) {
        // The comma operator stores the message and then yields false; the other methods report in
        // the same form.
        if (w.size() != 3) return *why = "photo needs a name and a path", false;
        if (photoIndex(w[1]) >= 0) return *why = "photo " + w[1] + " is named twice", false;
        if (!safeRelativePath(w[2]))
            return *why = "a photo's path is relative to " + std::string(kPhotoRoot) + " without \".\" or \"..\"",
                   false;
        plan_.photos.push_back({w[1], kPhotoRoot + w[2]});
        return true;
    }

    // sequence FORMAT LAST
    bool sequence(const std::vector<std::string>& w, std::string* why) {
        double last = 0;
        if (w.size() != 3 || !goodFormat(w[1]) || !parseNumber(w[2], &last) || last < 1 || last > 999 ||
            last != std::floor(last))
            return *why = "sequence needs a name format with one %i and a last picture number 1-999", false;
        PlanSequence sequence;
        sequence.format = w[1];
        // The new shots are defaults that already point at photo 0, so a forgotten picture would
        // look valid; complete() is what catches it.
        sequence.shots.resize(static_cast<std::size_t>(last));
        plan_.sequences.push_back(sequence);
        // Grows in step with plan_.sequences, so given_.back() describes the same sequence as
        // sequences.back().
        given_.emplace_back(static_cast<std::size_t>(last), false);
        return true;
    }

    // move, fade or still: the shots of a range of pictures of the last sequence.
    bool shots(const std::vector<std::string>& w, std::string* why) {
        if (plan_.sequences.empty()) return *why = w[0] + " before any sequence", false;
        PlanSequence& sequence = plan_.sequences.back();
        int a = 0, b = 0;
        if (w.size() < 2 || !range(w[1], &a, &b) || a < 1 || b < a || b > static_cast<int>(sequence.shots.size()))
            return *why = "pictures must be N or A-B within 1.." + std::to_string(sequence.shots.size()), false;
        if (w[0] == "still" && a != b) return *why = "a still is one picture", false;
        int photoA = 0, photoB = 0;
        View from, to;
        // All three kinds start with a photo and a view in words 2 to 5, so these are read before
        // each kind checks its exact word count.
        if (!readShot(w, 2, &photoA, &from, why)) return false;
        if (w[0] == "still") {
            if (w.size() != 6) return *why = "still N PHOTO X Y ZOOM", false;
            to = from;
        } else if (w[0] == "move") {
            if (w.size() != 10 || w[6] != "->") return *why = "move A-B PHOTO X Y ZOOM -> X Y ZOOM", false;
            // A move names its photo once, so the name is put in front of the target's x, y and
            // zoom to make the four words readShot expects. photoB then equals photoA, and shotOf
            // ignores it for a move.
            std::vector<std::string> target = {w[2], w[7], w[8], w[9]};
            if (!readShot(target, 0, &photoB, &to, why)) return false;
        } else {
            if (w.size() != 11 || w[6] != "->") return *why = "fade A-B PHOTO X Y ZOOM -> PHOTO X Y ZOOM", false;
            if (!readShot(w, 7, &photoB, &to, why)) return false;
        }
        for (int p = a; p <= b; ++p) {
            // A clash partway through a range leaves the earlier pictures of the line stored; that
            // does no harm because parsePlan drops the whole plan on false.
            if (given_.back()[static_cast<std::size_t>(p - 1)])
                return *why = "picture " + std::to_string(p) + " is given twice", false;
            given_.back()[static_cast<std::size_t>(p - 1)] = true;
            // For "fade 5-7", picture 6 is stored in shots[5] as index 1 of 3.
            sequence.shots[static_cast<std::size_t>(p - 1)] = shotOf(w[0], p - a, b - a + 1, photoA, from, photoB, to);
        }
        return true;
    }

    // keep A-B X0 Y0 X1 Y1: a box of the last sequence's pictures A to B that no stroke may cross.
    bool keep(const std::vector<std::string>& w, std::string* why) {
        if (plan_.sequences.empty()) return *why = "keep before any sequence", false;
        PlanSequence& sequence = plan_.sequences.back();
        KeepOut box;
        // range writes straight into the box, but the box joins the sequence only after both
        // checks. Unlike shots, boxes may overlap and share pictures.
        if (w.size() != 6 || !range(w[1], &box.first, &box.last) || box.first < 1 || box.last < box.first ||
            box.last > static_cast<int>(sequence.shots.size()))
            return *why = "keep A-B X0 Y0 X1 Y1, the pictures within 1.." + std::to_string(sequence.shots.size()),
                   false;
        if (!parseNumber(w[2], &box.left) || !parseNumber(w[3], &box.top) || !parseNumber(w[4], &box.right) ||
            !parseNumber(w[5], &box.bottom) || box.left < 0 || box.top < 0 || box.right > 1 || box.bottom > 1 ||
            box.left >= box.right || box.top >= box.bottom)
            return *why = "a box is left, top, right, bottom from 0 to 1, left of right and above bottom", false;
        sequence.keepOut.push_back(box);
        return true;
    }

    // Every picture of every sequence given.
    bool complete(std::string* why) const {
        for (std::size_t s = 0; s < plan_.sequences.size(); ++s)
            for (std::size_t p = 0; p < given_[s].size(); ++p)
                if (!given_[s][p])
                    return *why = "picture " + std::to_string(p + 1) + " of " + plan_.sequences[s].format +
                                  " is not given",
                           false;
        return true;
    }

private:
    // Shots keep this index rather than the name; it stays valid because photos are only ever
    // appended.
    int photoIndex(const std::string& name) const {
        for (std::size_t i = 0; i < plan_.photos.size(); ++i)
            if (plan_.photos[i].name == name) return static_cast<int>(i);
        return -1;
    }

    // Reads PHOTO VIEW at w[at..at+3]; false when malformed.
    bool readShot(const std::vector<std::string>& w, std::size_t at, int* photo, View* view, std::string* why) const {
        if (w.size() < at + 4) return *why = "a photo and a view (x y zoom) are needed", false;
        *photo = photoIndex(w[at]);
        if (*photo < 0) return *why = "unknown photo " + w[at], false;
        if (!parseNumber(w[at + 1], &view->x) || !parseNumber(w[at + 2], &view->y) ||
            !parseNumber(w[at + 3], &view->zoom) || view->x < 0 || view->x > 1 || view->y < 0 || view->y > 1 ||
            view->zoom < 1 || view->zoom > 8)
            return *why = "a view is x and y from 0 to 1 and a zoom from 1 to 8", false;
        return true;
    }

    // Picture `index` (from 0) of the `count` a move, fade or still line gives.
    static Shot shotOf(const std::string& kind, int index, int count, int photoA, const View& from, int photoB,
                       const View& to) {
        Shot shot;
        shot.photoA = photoA;
        shot.viewA = from;
        // A one-picture move keeps the starting view, since count - 1 would make the division
        // below 0 / 0.
        if (kind == "move" && count > 1) {
            const double u = static_cast<double>(index) / (count - 1);
            // The zoom is interpolated as a power, so each step multiplies it by the same factor:
            // from 1 to 4 over three pictures it goes 1, 2, 4, where equal differences would give
            // 1, 2.5, 4. readShot's lower limit of 1 keeps the divisor above zero.
            shot.viewA = {from.x + (to.x - from.x) * u, from.y + (to.y - from.y) * u,
                          from.zoom * std::pow(to.zoom / from.zoom, u)};
        } else if (kind == "fade") {
            shot.photoB = photoB;
            shot.viewB = to;
            // Three pictures get 0.25, 0.5 and 0.75; a single one gets 0.5.
            shot.blend = static_cast<double>(index + 1) / (count + 1);
        }
        return shot;
    }

    ProductionPlan& plan_;
    std::vector<std::vector<bool>> given_;  // per sequence, per picture: given by a line yet
};

}  // namespace

// The format goes to snprintf with one int, so it must have passed goodFormat. "kir%02i" with 7
// gives "kir07".
std::string PlanSequence::pictureName(int picture) const {
    char name[128];
    std::snprintf(name, sizeof name, format.c_str(), picture);
    return name;
}

bool parsePlan(const std::string& text, const std::string& fileName, ProductionPlan* out, std::string* error) {
    // Built in a local so that a failed parse leaves *out as it was. The parser holds a reference
    // to it, so it has to outlive the parser's last call.
    ProductionPlan plan;
    PlanParser parser(&plan);
    WordLines lines(text, fileName);
    std::vector<std::string> w;
    std::string why;
    while (lines.next(&w)) {
        // w[0] is read without a size check, so this relies on next() delivering at least one
        // word.
        const bool read = w[0] == "photo"                                         ? parser.photo(w, &why)
                          : w[0] == "sequence"                                    ? parser.sequence(w, &why)
                          : w[0] == "move" || w[0] == "fade" || w[0] == "still" ? parser.shots(w, &why)
                          : w[0] == "keep"                                        ? parser.keep(w, &why)
                                                                                  : (why = "unknown word " + w[0], false);
        if (!read) return lines.fail(why, error);
    }
    if (!parser.complete(&why)) return lines.fail(why, error);
    *out = std::move(plan);
    return true;
}

}  // namespace assets
