#pragma once
// platform — the services of the operating system the player needs, on SDL2 and POSIX: the window with its GL
// context and events, message boxes, the quit request, the millisecond tick count. In a web page the same
// services come from platform/web on emscripten's html5 API (the canvas, the page's clock, overlay reports,
// the page's keys and buttons, the loop on animation frames).
//
// Reporter: every message the player shows a person (assertion reports, the device guard, fatal start-up
// errors) goes through the one installed `Reporter`. Interactive runs with a display install a modal SDL
// message box; headless runs, capture and tools keep the default, which writes the same caption and text to
// stderr and never blocks; a web page shows an overlay (platform/web/PageReporter.h); tests install a recorder.
// Reporting never stops the program.

#include <string>

namespace platform {

class Reporter {
public:
    virtual ~Reporter() = default;
    // Shows `text` under `caption`. Returns when the person has dismissed it (modal box) or at once.
    virtual void show(const std::string& caption, const std::string& text) = 0;
};

// Writes "caption: text" to stderr.
class StderrReporter final : public Reporter {
public:
    void show(const std::string& caption, const std::string& text) override;
};

// The reporter in force: the stderr one until another is installed.
Reporter& reporter();
// Installs `next` (not owned; nullptr restores the stderr reporter) and returns the one it replaces.
Reporter* setReporter(Reporter* next);

}  // namespace platform
