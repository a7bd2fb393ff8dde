#include "SoundRecipes.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>

#include "ChildProcess.h"
#include "Dsp.h"
#include "Score.h"
#include "ScoreRenderer.h"
#include "SoundSynthesis.h"
#include "VoiceCue.h"
#include "mp3encode/Mp3Encoder.h"
#include "sound/Mp3Decoder.h"
#include "toolkit/WholeFile.h"

namespace assets {

namespace {

// Peak level of each sound (full scale 1). Background loops: henki plays at 1 in the opening and at 0.5 from the
// title on, with suhina; exp can play twice at once in the title finale.
constexpr double kHenkiPeak = 0.36;
constexpr double kSuhinaPeak = 0.16;
constexpr double kImpactPeak = 0.22;
constexpr double kTapsPeak = 0.4;
constexpr double kNaturePeak = 0.34;
constexpr double kVoicePeak = 0.36;

std::string decibels(double peak) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f dBFS", 20.0 * std::log10(std::max(peak, 1e-9)));
    return text;
}

// Encodes, decodes again and describes the result; false when the decoded sound is not what went in.
bool encodeChecked(const std::string& name, const Audio& audio, bool loop, RecipeResult* result, std::string* error) {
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
    double peak = 0.0;
    for (float s : decoded.samples) peak = std::max(peak, static_cast<double>(std::fabs(s)));
    char text[256];
    std::snprintf(text, sizeof text, "%s.mp3: %.2f s, %zu bytes, peak %.3f (%s) decoded", name.c_str(),
                  static_cast<double>(audio.frames()) / kSampleRate, mp3.size(), peak, decibels(peak).c_str());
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
              std::function<bool(Audio*, std::string*)> make, bool loop, double peak) {
    builder->add({name + ".mp3", Stage::Sounds, {"Data/" + name + ".mp3"},
                  [=](ContentHash* hash) {
                      hash->add(peak).add(std::string_view(mp3encode::encoderVersion()));
                      if (inputs) inputs(hash);
                  },
                  [=](RecipeResult* result, std::string* error) {
                      Audio audio;
                      if (!make(&audio, error)) return false;
                      normalize(&audio, peak);
                      return encodeChecked(name, audio, loop, result, error);
                  }});
}

// The voice programs are inputs of the voice cues: their files stand for their versions.
void addVoicePrograms(ContentHash* hash) {
    for (const char* program : {"espeak-ng", "sox"}) hash->addFile(findProgram(program));
}

bool decodeFile(const std::string& path, Audio* out, std::string* error) {
    std::vector<std::uint8_t> bytes;
    sound::DecodedAudio decoded;
    std::string why;
    if (!toolkit::readWholeFile(path, &bytes, error)) return false;
    if (sound::decodeMp3(bytes.data(), bytes.size(), &decoded, &why) != sound::Ok) {
        *error = path + ": cannot be decoded " + why;
        return false;
    }
    out->samples = std::move(decoded.samples);
    return true;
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
             true, kSuhinaPeak);
    addSound(builder, "exp", nullptr, [](Audio* audio, std::string*) { return *audio = makeImpact(101), true; }, false,
             kImpactPeak);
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
             true, kHenkiPeak);
    addSound(builder, "naputus1a", nullptr,
             [](Audio* audio, std::string*) { return *audio = makeBrushTaps(201, 7, 3.0), true; }, false, kTapsPeak);
    addSound(builder, "naputus2", nullptr,
             [](Audio* audio, std::string*) { return *audio = makeBrushTaps(202, 4, 2.4), true; }, false, kTapsPeak);
    addSound(builder, "nature_1", nullptr,
             [](Audio* audio, std::string*) { return *audio = makeNature(401, 30.0), true; }, false, kNaturePeak);
    addSound(builder, "loveyou", addVoicePrograms,
             [=](Audio* audio, std::string* error) {
                 return makeVoiceCue("i love you", {{"en-us+f2", 45, 110, 0.0, 1.0}}, scratch + "-loveyou", audio,
                                     error);
             },
             false, kVoicePeak);
    addSound(builder, "welove", addVoicePrograms,
             [=](Audio* audio, std::string* error) {
                 return makeVoiceCue("we love", {{"en-us+f2", 50, 105, 0.0, 0.8}, {"en-us+m3", 35, 105, 0.04, 0.7}},
                                     scratch + "-welove", audio, error);
             },
             false, kVoicePeak);

    // Scene by scene, the sounds that may play together and the volume the player gives each.
    const std::string data = builder->options().outDir + "/Data/";
    builder->addCheck(Stage::Sounds, [=](std::vector<std::string>* notes, std::string* error) {
        std::map<std::string, Audio> sounds;
        for (const char* name : {"suhina", "exp", "henki", "naputus1a", "naputus2", "nature_1", "loveyou", "welove"})
            if (!decodeFile(data + name + ".mp3", &sounds[name], error)) return false;
        auto peak = [&](const char* name) { return peakOf(sounds[name]); };
        // The title finale's shakes come about a second apart but can bunch up: two at once and three before.
        const double shakes = overlappedPeak(sounds["exp"], {0.0, 0.0, 0.9, 1.8, 2.7});
        // The two taps of the opening are 48 pictures apart; the last shake may still ring when the second
        // sequence starts its voice; the closing fades the background loops out in its first ten frames, long
        // before its voice cue comes near the end of the nature sound.
        const struct {
            const char* scene;
            double sum;
        } scenes[] = {
            {"opening", peak("henki") + std::max(peak("naputus1a"), peak("naputus2"))},
            {"title", 0.5 * peak("henki") + peak("suhina") + shakes},
            {"second", 0.5 * peak("henki") + peak("suhina") + peak("exp") + peak("loveyou")},
            {"closing", std::max(0.5 * peak("henki") + peak("suhina") + peak("nature_1"),
                                 peak("nature_1") + peak("welove"))},
        };
        bool ok = true;
        for (const auto& s : scenes) {
            char text[160];
            std::snprintf(text, sizeof text, "mix, %s: peaks add up to at most %.3f (%s)", s.scene, s.sum,
                          decibels(s.sum).c_str());
            notes->push_back(text);
            if (s.sum >= 1.0) {
                *error = std::string("the sounds of the ") + s.scene + " could clip together (" + text + ")";
                ok = false;
            }
        }
        return ok;
    });
}

}  // namespace assets
