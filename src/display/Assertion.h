#pragma once
// The assertion report: a failed check or a failed device call shows a box captioned "Assert" whose text is
// "<message>\n\nFile : <source>\nLine : <line>", then the program goes on with the statement after the check.
// The source is our own file, spelled relative to src/ ("strokes/Stroke.cpp"), and the line is where the check
// stands. Use `TESSARY_REPORT(message)` so both are filled in.

#include <string>

namespace display {

// Formats the report text (cut to 511 characters, as the report buffer holds 512 bytes).
std::string formatAssertion(const char* message, const char* file, int line);
void reportAssertion(const char* message, const char* file, int line);
// `__FILE__` without the source root, so reports name "gfx/GlDevice.cpp" whatever the build directory.
const char* sourceUnit(const char* file);

}  // namespace display

#define TESSARY_REPORT(message) ::display::reportAssertion((message), ::display::sourceUnit(__FILE__), __LINE__)
