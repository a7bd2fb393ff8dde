#include "SoundRecipes.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>

#include "ChildProcess.h"
#include "DemoLoudness.h"
#include "Dsp.h"
#include "Loudness.h"
#include "Mastering.h"
#include "Score.h"
#include "ScoreRenderer.h"
#include "SoundSynthesis.h"
#include "VoiceCue.h"
#include "mp3encode/Mp3Encoder.h"
#include "sound/Mp3Decoder.h"
#include "toolkit/WholeFile.h"

namespace assets {

namespace {

// What each sound is mastered to: its integrated loudness at volume 1 and its true-peak ceiling. The targets add
// up, scene by scene at the volumes the player sets, to the demo's loudness (kDemoLoudness in DemoLoudness.h):
// henki carries the opening alone at volume 1; from the title on it plays at 0.5 (6 dB down) under suhina, which
// takes the lead; nature_1 carries the closing; the voices sit a little above the music they come over; the
// shakes and the taps are short, and their ceilings (what may sound at once must stay below full scale) set
// their level more than their loudness does.
const MasterTarget kHenki{-15.3, -5.0};
const MasterTarget kSuhina{-18.0, -7.5};
const MasterTarget kImpact{-27.0, -14.0};
const MasterTarget kTaps{-23.0, -9.0};
const MasterTarget kNature{-16.0, -5.0};
const MasterTarget kVoice{-16.5, -7.0};

// Encodes, decodes again and describes the result; false when the decoded sound is not what went in, or carries
// an offset.
bool encodeChecked(const std::string& name, const Audio& audio, bool loop, const MasterFigures& mastered,
                   RecipeResult* result, std::string* error) {
    const std::vector<std::uint8_t> mp3 = loop ? mp3encode::encodeLoopMp3(audio.samples) : mp3encode::encodeMp3(audio.samples);
    sound::DecodedAudio decoded;
    std::string why;
    if (sound::decodeMp3(mp3.data(), mp3.size(), &decoded, &why) != sound::Ok) {
        *error = name + ".mp3 does not decode: " + why;
        return false;
    }
    if (decoded.frames() != audio.frames()) {
        *error = name + ".mp3 decodes to " + std::to_string(decoded.frames()) + " frames, not " +
                 std::to_string(audio.frames());
        return false;
    }
    LoudnessFigures figures;
    if (!measureLoudness(decoded.samples.data(), decoded.frames(), &figures, error)) return false;
    const double mean = largestMean(decoded.samples.data(), decoded.frames());
    char text[320];
    std::snprintf(text, sizeof text,
                  "%s.mp3: %.2f s, %zu bytes; mastered by %+.1f dB to %.1f LUFS, true peak %.1f dBTP; decoded %.1f LUFS, "
                  "true peak %.1f dBTP, sample peak %.3f, mean %.5f",
                  name.c_str(), static_cast<double>(audio.frames()) / kSampleRate, mp3.size(), mastered.gain,
                  mastered.loudness, mastered.truePeak, figures.integrated, toDecibels(figures.truePeak),
                  figures.samplePeak, mean);
    std::string note = text;
    if (loop) {
        const SeamSteps steps = seamSteps(decoded.samples.data(), decoded.frames());
        std::snprintf(text, sizeof text, "; loop seam step %.4f, largest step inside %.4f", steps.wrap,
                      steps.largestInside);
        note += text;
        if (steps.wrap > steps.largestInside) {
            *error = name + ".mp3: the loop jumps at its seam (" + note + ")";
            return false;
        }
    }
    if (mean > kMaxMean) {
        *error = name + ".mp3 carries an offset: its mean is " + std::to_string(mean) + " of full scale, above " +
                 std::to_string(kMaxMean) + " (" + note + ")";
        return false;
    }
    result->notes.push_back(note);
    result->products.push_back({"Data/" + name + ".mp3", mp3});
    return true;
}

// A score's text, parsed; false with the parser's message.
bool loadScore(const std::string& path, Score* score, std::string* error) {
    std::vector<std::uint8_t> bytes;
    if (!toolkit::readWholeFile(path, &bytes, error)) return false;
    return parseScore(std::string(bytes.begin(), bytes.end()), path, score, error);
}

// The soundfont is large; its size and path stand for its contents. The synthesiser's version goes with it.
void addSoundfont(ContentHash* hash) {
    struct stat info {};
    hash->add(std::string_view(synthesiserVersion()));
    hash->add(std::string_view(kGeneralMidiSoundfont));
    hash->add(static_cast<std::int64_t>(stat(kGeneralMidiSoundfont, &info) == 0 ? info.st_size : -1));
}

void addSound(AssetBuilder* builder, const std::string& name, std::function<void(ContentHash*)> inputs,
              std::function<bool(Audio*, std::string*)> make, bool loop, MasterTarget target) {
    builder->add({name + ".mp3", Stage::Sounds, {"Data/" + name + ".mp3"},
                  [=](ContentHash* hash) {
                      hash->add(target.loudness).add(target.ceiling).add(std::string_view(mp3encode::encoderVersion()));
                      if (inputs) inputs(hash);
                  },
                  [=](RecipeResult* result, std::string* error) {
                      Audio audio;
                      if (!make(&audio, error)) return false;
                      MasterFigures mastered;
                      if (!master(&audio, target, loop, &mastered, error)) return *error = name + ": " + *error, false;
                      return encodeChecked(name, audio, loop, mastered, result, error);
                  }});
}

// The voice programs are inputs of the voice cues: their files stand for their versions.
void addVoicePrograms(ContentHash* hash) {
    for (const char* program : {"espeak-ng", "sox"}) hash->addFile(findProgram(program));
}

}  // namespace

void addSoundRecipes(AssetBuilder* builder) {
    const std::string assetsDir = builder->options().assetsDir;
    const std::string scratch = builder->options().outDir + "/.scratch-" + std::to_string(getpid());

    const std::string suhinaScore = assetsDir + "/suhina.score";
    addSound(builder, "suhina",
             [=](ContentHash* h) { h->addFile(suhinaScore), addSoundfont(h); },
             [=](Audio* audio, std::string* error) {
                 Score score;
                 if (!loadScore(suhinaScore, &score, error) || !renderScoreLoop(score, kGeneralMidiSoundfont, audio, error))
                     return false;
                 // Our own rustle of leaves under the synthesiser's sea and breath.
                 normalize(audio, 0.7);
                 const Audio rustle = makeRustleLoop(301, static_cast<double>(audio->frames()) / kSampleRate);
                 for (std::size_t i = 0; i < audio->samples.size(); ++i) audio->samples[i] += 0.35f * rustle.samples[i];
                 return true;
             },
             true, kSuhina);
    addSound(builder, "exp", nullptr, [](Audio* audio, std::string*) { return *audio = makeImpact(101), true; }, false,
             kImpact);
    const std::string henkiScore = assetsDir + "/henki.score";
    addSound(builder, "henki",
             [=](ContentHash* h) { h->addFile(henkiScore), addSoundfont(h); },
             [=](Audio* audio, std::string* error) {
                 Score score;
                 if (!loadScore(henkiScore, &score, error) || !renderScoreLoop(score, kGeneralMidiSoundfont, audio, error))
                     return false;
                 // A little more room around the synthesiser's own reverb, wrapped around the loop.
                 processLoop(audio, [](Audio* a) { addReverb(a, 3.0, 0.6, 0.25); });
                 return true;
             },
             true, kHenki);
    addSound(builder, "naputus1a", nullptr,
             [](Audio* audio, std::string*) { return *audio = makeBrushTaps(201, 7, 3.0), true; }, false, kTaps);
    addSound(builder, "naputus2", nullptr,
             [](Audio* audio, std::string*) { return *audio = makeBrushTaps(202, 4, 2.4), true; }, false, kTaps);
    addSound(builder, "nature_1", nullptr,
             [](Audio* audio, std::string*) { return *audio = makeNature(401, 30.0), true; }, false, kNature);
    addSound(builder, "loveyou", addVoicePrograms,
             [=](Audio* audio, std::string* error) {
                 return makeVoiceCue("i love you", {{"en-us+f2", 45, 110, 0.0, 1.0}}, scratch + "-loveyou", audio,
                                     error);
             },
             false, kVoice);
    addSound(builder, "welove", addVoicePrograms,
             [=](Audio* audio, std::string* error) {
                 return makeVoiceCue("we love", {{"en-us+f2", 50, 105, 0.0, 0.8}, {"en-us+m3", 35, 105, 0.04, 0.7}},
                                     scratch + "-welove", audio, error);
             },
             false, kVoice);

    addDemoLoudnessCheck(builder);
}

}  // namespace assets
