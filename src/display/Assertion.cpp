/*
 * Builds assertion texts and shows them through the platform reporter, shaped by two pieces of
 * shared state: the path being read and a countdown of reports still permitted. Scope objects set
 * each pointer when constructed and put the former value back when destroyed, so nested scopes
 * must end in reverse order.
 */
#include "display/Assertion.h"

#include <cstdio>
#include <cstring>

#include "platform/Reporter.h"
#include "platform/ShownPath.h"

namespace display {

std::string formatAssertion(const char* message, const char* file, int line) {
    char text[512];
    // The cut falls at the end, so a message of 511 or more characters pushes out the file and
    // line.
    std::snprintf(text, sizeof text, "%s\n\nFile : %s\nLine : %i", message ? message : "", file ? file : "", line);
    return text;
}

namespace {
const char* fileBeingRead = nullptr;  // set by ReadingFile
int* reportAllowance = nullptr;       // set by ReportAllowance
}  // namespace

ReadingFile::ReadingFile(const char* path) : previous_(fileBeingRead) { fileBeingRead = path; }

ReadingFile::~ReadingFile() { fileBeingRead = previous_; }

ReportAllowance::ReportAllowance(int& allowance) : previous_(reportAllowance) { reportAllowance = &allowance; }

ReportAllowance::~ReportAllowance() { reportAllowance = previous_; }

void reportAssertion(const char* message, const char* file, int line) {
    if (reportAllowance) {
        // An allowance of 2 shows two reports, reaches 0 and drops the third.
        if (*reportAllowance <= 0) return;
        --*reportAllowance;
    }
    if (!fileBeingRead) {
        platform::reporter().show("Assert", formatAssertion(message, file, line));
        return;
    }
    std::string named = message ? message : "";
    if (!named.empty()) named += ' ';
    named += "(reading ";
    named += platform::quotedPath(fileBeingRead);
    named += ')';
    platform::reporter().show("Assert", formatAssertion(named.c_str(), file, line));
}

const char* sourceUnit(const char* file) {
    const char* root = TESSARY_SOURCE_ROOT;
    const std::size_t n = std::strlen(root);
    return std::strncmp(file, root, n) == 0 ? file + n : file;
}

}  // namespace display
