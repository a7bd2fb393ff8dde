/*
 * Writes status lines to a stream, settling once in the constructor whether to redraw one terminal
 * line or print separate ones. show() stores the time that due() measures from and the text that
 * say() puts back after its message. lineOpen_ tells say() and finish() that a redrawn line still
 * lacks its newline.
 */
#include "toolkit/Progress.h"

#include <unistd.h>

#include <algorithm>

namespace toolkit {

Progress::Progress(bool enabled, std::FILE* out)
    : out_(out), enabled_(enabled), terminal_(isatty(fileno(out)) != 0) {}

bool Progress::due(double terminalInterval, double logInterval) const {
    // lastShown_ is negative until the first show().
    return lastShown_ < 0.0 || clock_.seconds() - lastShown_ >= (terminal_ ? terminalInterval : logInterval);
}

void Progress::show(const std::string& line) {
    if (!enabled_) return;
    lastShown_ = clock_.seconds();
    line_ = line;
    if (terminal_) {
        // Back to the line's start, the new line, and the rest of the old one cleared.
        std::fprintf(out_, "\r%s\033[K", line.c_str());
        lineOpen_ = true;
    } else {
        std::fprintf(out_, "%s\n", line.c_str());
    }
    std::fflush(out_);
}

void Progress::say(const std::string& message) {
    const bool redraw = enabled_ && terminal_ && lineOpen_;
    if (redraw) std::fputs("\r\033[K", out_);
    std::fprintf(out_, "%s\n", message.c_str());
    if (redraw) std::fprintf(out_, "%s", line_.c_str());
    std::fflush(out_);
}

void Progress::finish() {
    if (lineOpen_) std::fputc('\n', out_);
    lineOpen_ = false;
    std::fflush(out_);
}

std::string Progress::bar(std::size_t done, std::size_t total, int width) {
    const std::size_t size = static_cast<std::size_t>(std::max(width, 0));
    // Capping done at total keeps the fill inside the brackets: 3 of 4 at width 10 gives 30 / 4 =
    // 7 marks. A total of 0 draws a full bar.
    const std::size_t filled = total > 0 ? std::min(done, total) * size / total : size;
    std::string text(size + 2, '.');
    text.front() = '[';
    text.back() = ']';
    std::fill_n(text.begin() + 1, filled, '#');
    return text;
}

}  // namespace toolkit
