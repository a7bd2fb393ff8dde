// tessary-measure: what a viewer meets in a capture of the demo, in figures: the range of luma the frames show,
// the luminance contrast of every text against the picture around its letters, and how little the closing's
// stills change while they are held (the player repaints a still it finished early).
//
// It reads the capture (through ffmpeg) and learns from the production itself what each frame shows: it runs
// the player over the same Data at the capture's frame rate (the run is frame-exact, as captures are), and paints
// each text alone with the player's font and brush to know where its letters are.

#include <stb_image_write.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "FrameMeasures.h"
#include "TextMasks.h"
#include "Timeline.h"
#include "VideoReader.h"
#include "demo/DemoMain.h"

namespace {

const char* const kUsage =
    "usage: tessary-measure --data DIR [--fps N] [--check] [--png FRAME:FILE]... CAPTURE.mp4\n"
    "\n"
    "Measures a capture of the demo (tessary --data DIR --capture CAPTURE.mp4 --fps N) as a viewer meets it:\n"
    "  range    the darkest and lightest luma of the demo's frames (each frame's 0.5th and 99.5th percentile)\n"
    "  text     per text: the luminance contrast of its letters against the picture around them, in the frames\n"
    "           that write it once it has settled (12 frames) and before the closing fade, lowest and median\n"
    "  still    per still of the closing sequence: the lowest adjacent-frame PSNR while it is held (the player\n"
    "           repaints a still it finished early), and under the closing's texts until the fade\n"
    "\n"
    "  --data DIR        the folder that holds the captured production's Data/\n"
    "  --fps N           the capture's frame rate (default 60)\n"
    "  --check           exit 3 when a text reads below 3:1 or a held still changes by more than 30 dB PSNR\n"
    "  --png FRAME:FILE  also write that frame of the capture (counted from 0) as a PNG\n"
    "  --help            this text\n"
    "\n"
    "Exit codes: 0 measured (and with --check, every goal met), 1 the capture or the production could not be\n"
    "read, 2 bad command line, 3 a goal missed (--check).\n";

// A text passes at exactly 3.0 or above, since the test is `>=`; the printed ratio is rounded to
// one decimal, so 2.96 shows as 3.0:1 and still misses the goal.
constexpr double kContrastGoal = 3.0;
constexpr double kStillPsnrGoal = 30.0;
// Counted in frames that write the text, not in time: 12 frames are 0.2 s at 60 fps and 0.4 s at
// 30 fps.
constexpr std::size_t kTextSettleFrames = 12;

// Returns the exit code for a bad command line, so that `parse` can report and leave in one
// statement.
int usageError(const std::string& message) {
    std::fprintf(stderr, "tessary-measure: %s\n%s", message.c_str(), kUsage);
    return 2;
}

// What `parse` fills in. `pngs` is keyed by the frame number, so the read loop can look up each
// frame as it passes and one frame goes to one file.
struct Options {
    std::string data;
    std::string capture;
    int fps = 60;
    bool check = false;
    std::map<std::size_t, std::string> pngs;
};

// Returns -1 when the run should go on, otherwise the exit code: 0 after `--help`, 2 after a usage
// error. `main` therefore has to test for `>= 0`, not for non-zero.
int parse(int argc, char** argv, Options* o) {
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        const bool hasValue = i + 1 < argc;
        if (a == "--help" || a == "-h") {
            std::fputs(kUsage, stdout);
            return 0;
        } else if (a == "--data") {
            if (!hasValue) return usageError("--data needs a folder");
            o->data = argv[++i];
        } else if (a == "--fps") {
            char* end = nullptr;
            // Without a value `end` stays null, and the `!hasValue` test has to come first below
            // so that it is never dereferenced. "60x" is refused because `*end` is 'x'; an empty
            // value parses as 0 and fails the lower bound.
            const long fps = hasValue ? std::strtol(argv[++i], &end, 10) : 0;
            if (!hasValue || *end || fps < 1 || fps > 1000) return usageError("--fps needs a frame rate from 1 to 1000");
            o->fps = static_cast<int>(fps);
        } else if (a == "--check") {
            o->check = true;
        } else if (a == "--png") {
            const std::string v = hasValue ? argv[++i] : "";
            const std::size_t colon = v.find(':');
            char* end = nullptr;
            // For "120:out.png" the colon is at 3 and strtoul must stop exactly there, which gives
            // frame 120 and file "out.png". "12a:x.png" stops at 2 while the colon is at 3, so it
            // is refused. Only the first colon splits, so the file name may hold more of them.
            const unsigned long frame = colon == std::string::npos ? 0 : std::strtoul(v.c_str(), &end, 10);
            if (colon == std::string::npos || colon == 0 || end != v.c_str() + colon || colon + 1 == v.size())
                return usageError("--png needs FRAME:FILE");
            // A second `--png` for the same frame replaces the first one's file.
            o->pngs[frame] = v.substr(colon + 1);
        } else if (!a.empty() && a[0] == '-') {
            return usageError("unknown option " + a);
        } else if (o->capture.empty()) {
            o->capture = a;
        } else {
            return usageError("one capture only (" + o->capture + ", " + a + ")");
        }
    }
    if (o->capture.empty()) return usageError("no capture given");
    if (o->data.empty()) return usageError("--data DIR is needed (the folder that holds the production's Data/)");
    return -1;
}

