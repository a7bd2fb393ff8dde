#include "ScoreRenderer.h"

#include <fluidsynth.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <mutex>

namespace assets {

namespace {

struct SettingsDeleter {
    void operator()(fluid_settings_t* s) const { delete_fluid_settings(s); }
};
struct SynthDeleter {
    void operator()(fluid_synth_t* s) const { delete_fluid_synth(s); }
};

struct Event {
    std::size_t frame;
    bool on;
    int channel;
    int key;
    int velocity;
};

// MIDI channel of instrument i: 0-8, then 10-15 (channel 9 is the drum kit in General MIDI).
int channelOf(int instrument) { return instrument < 9 ? instrument : instrument + 1; }

void silenceLog() {
    for (int level : {FLUID_PANIC, FLUID_ERR, FLUID_WARN, FLUID_INFO, FLUID_DBG})
        fluid_set_log_function(level, nullptr, nullptr);
}

}  // namespace

std::string synthesiserVersion() { return fluid_version_str(); }

bool renderScoreLoop(const Score& score, const std::string& soundfont, Audio* out, std::string* error) {
    // The synthesiser's library keeps process-wide state (its logging, tables it sets up on first use): one
    // synthesiser at a time, so that two loops rendered side by side cannot disturb each other.
    static std::mutex oneAtATime;
    std::lock_guard<std::mutex> lock(oneAtATime);
    silenceLog();
    std::unique_ptr<fluid_settings_t, SettingsDeleter> settings(new_fluid_settings());
    if (!settings) {
        *error = "the synthesiser's settings could not be made";
        return false;
    }
    fluid_settings_setnum(settings.get(), "synth.sample-rate", kSampleRate);
    fluid_settings_setnum(settings.get(), "synth.gain", 0.5);
    fluid_settings_setint(settings.get(), "synth.chorus.active", 0);
    fluid_settings_setint(settings.get(), "synth.reverb.active", 1);
    fluid_settings_setint(settings.get(), "synth.cpu-cores", 1);
    fluid_settings_setint(settings.get(), "synth.polyphony", 256);
    fluid_settings_setnum(settings.get(), "synth.reverb.room-size", 0.7);
    fluid_settings_setnum(settings.get(), "synth.reverb.damp", 0.4);
    fluid_settings_setnum(settings.get(), "synth.reverb.width", 0.9);
    fluid_settings_setnum(settings.get(), "synth.reverb.level", 0.35);
    std::unique_ptr<fluid_synth_t, SynthDeleter> synth(new_fluid_synth(settings.get()));
    if (!synth) {
        *error = "the synthesiser could not be made";
        return false;
    }
    if (fluid_synth_sfload(synth.get(), soundfont.c_str(), 1) == FLUID_FAILED) {
        *error = soundfont + ": the soundfont could not be loaded (is fluid-soundfont-gm installed?)";
        return false;
    }
    for (std::size_t i = 0; i < score.instruments.size(); ++i) {
        const ScoreInstrument& instrument = score.instruments[i];
        const int channel = channelOf(static_cast<int>(i));
        fluid_synth_program_change(synth.get(), channel, instrument.program);
        fluid_synth_cc(synth.get(), channel, 7, static_cast<int>(std::lround(instrument.volume * 127)));
        fluid_synth_cc(synth.get(), channel, 10, static_cast<int>(std::lround((instrument.pan + 1.0) * 63.5)));
        fluid_synth_cc(synth.get(), channel, 91, 90);  // reverb send
    }

    // The synthesiser starts notes on its own 64-frame blocks; a period of whole blocks makes every repeat
    // start its notes at the same place within the blocks, so the three periods are identical.
    constexpr double kBlock = 64.0;
    const std::size_t period = static_cast<std::size_t>(
        kBlock * std::lround(score.loopSeconds() * kSampleRate / kBlock));
    const double framesPerBeat = static_cast<double>(period) / score.beats;
    std::vector<Event> events;
    for (int repeat = 0; repeat < 3; ++repeat)
        for (const ScoreNote& n : score.notes) {
            const double start = (n.startBeat + repeat * score.beats) * framesPerBeat;
            const double end = start + n.lengthBeats * framesPerBeat;
            const int channel = channelOf(n.instrument);
            events.push_back({static_cast<std::size_t>(std::lround(start)), true, channel, n.key, n.velocity});
            events.push_back({static_cast<std::size_t>(std::lround(end)), false, channel, n.key, 0});
        }
    // Offs before ons at the same frame, so a repeated note restarts cleanly.
    std::stable_sort(events.begin(), events.end(), [](const Event& a, const Event& b) {
        return a.frame != b.frame ? a.frame < b.frame : (!a.on && b.on);
    });

    const std::size_t total = period * 2;  // the middle period's end
    std::vector<float> left(total), right(total);
    std::size_t at = 0, next = 0;
    while (at < total) {
        while (next < events.size() && events[next].frame <= at) {
            const Event& e = events[next++];
            if (e.on) fluid_synth_noteon(synth.get(), e.channel, e.key, e.velocity);
            else fluid_synth_noteoff(synth.get(), e.channel, e.key);
        }
        std::size_t until = next < events.size() ? std::min(total, events[next].frame) : total;
        until = std::min(until, at + 4096);
        if (until == at) continue;
        fluid_synth_write_float(synth.get(), static_cast<int>(until - at), left.data(), static_cast<int>(at), 1,
                                right.data(), static_cast<int>(at), 1);
        at = until;
    }
    Audio loop(period);
    for (std::size_t i = 0; i < period; ++i) {
        loop.left(i) = left[period + i];
        loop.right(i) = right[period + i];
    }
    *out = std::move(loop);
    return true;
}

}  // namespace assets
