#pragma once
// The assertion report: a failed check or a failed device call shows a box captioned "Assert" whose text is
// "<message>\n\nFile : <source>\nLine : <line>", then the program goes on with the statement after the check.
// The source is our own file, spelled relative to src/ ("strokes/Stroke.cpp"), and the line is where the check
// stands. Use `TESSARY_REPORT(message)` so both are filled in.
//
// While a `ReadingFile` lives, reports also name the asset being read: checks deep inside a parser (a stroke
// record without points, a pool that is full) do not know the file, but the person who must fix it needs to.

#include <string>

namespace display {

// Formats the report text (cut to 511 characters, as the report buffer holds 512 bytes).
std::string formatAssertion(const char* message, const char* file, int line);
void reportAssertion(const char* message, const char* file, int line);
// `__FILE__` without the source root, so reports name "gfx/GlDevice.cpp" whatever the build directory.
const char* sourceUnit(const char* file);

// For its life, assertion reports end their message with `(reading "<path>")`, the path spelled as the person
// gave it (platform/ShownPath.h). `path` is borrowed and must outlive the object; scopes nest, the inner one
// naming the file. Costs nothing unless a report is made.
class ReadingFile {
public:
    explicit ReadingFile(const char* path);
    ~ReadingFile();
    ReadingFile(const ReadingFile&) = delete;
    ReadingFile& operator=(const ReadingFile&) = delete;

private:
    const char* previous_;
};

// For its life, assertion reports spend `allowance`: while it is above 0 a report is shown and lowers it by one;
// at 0 reports are dropped. A damaged file would otherwise report once per record, and a picture painted again
// from the same block once per frame: the person fixing it needs the first reason, not a million boxes.
// `allowance` is borrowed, so that one allowance can span several scopes (the three sets of a picture, and its
// repaints). Scopes nest; the inner one decides.
class ReportAllowance {
public:
    explicit ReportAllowance(int& allowance);
    ~ReportAllowance();
    ReportAllowance(const ReportAllowance&) = delete;
    ReportAllowance& operator=(const ReportAllowance&) = delete;

private:
    int* previous_;
};

}  // namespace display

#define TESSARY_REPORT(message) ::display::reportAssertion((message), ::display::sourceUnit(__FILE__), __LINE__)
