#pragma once
// Reading the builder's small text sources (scores, the production description) line by line as words:
// '#' starts a comment, blank lines are skipped, and faults are named "file:line: what".

#include <sstream>
#include <string>
#include <vector>

namespace assets {

class WordLines {
public:
    WordLines(const std::string& text, std::string fileName) : lines_(text), fileName_(std::move(fileName)) {}
    // The next line that has words; false at the end of the text.
    bool next(std::vector<std::string>* words);
    // Sets `error` to "file:line: what" (just "file: what" after the end: a fault of the whole file); false.
    bool fail(const std::string& what, std::string* error) const;

private:
    std::istringstream lines_;
    std::string fileName_;
    int lineNumber_ = 0;
    bool ended_ = false;
};

// A whole word as a finite number.
bool parseNumber(const std::string& word, double* out);

}  // namespace assets
