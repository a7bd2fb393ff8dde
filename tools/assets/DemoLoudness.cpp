/*
 * Registers a check that mixes the whole demo, measures the result and compares it with the limits
 * in the header. Figures go into the notes as they are found, while missed limits are gathered in
 * a list, so one run names them all. A mix or measurement that itself fails ends the check at once
 * with its own error. Scenes are judged against the measured whole, not against the target
 * loudness.
 */
#include "DemoLoudness.h"

#include <cmath>
#include <cstdio>

#include "DemoMix.h"
#include "Loudness.h"
#include "Mastering.h"
#include "demo/DemoMain.h"

namespace assets {

namespace {

// Samples at full scale: the mixer clamps there, so any sample that reaches it was cut off.
std::size_t clippedSamples(const std::vector<float>& stereo) {
    std::size_t clipped = 0;
    // The absolute value catches both polarities; a sample at exactly 1.0 counts.
    for (float s : stereo) clipped += std::fabs(s) >= 1.0f ? 1 : 0;
    return clipped;
}

}  // namespace

void addDemoLoudnessCheck(AssetBuilder* builder) {
    // The lambda runs later, during the build, so it captures its own copy of this string and not
    // the builder pointer.
    const std::string root = builder->options().outDir;
    builder->addCheck(Stage::Pictures, [=](std::vector<std::string>* notes, std::string* error) {
        DemoMixResult mix;
        if (!mixWholeDemo(root, kMixFps, &mix, error)) return false;
        // The samples are interleaved left and right, two floats to a frame.
        const std::size_t frames = mix.stereo.size() / 2;
        LoudnessFigures whole;
        if (!measureLoudness(mix.stereo.data(), frames, &whole, error)) return false;
        const std::size_t clipped = clippedSamples(mix.stereo);
        const double mean = largestMean(mix.stereo.data(), frames);
        char text[400];
        std::snprintf(text, sizeof text,
                      "demo mix (the player's at %d fps, %zu frames, %.1f s): %.1f LUFS integrated, true peak %.1f dBTP, "
                      "sample peak %.3f, %zu clipped samples, loudness range %.1f LU, mean %.5f",
                      kMixFps, mix.videoFrames, static_cast<double>(frames) / kSampleRate, whole.integrated,
                      toDecibels(whole.truePeak), whole.samplePeak, clipped, whole.range, mean);
        notes->push_back(text);
        std::vector<std::string> problems;
        // Written as a negated comparison so that a NaN loudness, for which every comparison is
        // false, counts as a miss. The accepted range is -17 to -15 LUFS.
        if (!(std::fabs(whole.integrated - kDemoLoudness) <= kLoudnessTolerance))
        {
            std::snprintf(text, sizeof text, "the whole is not within %.0f LU of %.0f LUFS", kLoudnessTolerance, kDemoLoudness);
            problems.push_back(text);
        }
        if (toDecibels(whole.truePeak) > kTruePeakCeiling) {
            std::snprintf(text, sizeof text, "its true peak is above %.0f dBTP", kTruePeakCeiling);
            problems.push_back(text);
        }
        if (clipped > 0) problems.push_back("samples reach full scale");
        for (const MixedScene& scene : mix.scenes) {
            LoudnessFigures figures;
            // A scene's bounds come from the player's frame counts, so its end is held to the
            // length of the mix before the pointer arithmetic below.
            const std::size_t end = std::min(frames, scene.firstSample + scene.samples);
            // A scene with no samples in the mix has nothing to measure and gets no note.
            if (scene.firstSample >= end) continue;
            // The offset is doubled because the pointer steps over floats, while the length is
            // given in frames.
            if (!measureLoudness(mix.stereo.data() + scene.firstSample * 2, end - scene.firstSample, &figures, error))
                return false;
            // With the whole at -15.5 LUFS, a scene at -19 is 3.5 LU below it and passes; one at
            // -20 is 4.5 below and fails.
            const double off = figures.integrated - whole.integrated;
            std::snprintf(text, sizeof text, "demo mix, %s (%.1f s from %.1f s): %.1f LUFS (%+.1f LU), true peak %.1f dBTP",
                          demo::sceneName(scene.kind), static_cast<double>(end - scene.firstSample) / kSampleRate,
                          static_cast<double>(scene.firstSample) / kSampleRate, figures.integrated, off,
                          toDecibels(figures.truePeak));
            notes->push_back(text);
            // Negated for the same reason as above: a scene whose loudness is NaN is reported.
            if (!(std::fabs(off) <= kSceneSpread))
            {
                std::snprintf(text, sizeof text, "%s is more than %.0f LU from the whole", demo::sceneName(scene.kind), kSceneSpread);
                problems.push_back(text);
            }
        }
        // The notes are filled by now either way, so a failed check still hands over its figures.
        if (problems.empty()) return true;
        *error = "the demo's mix is not mastered as it should be:";
        for (const std::string& p : problems) *error += " " + p + ";";
        *error += " (" + std::string(notes->front()) + ")";
        return false;
    });
}

}  // namespace assets