// `written` counts every frame that writes the text, and `first` and `last` span them; `contrast`
// holds only the frames that were measured, so it can be empty while `written` is not.
struct TextFigures {
    std::vector<std::pair<std::size_t, double>> contrast;  // frame, ratio
    std::size_t first = 0, last = 0, written = 0;
};

// `lowest` starts at infinity so that any finite PSNR replaces it. `lowestAt` is the later frame
// of the pair compared.
struct StillFigures {
    double lowest = INFINITY;
    std::size_t lowestAt = 0;
    std::vector<double> all;
};

// Takes its own copy because nth_element reorders it. With an even count the upper middle value is
// returned, not a mean: {1, 2, 3, 4} gives 3. An empty list gives NAN.
double median(std::vector<double> v) {
    if (v.empty()) return NAN;
    std::nth_element(v.begin(), v.begin() + static_cast<long>(v.size() / 2), v.end());
    return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    Options o;
    if (const int code = parse(argc, argv, &o); code >= 0) return code;
    std::string error;
    measure::Timeline timeline;
    // The timeline and the masks come before the video, so a production that cannot be read ends
    // the run before a decoder is started.
    if (!measure::readTimeline(o.data, o.fps, &timeline, &error)) {
        std::fprintf(stderr, "tessary-measure: %s\n", error.c_str());
        return 1;
    }
    std::vector<measure::TextMask> masks;
    if (!measure::makeTextMasks(o.data, &masks, &error)) {
        std::fprintf(stderr, "tessary-measure: %s\n", error.c_str());
        return 1;
    }
    measure::VideoReader video;
    if (!video.open(o.capture, &error)) {
        std::fprintf(stderr, "tessary-measure: %s\n", error.c_str());
        return 1;
    }

    const std::vector<measure::DemoText>& texts = measure::demoTexts();
    // Parallel to `texts`, as `masks` is: the same `t` indexes all three and is also the text's
    // bit in `FrameFacts::texts`. `stillFigures` runs parallel to `timeline.holds` in the same
    // way.
    std::vector<TextFigures> textFigures(texts.size());
    std::vector<StillFigures> stillFigures(timeline.holds.size());
    // Both start outside the 8-bit range, on the far side, so the first frame measured replaces
    // both.
    int darkest = 256, lightest = -1;
    std::size_t darkestAt = 0, lightestAt = 0;
    std::vector<std::uint8_t> frame, previous;
    std::size_t index = 0;
    const std::size_t pixels = static_cast<std::size_t>(measure::kScreenWidth) * measure::kScreenHeight;
    // `index` is the frame's number from 0 inside the loop and the number of frames read after it,
    // which is compared with the timeline's length below.
    for (; video.next(&frame); ++index) {
        // Done before the timeline check, so a frame past the production's end can be exported
        // too. A PNG that cannot be written is only reported; the measuring goes on and the exit
        // code stays as it is.
        if (auto png = o.pngs.find(index); png != o.pngs.end())
            if (!stbi_write_png(png->second.c_str(), measure::kScreenWidth, measure::kScreenHeight, 3, frame.data(),
                                measure::kScreenWidth * 3))
                std::fprintf(stderr, "tessary-measure: cannot write %s\n", png->second.c_str());
        // Frames beyond the production's run have no facts to be measured against, but they are
        // still read and counted for the warning about the lengths.
        if (index >= timeline.frames.size()) continue;
        const measure::FrameFacts& facts = timeline.frames[index];
        if (facts.scene != demo::SceneKind::None) {
            const auto histogram = measure::lumaHistogram(frame.data(), pixels);
            // Percentiles rather than the extremes, so that a few stray pixels do not set the
            // range: 1024 x 768 is 786432 pixels, and 0.5% of them is about 3932 at each end.
            const int low = measure::percentile(histogram, 0.005), high = measure::percentile(histogram, 0.995);
            if (low < darkest) darkest = low, darkestAt = index;
            if (high > lightest) lightest = high, lightestAt = index;
        }
        for (std::size_t t = 0; t < texts.size(); ++t) {
            if (!(facts.texts & (1u << t))) continue;
            TextFigures& f = textFigures[t];
            // The increment comes first, so the settle test below sees 1 on the text's first
            // frame: frames 1 to 12 are skipped and the 13th is the first one measured.
            if (f.written++ == 0) f.first = index;
            f.last = index;
            // Once settled, and until the closing fade takes the painting (texts and all) down to the paper.
            if (f.written <= kTextSettleFrames || facts.fading) continue;
            // The masks are fixed per text, so both means are taken from the same pixels in each
            // frame, and only the picture under and around the letters varies.
            const double letters = measure::meanLuminance(frame.data(), masks[t].letters);
            const double around = measure::meanLuminance(frame.data(), masks[t].around);
            f.contrast.push_back({index, measure::contrastRatio(letters, around)});
        }
        for (std::size_t h = 0; h < timeline.holds.size(); ++h) {
            const measure::StillHold& hold = timeline.holds[h];
            // A pair counts only when both of its frames lie in the hold, so `firstFrame` itself
            // is left out: it would be compared with the frame before the hold. A hold of frames
            // 100 to 110 gives 10 pairs.
            if (index <= hold.firstFrame || index > hold.lastFrame || previous.empty()) continue;
            const double p = measure::psnr(previous.data(), frame.data(), frame.size());
            StillFigures& s = stillFigures[h];
            s.all.push_back(p);
            if (p < s.lowest) s.lowest = p, s.lowestAt = index;
        }
        // Has to come after the measuring above. The swap keeps this frame for the next comparison
        // without copying it and hands the old buffer to `next` to fill.
        previous.swap(frame);
    }
    // The loop ends alike at the video's end and when the decoder stops early; this tells them
    // apart, before any figure of a partly read capture is printed.
    if (!video.finish(&error)) {
        std::fprintf(stderr, "tessary-measure: %s\n", error.c_str());
        return 1;
    }
    // Only a warning: the figures are still printed, and the exit code does not depend on it.
    if (index != timeline.frames.size())
        std::fprintf(stderr, "tessary-measure: warning: the capture has %zu frames, the production's run %zu at %d fps "
                             "(another production, or another frame rate?)\n",
                     index, timeline.frames.size(), o.fps);

    bool met = true;
    std::printf("capture %s: %zu frames at %d fps\n", o.capture.c_str(), index, o.fps);
    std::printf("range: luma from %d (frame %zu) to %d (frame %zu): 0.5th and 99.5th percentiles of the demo's frames\n",
                darkest, darkestAt, lightest, lightestAt);
    for (std::size_t t = 0; t < texts.size(); ++t) {
        const TextFigures& f = textFigures[t];
        // A text without a measured frame neither meets nor misses the goal, so it leaves `met`
        // alone.
        if (f.contrast.empty()) {
            std::printf("text \"%s\": not written long enough to measure\n", texts[t].text);
            continue;
        }
        std::vector<double> ratios;
        auto lowest = f.contrast.front();
        for (const auto& c : f.contrast) {
            ratios.push_back(c.second);
            // Strictly less, so among equal ratios the earliest frame is the one reported.
            if (c.second < lowest.second) lowest = c;
        }
        const bool ok = lowest.second >= kContrastGoal;
        met = met && ok;
        std::printf("text \"%s\" (%s, frames %zu-%zu): contrast lowest %.1f:1 (frame %zu), median %.1f:1%s\n",
                    texts[t].text, demo::sceneName(texts[t].scene), f.first, f.last, lowest.second, lowest.first,
                    median(ratios), ok ? "" : "  below 3:1");
    }
    for (std::size_t h = 0; h < timeline.holds.size(); ++h) {
        const measure::StillHold& hold = timeline.holds[h];
        const StillFigures& s = stillFigures[h];
        // A hold without a single pair is left out of the report and does not count against
        // `--check`.
        if (s.all.empty()) continue;
        const bool ok = s.lowest >= kStillPsnrGoal;
        met = met && ok;
        std::printf("still k%d%s (frames %llu-%llu): adjacent-frame PSNR lowest %.1f dB (frames %zu-%zu), median %.1f dB%s\n",
                    hold.picture, hold.withTexts ? " with the texts" : "",
                    static_cast<unsigned long long>(hold.firstFrame), static_cast<unsigned long long>(hold.lastFrame),
                    s.lowest, s.lowestAt - 1, s.lowestAt, median(s.all), ok ? "" : "  below 30 dB");
    }
    // Without `--check` a missed goal shows only as a note at the end of its line, and the exit
    // code stays 0.
    return o.check && !met ? 3 : 0;
}
