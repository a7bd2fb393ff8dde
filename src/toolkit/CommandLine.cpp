/*
 * Walks argv once from left to right with at_ as the shared cursor: next() moves it to an
 * argument, and takeValue() moves it once more when a reading call consumes that argument's value.
 * The reading calls write the caller's variable only on success, so a default set beforehand
 * survives a refused value. Errors go through fail(), which sets stopped_; after that next() and
 * takeValue() hand out nothing.
 */
#include "toolkit/CommandLine.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>

namespace toolkit {

namespace {

// Numbers in messages as people write them: 0.05, 4, 1000000.
std::string numberText(double v) {
    char text[32];
    // Fifteen significant digits hide the binary rounding of a double, so 0.05 does not print as
    // 0.05000000000000000277.
    std::snprintf(text, sizeof text, "%.15g", v);
    return text;
}

}  // namespace

CommandLine::CommandLine(int argc, char** argv, std::string program, std::string usage, std::FILE* out,
                         std::FILE* err)
    : argc_(argc), argv_(argv), program_(std::move(program)), usage_(std::move(usage)), out_(out), err_(err) {}

bool CommandLine::next() {
    // at_ starts on argv[0], so the first step lands on argv[1]; with argc 3 the loop ends once
    // at_ is 2.
    if (stopped_ || at_ + 1 >= argc_) return false;
    argument_ = argv_[++at_];
    // A "--help" that takeValue() has consumed as an option's value never gets here and stays
    // plain text.
    if (argument_ == "--help" || argument_ == "-h") {
        std::fputs(usage_.c_str(), out_);
        std::fflush(out_);
        stopped_ = true;
        return false;
    }
    return true;
}

const char* CommandLine::takeValue(std::string_view what) {
    if (stopped_) return nullptr;
    // The bounds test comes first because argv_[at_ + 1] may be read only when it lies within
    // argc_.
    if (at_ + 1 >= argc_ || !*argv_[at_ + 1]) {
        fail(argument_ + " needs " + std::string(what));
        return nullptr;
    }
    return argv_[++at_];
}

bool CommandLine::value(std::string* out, std::string_view what) {
    const char* text = takeValue(what);
    if (!text) return false;
    *out = text;
    return true;
}

bool CommandLine::number(double* out, double low, double high) {
    return readNumber(out, low, high, false, "a number from " + numberText(low) + " to " + numberText(high));
}

bool CommandLine::number(float* out, double low, double high) {
    double v = 0.0;
    if (!number(&v, low, high)) return false;
    *out = static_cast<float>(v);
    return true;
}

bool CommandLine::positiveNumber(double* out, double high) {
    return readNumber(out, 0.0, high, true, "a number above 0 and at most " + numberText(high));
}

bool CommandLine::positiveNumber(float* out, double high) {
    double v = 0.0;
    if (!positiveNumber(&v, high)) return false;
    *out = static_cast<float>(v);
    return true;
}

bool CommandLine::readNumber(double* out, double low, double high, bool aboveLow, const std::string& range) {
    const char* text = takeValue(range);
    if (!text) return false;
    char* end = nullptr;
    const double v = std::strtod(text, &end);
    // A text with no number or with a leftover, such as "4x", is refused. isfinite() is needed for
    // "nan", which passes every comparison with the bounds. With aboveLow the bound itself is
    // refused, so 0 fails where 0.01 passes.
    if (end == text || *end != '\0' || !std::isfinite(v) || v < low || (aboveLow && v == low) || v > high) {
        fail(argument_ + " needs " + range + ", not " + text);
        return false;
    }
    *out = v;
    return true;
}

bool CommandLine::wholeNumber(long long* out, long long low, long long high) {
    const std::string range = "a whole number from " + std::to_string(low) + " to " + std::to_string(high);
    const char* text = takeValue(range);
    if (!text) return false;
    char* end = nullptr;
    // strtoll sets errno on overflow but does not clear it on success, so an old ERANGE would
    // refuse a good number.
    errno = 0;
    const long long v = std::strtoll(text, &end, 10);
    if (end == text || *end != '\0' || errno == ERANGE || v < low || v > high) {
        fail(argument_ + " needs " + range + ", not " + text);
        return false;
    }
    *out = v;
    return true;
}

bool CommandLine::wholeNumber(int* out, int low, int high) {
    long long v = 0;
    if (!wholeNumber(&v, low, high)) return false;
    *out = static_cast<int>(v);
    return true;
}

bool CommandLine::choice(std::initializer_list<std::string_view> names, std::size_t* index) {
    std::string list;
    std::size_t i = 0;
    for (std::string_view name : names) {
        // Three names join as "a, b or c", two as "a or b".
        list += (i == 0 ? "" : i + 1 == names.size() ? " or " : ", ") + std::string(name);
        ++i;
    }
    const char* text = takeValue(list);
    if (!text) return false;
    i = 0;
    for (std::string_view name : names) {
        if (name == text) {
            *index = i;
            return true;
        }
        ++i;
    }
    fail(argument_ + " needs " + list + ", not " + text);
    return false;
}

void CommandLine::unknown() {
    fail((isOption() ? "unknown option " : "unexpected argument ") + argument_);
}

void CommandLine::fail(const std::string& message) {
    // Keeps the first error the only one printed, and leaves the exit code 0 after --help.
    if (stopped_) return;
    std::fprintf(err_, "%s: %s\n\n%s", program_.c_str(), message.c_str(), usage_.c_str());
    std::fflush(err_);
    stopped_ = true;
    failed_ = true;
}

}  // namespace toolkit
