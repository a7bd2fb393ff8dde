#include "display/Assertion.h"

#include <cstdio>
#include <cstring>

#include "platform/Reporter.h"

namespace display {

std::string formatAssertion(const char* message, const char* file, int line) {
    char text[512];
    std::snprintf(text, sizeof text, "%s\n\nFile : %s\nLine : %i", message ? message : "", file ? file : "", line);
    return text;
}

void reportAssertion(const char* message, const char* file, int line) {
    platform::reporter().show("Assert", formatAssertion(message, file, line));
}

const char* sourceUnit(const char* file) {
    const char* root = TESSARY_SOURCE_ROOT;
    const std::size_t n = std::strlen(root);
    return std::strncmp(file, root, n) == 0 ? file + n : file;
}

}  // namespace display
