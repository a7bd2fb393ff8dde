/*
 * Turns the argument list into an Options value or one error sentence, and holds the help text.
 * Parsing is a single pass from left to right that stops at the first problem, so the error is
 * about the earliest bad argument. Options read before that point stay filled in, so a caller has
 * to look at the error before using them. Nothing here prints, exits or touches the file system.
 */
#include "app/CommandLine.h"

#include <charconv>

namespace app {

namespace {

// Accepts the text only if all of it is one decimal number from low to high. std::from_chars takes
// a minus sign but no plus sign or leading space, and it reports empty text and overflow through
// ec. On failure *out keeps its old value.
bool parseNumber(const std::string& text, long long low, long long high, long long* out) {
    long long value = 0;
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, value);
    // The ptr test refuses trailing characters: "60fps" parses as 60 but stops at the "f".
    if (ec != std::errc{} || ptr != end || value < low || value > high) return false;
    *out = value;
    return true;
}

}  // namespace

// A repeated option overwrites its earlier value, so the last one wins. --help and --version only
// set flags, so a bad argument after them is still an error.
ParseResult parseCommandLine(const std::vector<std::string>& args) {
    ParseResult result;
    Options& o = result.options;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Takes the next argument whatever it looks like: "--capture --hud" names a file "--hud"
        // and leaves the HUD off. Advancing i here keeps the loop from reading the value as an
        // option. On null the error is already set, so callers just return.
        auto value = [&](const char* what) -> const std::string* {
            if (i + 1 >= args.size()) {
                result.error = a + " needs " + what;
                return nullptr;
            }
            return &args[++i];
        };
        if (a == "--window") {
            o.window = true;
        } else if (a == "--hud") {
            o.hud = true;
        } else if (a == "--quiet") {
            o.quiet = true;
        } else if (a == "--help" || a == "-h") {
            o.help = true;
        } else if (a == "--version") {
            o.version = true;
        } else if (a == "--capture") {
            const std::string* v = value("a file name");
            if (!v) return result;
            // An empty name has to be refused here, because an empty captureFile means that no
            // capture was asked for.
            if (v->empty()) {
                result.error = "--capture needs a file name";
                return result;
            }
            o.captureFile = *v;
        } else if (a == "--data") {
            const std::string* v = value("a directory");
            if (!v) return result;
            o.dataDir = *v;
        } else if (a == "--fps") {
            const std::string* v = value("a number");
            if (!v) return result;
            long long n = 0;
            if (!parseNumber(*v, 1, 1000, &n)) {
                result.error = "--fps needs a whole number from 1 to 1000, not '" + *v + "'";
                return result;
            }
            o.fps = static_cast<int>(n);
            // Tells an explicit "--fps 60" from the default 60, which the number alone cannot.
            o.fpsGiven = true;
        } else if (a == "--renderer") {
            const std::string* v = value("gl, cpu or auto");
            if (!v) return result;
            if (*v == "gl")
                o.renderer = RendererKind::Gl;
            else if (*v == "cpu")
                o.renderer = RendererKind::Cpu;
            else if (*v == "auto")
                o.renderer = RendererKind::Auto;
            else {
                result.error = "--renderer needs gl, cpu or auto, not '" + *v + "'";
                return result;
            }
        } else if (a == "--frames") {
            const std::string* v = value("a number");
            if (!v) return result;
            // The lower bound is 1 because 0 in Options stands for no limit.
            if (!parseNumber(*v, 1, 1LL << 40, &o.frames)) {
                result.error = "--frames needs a whole number of at least 1, not '" + *v + "'";
                return result;
            }
        } else {
            result.error = "unknown option '" + a + "'";
            return result;
        }
    }
    return result;
}

// The defaults and exit codes are written out by hand, so a change to Options or ExitUsage needs
// the same change here.
std::string usageText() {
    return "Usage: tessary [options]\n"
           "Plays the Tessary demo: pictures painted stroke by stroke over paper, with music.\n"
           "Without options it plays fullscreen from ./Data and ends by itself.\n"
           "\n"
           "  --window         play in a 1024 x 768 window instead of fullscreen\n"
           "  --capture FILE   render the whole demo headless into an MP4 video with its sound\n"
           "                   (H.264 and AAC through ffmpeg; no display needed)\n"
           "  --fps N          frame rate of the capture (default 60); without --capture: run on\n"
           "                   the capture's virtual clock, as fast as it can draw, and print the\n"
           "                   same scene summary\n"
           "  --frames N       stop after N frames of the demo\n"
           "  --data DIR       directory that holds Data/ (default: the working directory)\n"
           "  --renderer R     what draws: gl (OpenGL), cpu (Tessary's own renderer, on every core)\n"
           "                   or auto (default): cpu where OpenGL itself runs on the CPU\n"
           "                   (llvmpipe, softpipe, swrast), gl on a graphics card\n"
           "  --hud            show frame time, scene, picture number and the renderer\n"
           "  --quiet          no progress lines or warnings\n"
           "  --help           this text\n"
           "  --version        the version\n"
           "\n"
           "Escape or closing the window ends the run; Ctrl-C ends a capture without a file.\n"
           "\n"
           "Exit codes:\n"
           "  0    normal end (the demo's end, --frames N reached, Escape, a capture written)\n"
           "  1    an error ended the run (a missing asset, no window or display, a failed capture)\n"
           "  2    bad command line\n"
           "  129  ended by SIGHUP (the terminal closed)\n"
           "  130  ended by SIGINT (Ctrl-C)\n"
           "  143  ended by SIGTERM\n"
           "  255  no sound system\n"
           "A run ended by a signal prints no summary; a capture leaves no file.\n";
}

}  // namespace app
