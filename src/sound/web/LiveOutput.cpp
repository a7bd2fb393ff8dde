// The live output on the web: an AudioWorklet playing a ring that a timer on the page's thread keeps filled
// from the mixer. See LiveOutput.h; the worklet's side is web/tessary-audio-worklet.js.

#include "sound/LiveOutput.h"

#include <emscripten/em_js.h>
#include <emscripten/emscripten.h>
#include <emscripten/eventloop.h>

#include <algorithm>
#include <cmath>

#include "sound/AudioFormat.h"

namespace sound {
namespace {

// The ring holds this many frames (a power of two, as the worklet needs); the timer keeps about
// kAheadFrames in it: enough that a slow frame of the page does not let it run dry, little enough that a change
// of volume is heard soon (93 ms).
constexpr int kRingFrames = 16384;
constexpr int kAheadFrames = 4096;
constexpr double kTimerMs = 8.0;

// Makes the page's output (Module.tessaryAudio), and Module.tessaryStartAudio(), which the page calls from its
// start gesture. 1 with sound; without, 0 when the page is not cross-origin
// isolated (no SharedArrayBuffer), -1 when the browser has no audio worklets.
EM_JS(int, openPageAudio, (int capacity, int rate), {
    Module.tessaryAudio = null;
    Module.tessaryStartAudio = () => {
        Module.tessaryAudioStarted = true;
        if (Module.tessaryAudio) return Module.tessaryAudio.context.resume();
    };
    if (!self.crossOriginIsolated || typeof SharedArrayBuffer !== 'function') return 0;
    if (typeof AudioWorkletNode !== 'function' || typeof AudioContext !== 'function') return -1;
    const samples = new SharedArrayBuffer(capacity * 2 * 4);
    const counters = new SharedArrayBuffer(3 * 4);
    const context = new AudioContext({ sampleRate: rate, latencyHint: 'interactive' });
    // Nothing plays before the page's start gesture (Module.tessaryStartAudio), whatever the browser's
    // autoplay policy would allow.
    if (!Module.tessaryAudioStarted) context.suspend();
    const audio = { context, node: null, capacity,
                    samples: new Float32Array(samples), counters: new Int32Array(counters) };
    Module.tessaryAudio = audio;
    const url = Module.tessaryAudioWorkletUrl || new URL('tessary-audio-worklet.js', document.baseURI).href;
    context.audioWorklet.addModule(url).then(() => {
        if (Module.tessaryAudio !== audio) return;  // closed meanwhile
        audio.node = new AudioWorkletNode(context, 'tessary-output', {
            numberOfInputs: 0, outputChannelCount: [2],
            processorOptions: { samples, counters, capacity } });
        audio.node.connect(context.destination);
    }).catch((error) => console.warn('sound: the audio worklet did not load: ' + error));
    return 1;
});

// Frames the ring can take before it is `ahead` frames ahead of what was played.
EM_JS(int, pageAudioRoom, (int ahead), {
    const audio = Module.tessaryAudio;
    if (!audio) return 0;
    const buffered = (Atomics.load(audio.counters, 0) - Atomics.load(audio.counters, 1)) | 0;
    return Math.max(0, ahead - buffered);
});

EM_JS(void, pageAudioWrite, (const float* stereo, int frames), {
    const audio = Module.tessaryAudio;
    if (!audio) return;
    let written = Atomics.load(audio.counters, 0);
    const source = HEAPF32.subarray(stereo >> 2, (stereo >> 2) + frames * 2);
    for (let i = 0; i < frames; ++i, written = (written + 1) | 0) {
        const at = ((written >>> 0) % audio.capacity) * 2;
        audio.samples[at] = source[2 * i];
        audio.samples[at + 1] = source[2 * i + 1];
    }
    Atomics.store(audio.counters, 0, written);
});

EM_JS(void, closePageAudio, (), {
    const audio = Module.tessaryAudio;
    Module.tessaryAudio = null;
    if (!audio) return;
    if (audio.node) audio.node.disconnect();
    audio.context.close();
});

// Where the silent output stands: the time its pulls have reached, in frames since it opened.
struct SilentClock {
    double openedMs = 0.0;
    long long framesPulled = 0;
};
SilentClock silentClock;

}  // namespace

void warnOnStderr(const std::string& warning) { emscripten_log(EM_LOG_WARN, "sound: %s", warning.c_str()); }

std::unique_ptr<LiveOutput> LiveOutput::open(Pull pull, void* context, std::string*, const WarningSink& warnings) {
    std::unique_ptr<LiveOutput> output(new LiveOutput(pull, context));
    const int opened = openPageAudio(kRingFrames, SampleRate);
    if (opened != 1) {
        if (warnings)
            warnings(opened == 0 ? "the page is not cross-origin isolated (its server must send the headers "
                                   "Cross-Origin-Opener-Policy: same-origin and Cross-Origin-Embedder-Policy: "
                                   "require-corp); continuing without sound output"
                                 : "this browser has no audio worklets; continuing without sound output");
        output->fallback_ = true;
        silentClock = SilentClock{emscripten_get_now(), 0};
    }
    output->driverName_ = output->fallback_ ? "none" : "AudioWorklet";
    output->device_ = static_cast<uint32_t>(emscripten_set_interval(&LiveOutput::topUp, kTimerMs, output.get()));
    topUp(output.get());
    return output;
}

LiveOutput::~LiveOutput() {
    emscripten_clear_interval(static_cast<long>(device_));
    if (!fallback_) closePageAudio();
}

void LiveOutput::topUp(void* self) {
    auto* output = static_cast<LiveOutput*>(self);
    float block[LiveBufferFrames * OutputChannels];
    for (;;) {
        int frames = 0;
        if (output->fallback_) {
            // Nothing plays: pull what the elapsed time asks for, and drop it.
            const auto due = static_cast<long long>((emscripten_get_now() - silentClock.openedMs) * SampleRate / 1000.0);
            frames = static_cast<int>(std::min<long long>(LiveBufferFrames, due - silentClock.framesPulled));
        } else {
            frames = std::min(LiveBufferFrames, pageAudioRoom(kAheadFrames));
        }
        if (frames <= 0) return;
        output->pull_(output->context_, block, static_cast<size_t>(frames));
        if (output->fallback_)
            silentClock.framesPulled += frames;
        else
            pageAudioWrite(block, frames);
    }
}

// Natively SDL's callback; on the web every pull goes through topUp.
void LiveOutput::feed(void*, uint8_t*, int) {}

}  // namespace sound
