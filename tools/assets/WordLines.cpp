/*
 * Hands out a text's lines as lists of words and keeps the number of the line last read, so a
 * fault found while parsing that line can be reported against it.
 */
#include "WordLines.h"

#include <cmath>
#include <cstdlib>

namespace assets {

bool WordLines::next(std::vector<std::string>* words) {
    words->clear();
    std::string line;
    while (words->empty()) {
        if (!std::getline(lines_, line)) {
            ended_ = true;
            return false;
        }
        // Skipped lines count too, so the number matches the source file.
        ++lineNumber_;
        const std::size_t hash = line.find('#');
        if (hash != std::string::npos) line.erase(hash);
        std::istringstream split(line);
        for (std::string word; split >> word;) words->push_back(word);
    }
    return true;
}

bool WordLines::fail(const std::string& what, std::string* error) const {
    std::string where = fileName_;
    if (!ended_) where.append(":").append(std::to_string(lineNumber_));
    *error = where + ": " + what;
    return false;
}

bool parseNumber(const std::string& word, double* out) {
    char* end = nullptr;
    *out = std::strtod(word.c_str(), &end);
    // The end test refuses 12x but takes 1e3, and isfinite refuses the nan and inf that strtod
    // accepts.
    return !word.empty() && *end == '\0' && std::isfinite(*out);
}

}  // namespace assets
