/*
 * Vets a printf pattern and turns it into names. checkNameFormat first scans the pattern so that
 * it takes exactly one int, and only then runs sequenceName on two sample numbers to judge the
 * resulting names. sequenceName hands the pattern straight to snprintf, which is why the check has
 * to come first.
 */
#include "paint/SequenceName.h"

#include <cstdio>
#include <algorithm>
#include <cstring>

#include "strokes/StrokePlayback.h"

namespace paint {

bool checkNameFormat(const std::string& format, std::string* error) {
    const auto fail = [&](const std::string& why) {
        *error = "name format \"" + format + "\": " + why;
        return false;
    };
    if (format.find('/') != std::string::npos) return fail("a name may not contain '/'");
    // snprintf would stop at a zero byte while the scan below reads the whole string, so the two
    // would see different patterns.
    if (format.find('\0') != std::string::npos) return fail("a name may not contain a zero byte");
    int conversions = 0;
    for (std::size_t i = 0; i < format.size(); ++i) {
        if (format[i] != '%') continue;
        // "%%" prints a percent sign and takes no argument, so it does not count as a conversion.
        if (++i < format.size() && format[i] == '%') continue;
        while (i < format.size() && std::strchr("-+ #0", format[i])) ++i;
        while (i < format.size() && format[i] >= '0' && format[i] <= '9') ++i;
        if (i < format.size() && format[i] == '.') {
            ++i;
            while (i < format.size() && format[i] >= '0' && format[i] <= '9') ++i;
        }
        if (i >= format.size()) return fail("a '%' without a conversion at the end");
        // A '*' or a length modifier, as in %ld, also ends here, since the scan skips neither.
        if (format[i] != 'd' && format[i] != 'i')
            return fail(std::string("'%") + format[i] + "' is not an integer conversion (use %d or %i, e.g. %02i)");
        ++conversions;
    }
    if (conversions != 1)
        return fail(conversions == 0 ? "no integer conversion (e.g. %02i)" : "more than one conversion");
    for (const int number : {1, 999999}) {
        const std::string name = sequenceName(format, number);
        if (name.empty() || name == "." || name == "..") return fail("gives the name \"" + name + "\"");
        if (name.size() > strokes::kMaxPictureName)
            return fail("names longer than " + std::to_string(strokes::kMaxPictureName) + " characters");
    }
    return true;
}

std::string sequenceName(const std::string& format, int number) {
    char name[4096];
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
    const int n = std::snprintf(name, sizeof name, format.c_str(), number);
#pragma GCC diagnostic pop
    // snprintf returns the length before truncation, so it is capped at the 4095 characters the
    // buffer holds.
    return n < 0 ? std::string() : std::string(name, std::min<std::size_t>(std::size_t(n), sizeof name - 1));
}

}  // namespace paint
