#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <ctime>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "support/ProcessState.h"
#include "support/RunProgram.h"
#include "support/ScratchDirectory.h"
#include "toolkit/AtomicFile.h"

namespace {

namespace fs = std::filesystem;
using testing_support::builtProgram;
using testing_support::runProgram;
using testing_support::RunOptions;

const std::string kFixtures = std::string(TESSARY_TEST_SOURCE_DIR) + "/fixtures";
constexpr int kFps = 30;
constexpr double kSampleRate = 44100.0;

std::size_t entries(const fs::path& dir) {
    return static_cast<std::size_t>(std::distance(fs::directory_iterator(dir), fs::directory_iterator()));
}

std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

// The summary lines of a run's standard output: scene name -> first frame and frames, and the total.
struct Summary {
    std::map<std::string, std::pair<long, long>> scenes;
    long total = -1;
    std::vector<std::string> text;
};

Summary summaryOf(const std::string& out) {
    Summary s;
    for (const std::string& line : lines(out)) {
        char name[64] = {};
        long first = 0, frames = 0;
        if (std::sscanf(line.c_str(), "scene %63s first-frame %ld frames %ld", name, &first, &frames) == 3) {
            s.scenes[name] = {first, frames};
            s.text.push_back(line);
        } else if (std::sscanf(line.c_str(), "total frames %ld", &s.total) == 1) {
            s.text.push_back(line);
        }
    }
    return s;
}

testing_support::ProgramRun capture(const std::string& file, std::vector<std::string> more = {},
                                    RunOptions options = {}) {
    std::vector<std::string> argv{builtProgram("tessary"), "--capture", file, "--data", kFixtures, "--fps",
                                  std::to_string(kFps)};
    argv.insert(argv.end(), more.begin(), more.end());
    if (options.timeoutSeconds == 120) options.timeoutSeconds = 900;
    return runProgram(argv, options);
}

// The amplitude of `frequency` in the mono samples around `centre` (Goertzel over `window` samples).
double toneAmplitude(const std::vector<float>& mono, std::size_t centre, double frequency, std::size_t window) {
    const double w = 2.0 * M_PI * frequency / kSampleRate;
    const double k = 2.0 * std::cos(w);
    double s1 = 0.0, s2 = 0.0;
    const std::size_t begin = centre >= window / 2 ? centre - window / 2 : 0;
    for (std::size_t i = begin; i < begin + window && i < mono.size(); ++i) {
        const double s0 = mono[i] + k * s1 - s2;
        s2 = s1;
        s1 = s0;
    }
    return 2.0 * std::sqrt(std::max(0.0, s1 * s1 + s2 * s2 - k * s1 * s2)) / static_cast<double>(window);
}

// Where a tone of `frequency` first reaches half of its level `after` samples later: with a window centred on
// the sample, that is where the tone begins.
long toneOnset(const std::vector<float>& mono, double frequency, std::size_t from, std::size_t to) {
    constexpr std::size_t kWindow = 512;
    const double full = toneAmplitude(mono, to, frequency, kWindow);
    for (std::size_t i = from; i < to; i += 4)
        if (toneAmplitude(mono, i, frequency, kWindow) >= full / 2) return static_cast<long>(i);
    return -1;
}

std::vector<float> decodeSound(const std::string& file) {
    const auto run = runProgram({"/usr/bin/ffmpeg", "-v", "error", "-i", file, "-map", "0:a", "-f", "f32le", "-ac",
                                 "1", "-ar", "44100", "-"},
                                300);
    std::vector<float> mono(run.out.size() / sizeof(float));
    std::memcpy(mono.data(), run.out.data(), mono.size() * sizeof(float));
    return mono;
}

// A whole capture of the fixture production at 30 fps; then, to keep the test short, the first frames again: a
// second capture and a run on the virtual clock without capture, both stopped after the title scene has begun.
// Whole runs: the sanitizer pass leaves them out (see test.sh).
TEST(WholeRunCapture, FixtureProductionBecomesARepeatableMp4WithItsSound) {
    testing_support::ScratchDirectory dir;
    const std::string film = dir.file("fixture.mp4");
    const auto run = capture(film);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(entries(dir.path()), 1u) << "only the film, no temporary file";

    // The summary: four scenes in order, after three start-up frames, adding up to the total.
    const Summary summary = summaryOf(run.out);
    ASSERT_EQ(summary.scenes.size(), 4u) << run.out;
    const char* order[] = {"OpeningSequence", "TitleScene", "SecondSequence", "ClosingSequence"};
    long next = 3;
    for (const char* scene : order) {
        ASSERT_TRUE(summary.scenes.count(scene)) << scene;
        EXPECT_EQ(summary.scenes.at(scene).first, next) << scene;
        next += summary.scenes.at(scene).second;
    }
    EXPECT_EQ(summary.total, next);

    // One H.264 stream of 1024 x 768 with every frame, one AAC stream as long as the frames.
    const auto probe = runProgram({"/usr/bin/ffprobe", "-v", "error", "-show_entries",
                                   "stream=codec_type,codec_name,width,height,pix_fmt,nb_frames,duration", "-of",
                                   "csv=p=0", film});
    const std::vector<std::string> streams = lines(probe.out);
    ASSERT_EQ(streams.size(), 2u) << probe.out;
    char codec[32], pixels[32];
    int width = 0, height = 0;
    double videoSeconds = 0, soundSeconds = 0;
    long frames = 0;
    ASSERT_EQ(std::sscanf(streams[0].c_str(), "%31[^,],video,%d,%d,%31[^,],%lf,%ld", codec, &width, &height, pixels,
                          &videoSeconds, &frames),
              6)
        << streams[0];
    EXPECT_STREQ(codec, "h264");
    EXPECT_EQ(width, 1024);
    EXPECT_EQ(height, 768);
    EXPECT_STREQ(pixels, "yuv420p");
    EXPECT_EQ(frames, summary.total);
    ASSERT_EQ(std::sscanf(streams[1].c_str(), "%31[^,],audio,%lf", codec, &soundSeconds), 2) << streams[1];
    EXPECT_STREQ(codec, "aac");
    EXPECT_NEAR(soundSeconds, static_cast<double>(summary.total) / kFps, 1.0 / kFps);

    // The second sequence's first frame starts the "loveyou" cue (the fixture's 550 Hz tone): its first
    // sample is that frame's first sound sample.
    const std::vector<float> mono = decodeSound(film);
    const long cueFrame = summary.scenes.at("SecondSequence").first;
    const auto expected = static_cast<long>(cueFrame * kSampleRate / kFps);
    const long frameSamples = static_cast<long>(kSampleRate / kFps);
    const long onset = toneOnset(mono, 550.0, static_cast<std::size_t>(expected - 3 * frameSamples),
                                 static_cast<std::size_t>(expected + 3 * frameSamples));
    EXPECT_NEAR(static_cast<double>(onset), static_cast<double>(expected), frameSamples / 4.0)
        << "the cue is heard at the frame that starts it";

    // A second capture gives the same decoded frames. It stops early, so the encoder's look-ahead (a few dozen
    // frames) sees other frames near its end: frames are compared up to kCompared, well before it.
    constexpr long kShort = 700, kCompared = 600;
    ASSERT_GT(summary.scenes.at("TitleScene").first, 3 + kShort / 2) << "the short runs reach the title scene";
    ASSERT_LT(summary.scenes.at("TitleScene").first, kShort - 50) << "the short runs reach the title scene";
    const std::string again = dir.file("again.mp4");
    const auto second = capture(again, {"--quiet", "--frames", std::to_string(kShort)});
    ASSERT_EQ(second.exitCode, 0) << second.err;
    EXPECT_EQ(second.err, "") << "--quiet shows no progress";
    const auto frameHashes = [](const std::string& file, long count) {
        const auto run =
            runProgram({"/usr/bin/ffmpeg", "-v", "error", "-i", file, "-map", "0:v", "-f", "framemd5", "-"}, 300);
        std::vector<std::string> hashes;
        for (const std::string& line : lines(run.out))
            if (!line.empty() && line[0] != '#' && static_cast<long>(hashes.size()) < count) hashes.push_back(line);
        return hashes;
    };
    const std::vector<std::string> first = frameHashes(film, kCompared);
    ASSERT_EQ(static_cast<long>(first.size()), kCompared);
    EXPECT_EQ(frameHashes(again, kCompared), first) << "two captures, the same frames";

    // The virtual clock without capture: the same frames, so the same summary as the capture's for as many.
    const auto played = runProgram({builtProgram("tessary"), "--window", "--data", kFixtures, "--fps",
                                    std::to_string(kFps), "--frames", std::to_string(kShort)},
                                   900);
    ASSERT_EQ(played.exitCode, 0) << played.err;
    const Summary shortSummary = summaryOf(second.out);
    EXPECT_EQ(shortSummary.scenes.size(), 2u) << second.out;
    EXPECT_EQ(shortSummary.total, 3 + kShort);
    EXPECT_EQ(shortSummary.scenes.at("OpeningSequence"), summary.scenes.at("OpeningSequence"));
    EXPECT_EQ(summaryOf(played.out).text, shortSummary.text);
}

struct Failure {
    const char* name;
    std::vector<std::string> more;  // more arguments
    std::vector<std::string> environment;
    const char* says;
    int exitCode;
};

// Every way a capture can fail leaves no film and no temporary file, says why, and exits 1.
TEST(CaptureFailures, SayWhyAndLeaveNothingBehind) {
    testing_support::ScratchDirectory tools;
    // An encoder that takes a few frames and then dies, as ffmpeg would on a broken output.
    const std::string fake = tools.writeText(
        "ffmpeg", "#!/bin/sh\nhead -c 20000000 >/dev/null\necho 'simulated encoder failure' >&2\nexit 1\n");
    fs::permissions(fake, fs::perms::owner_all);
    // One that stops reading after a few frames but does not exit (its inputs closed, its messages still open):
    // waiting for it to end, or for its messages to end, would be waiting for good.
    testing_support::ScratchDirectory stuckTools;
    fs::permissions(stuckTools.writeText("ffmpeg", "#!/bin/sh\nhead -c 20000000 >/dev/null\nexec 0<&- 3<&-\n"
                                                   "exec sleep 600\n"),
                    fs::perms::owner_all);
    const std::string path = std::getenv("PATH") ? std::getenv("PATH") : "/usr/bin:/bin";
    const Failure cases[] = {
        {"no ffmpeg", {}, {"PATH=" + tools.file("empty")}, "ffmpeg is not on PATH", 1},
        {"encoder dies", {}, {"PATH=" + tools.path().string() + ":" + path}, "simulated encoder failure", 1},
        {"encoder stops reading and stays", {"--frames", "100"}, {"PATH=" + stuckTools.path().string() + ":" + path},
         "ffmpeg stopped reading before the end and did not exit; it was ended", 1},
    };
    for (const Failure& c : cases) {
        SCOPED_TRACE(c.name);
        testing_support::ScratchDirectory dir;
        RunOptions options;
        options.environment = c.environment;
        options.timeoutSeconds = 120;
        const auto run = capture(dir.file("film.mp4"), c.more, options);
        EXPECT_FALSE(run.timedOut);
        EXPECT_EQ(run.exitCode, c.exitCode) << run.err;
        EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
        EXPECT_EQ(entries(dir.path()), 0u);
    }
}

TEST(CaptureFailures, UnwritableTargetsAreRefusedBeforeAnythingRuns) {
    testing_support::ScratchDirectory dir;
    for (const std::string& target : {dir.file("no-such-folder/film.mp4"), dir.path().string()}) {
        const auto run = capture(target);
        EXPECT_EQ(run.exitCode, 1) << run.err;
        EXPECT_NE(run.err.find("cannot capture to '" + target + "'"), std::string::npos) << run.err;
    }
    EXPECT_EQ(entries(dir.path()), 0u);
}

// A link is written through (the film replaces the file it leads to); a named pipe or a device is refused
// before anything runs and stays as it was (as root, '--capture /dev/null' would otherwise have replaced the
// system's /dev/null: here a node like it in the scratch folder, where a mistake costs nothing).
TEST(CaptureTargets, ALinkIsWrittenThroughAndSpecialFilesAreRefused) {
    {
        testing_support::ScratchDirectory dir;
        dir.writeText("films/real.mp4", "an older film");
        fs::create_symlink("films/real.mp4", dir.file("film.mp4"));
        const auto run = capture(dir.file("film.mp4"), {"--quiet", "--frames", "3"});
        ASSERT_EQ(run.exitCode, 0) << run.err;
        EXPECT_TRUE(fs::is_symlink(dir.file("film.mp4")));
        EXPECT_GT(fs::file_size(dir.file("films/real.mp4")), 1000u) << "the film replaced the link's target";
        EXPECT_EQ(entries(dir.file("films")), 1u) << "no temporary file";
    }
    const struct {
        const char* name;
        int (*make)(const char* path);
        const char* says;
    } specials[] = {
        {"named pipe", [](const char* p) { return mkfifo(p, 0600); }, "a named pipe (FIFO), not a regular file"},
        {"device", [](const char* p) { return mknod(p, S_IFCHR | 0666, makedev(1, 3)); },
         "a character device, not a regular file"},
    };
    for (const auto& special : specials) {
        SCOPED_TRACE(special.name);
        testing_support::ScratchDirectory dir;
        const std::string node = dir.file("film.mp4");
        if (special.make(node.c_str()) != 0) continue;  // device nodes only as root
        const auto run = capture(node);
        EXPECT_EQ(run.exitCode, 1) << run.err;
        EXPECT_NE(run.err.find("cannot capture to '" + node + "': it is " + special.says), std::string::npos)
            << run.err;
        EXPECT_NE(run.err.find("refused"), std::string::npos) << run.err;
        struct stat st {};
        ASSERT_EQ(lstat(node.c_str(), &st), 0);
        EXPECT_FALSE(S_ISREG(st.st_mode)) << "left as it was";
        EXPECT_EQ(entries(dir.path()), 1u);
    }
}

// A full disk, as a file-size limit: ffmpeg is stopped when the film outgrows it.
TEST(CaptureFailures, FullDiskEndsTheCaptureWithoutAFile) {
    testing_support::ScratchDirectory dir;
    RunOptions options;
    options.environment = {"MESA_SHADER_CACHE_DISABLE=true"};  // only the film may meet the limit
    const auto run = runProgram({"/usr/bin/prlimit", "--fsize=65536", builtProgram("tessary"), "--capture",
                                 dir.file("film.mp4"), "--data", kFixtures, "--fps", "30", "--frames", "300"},
                                options);
    EXPECT_EQ(run.exitCode, 1) << run.err;
    EXPECT_NE(run.err.find("was not written"), std::string::npos) << run.err;
    EXPECT_EQ(entries(dir.path()), 0u);
}

TEST(CaptureFailures, CtrlCEndsTheCaptureWith130AndNoFile) {
    testing_support::ScratchDirectory dir;
    RunOptions options;
    bool sent = false;
    double firstSeen = -1.0;
    // Once the encoder has written something, the capture is well under way.
    options.whileRunning = [&](pid_t child, double seconds) {
        if (sent) return;
        for (const auto& entry : fs::directory_iterator(dir.path())) {
            std::error_code ec;
            if (fs::file_size(entry.path(), ec) > 0 && firstSeen < 0) firstSeen = seconds;
        }
        if (firstSeen >= 0 && seconds > firstSeen + 0.5) {
            kill(child, SIGINT);
            sent = true;
        }
    };
    const auto run = capture(dir.file("film.mp4"), {}, options);
    ASSERT_TRUE(sent) << run.err;
    EXPECT_EQ(run.exitCode, 130) << run.err;
    EXPECT_NE(run.err.find("capture interrupted"), std::string::npos) << run.err;
    EXPECT_EQ(entries(dir.path()), 0u);
}

// Fake encoders for the signal tests: each process of theirs writes its id into $FAKE_ENCODER_PIDS.
struct FakeEncoder {
    const char* name;
    const char* script;
};

// Reads both inputs to their end, as ffmpeg does (one process of its own for the sound).
const FakeEncoder kReadingEncoder = {"a reading encoder", R"(#!/bin/sh
echo $$ >> "$FAKE_ENCODER_PIDS"
cat <&3 >/dev/null &
echo $! >> "$FAKE_ENCODER_PIDS"
exec cat >/dev/null
)"};
// A wrapper that does not exec its encoder, and an encoder that stops reading: killing only the wrapper leaves
// the pipes held open.
const FakeEncoder kStuckWrapper = {"a wrapper whose child stops reading", R"(#!/bin/sh
echo $$ >> "$FAKE_ENCODER_PIDS"
sh -c 'echo $$ >> "$FAKE_ENCODER_PIDS"; exec sleep 600'
exit 0
)"};

std::vector<pid_t> pidsIn(const std::string& file) {
    std::vector<pid_t> pids;
    std::ifstream in(file);
    for (long pid = 0; in >> pid;) pids.push_back(static_cast<pid_t>(pid));
    return pids;
}

// A folder on PATH whose 'ffmpeg' is the fake, and the file its processes write their ids into. Whatever of the
// fake is still running when it goes is killed (only after a failure).
class FakeEncoderSetup {
public:
    explicit FakeEncoderSetup(const FakeEncoder& fake) {
        fs::permissions(tools_.writeText("ffmpeg", fake.script), fs::perms::owner_all);
        const char* path = std::getenv("PATH");
        options.environment = {"PATH=" + tools_.path().string() + ":" + (path ? path : "/usr/bin:/bin"),
                               "FAKE_ENCODER_PIDS=" + pidsFile()};
        options.timeoutSeconds = 60;
    }
    ~FakeEncoderSetup() {
        for (const pid_t pid : pids()) kill(pid, SIGKILL);
    }
    std::string pidsFile() const { return tools_.file("pids"); }
    std::vector<pid_t> pids() const { return pidsIn(pidsFile()); }

    RunOptions options;

private:
    testing_support::ScratchDirectory tools_;
};

// At 1000 frames a second the fixture production takes minutes to capture: every signal lands mid-run.
std::vector<std::string> kLongRun = {"--fps", "1000"};

// Ctrl-C, SIGTERM and the terminal closing (SIGHUP) all end a capture the same way: the encoder's whole group
// is ended (even a wrapper's child that holds the pipes and reads nothing), nothing is left in the folder, and
// the exit code is 128 + the signal's number.
TEST(CaptureSignals, EachEndsTheCaptureItsEncoderAndLeavesNothing) {
    const struct {
        int signal;
        const FakeEncoder& encoder;
        int exitCode;
        const char* says;
    } cases[] = {
        {SIGINT, kReadingEncoder, 130, "capture interrupted by SIGINT (Ctrl-C)"},
        {SIGTERM, kReadingEncoder, 143, "capture interrupted by SIGTERM"},
        {SIGHUP, kReadingEncoder, 129, "capture interrupted by SIGHUP (the terminal closed)"},
        {SIGINT, kStuckWrapper, 130, "capture interrupted by SIGINT (Ctrl-C)"},
        {SIGHUP, kStuckWrapper, 129, "capture interrupted by SIGHUP (the terminal closed)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(strsignal(c.signal)) + " with " + c.encoder.name);
        FakeEncoderSetup fake(c.encoder);
        testing_support::ScratchDirectory dir;
        bool sent = false;
        // Once both of the encoder's processes run and the player handles the signal (it always should by then).
        fake.options.whileRunning = [&](pid_t child, double seconds) {
            if (!sent && fake.pids().size() >= 2 && (testing_support::catchesSignal(child, c.signal) || seconds > 20)) {
                kill(child, c.signal);
                sent = true;
            }
        };
        const auto run = capture(dir.file("film.mp4"), kLongRun, fake.options);
        ASSERT_TRUE(sent) << run.err;
        EXPECT_FALSE(run.timedOut) << "the player hung";
        EXPECT_EQ(run.exitCode, c.exitCode) << run.err;
        EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
        EXPECT_EQ(entries(dir.path()), 0u) << "no film and no temporary file";
        for (const pid_t pid : fake.pids()) EXPECT_TRUE(testing_support::waitUntilGone(pid, 10)) << pid;
    }
}

// Killed outright, the capture cannot clean up: its encoder dies with it (it would otherwise go on writing the
// hidden temporary file), and the temporary file left behind goes at the next capture to the same target once
// it is old enough to be nobody's.
TEST(CaptureSignals, AKilledCaptureTakesItsEncoderAlongAndItsLeftoverGoesLater) {
    const FakeEncoder sleeper = {"an encoder that would outlive the player", R"(#!/bin/sh
echo $$ >> "$FAKE_ENCODER_PIDS"
exec sleep 600
)"};
    FakeEncoderSetup fake(sleeper);
    testing_support::ScratchDirectory dir;
    fake.options.whileRunning = [&](pid_t child, double) {
        if (!fake.pids().empty()) kill(child, SIGKILL);
    };
    const auto run = capture(dir.file("film.mp4"), kLongRun, fake.options);
    ASSERT_EQ(fake.pids().size(), 1u) << run.err;
    EXPECT_TRUE(testing_support::waitUntilGone(fake.pids()[0], 10)) << "the encoder died with the player";
    ASSERT_EQ(entries(dir.path()), 1u);
    const fs::path leftover = fs::directory_iterator(dir.path())->path();
    EXPECT_EQ(leftover.filename().string().rfind(".film.mp4.", 0), 0u) << leftover;

    // Now old: a capture to the same target removes it, and a capture elsewhere would not have touched it.
    const std::time_t longAgo = std::time(nullptr) - 2 * toolkit::kStaleTemporarySeconds;
    const timespec times[2] = {{longAgo, 0}, {longAgo, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, leftover.c_str(), times, 0), 0);
    const auto elsewhere = capture(dir.file("other.mp4"), {"--quiet", "--frames", "3"});
    ASSERT_EQ(elsewhere.exitCode, 0) << elsewhere.err;
    EXPECT_TRUE(fs::exists(leftover));
    const auto again = capture(dir.file("film.mp4"), {"--quiet", "--frames", "3"});
    ASSERT_EQ(again.exitCode, 0) << again.err;
    EXPECT_FALSE(fs::exists(leftover));
    EXPECT_EQ(entries(dir.path()), 2u) << "film.mp4 and other.mp4";
}

// An encoder that reads everything and exits 0 without writing the film (a wrapper that forgot it, a broken
// build): the capture must fail, not keep what it left under the target's name.
TEST(CaptureFailures, AnEncoderThatSucceedsWithoutTheFilmLeavesNoFile) {
    testing_support::ScratchDirectory films;
    // A real film of 3 frames: a well-formed MP4, but not of the frames the capture sent.
    const auto made = runProgram({"/usr/bin/ffmpeg", "-v", "error", "-f", "lavfi", "-i", "testsrc=size=64x48:rate=30",
                                  "-frames:v", "3", "-c:v", "libx264", films.file("three.mp4")});
    ASSERT_EQ(made.exitCode, 0) << made.err;
    // The film is ffmpeg's last argument; both inputs are read to their end first.
    const std::string readAll = "#!/bin/sh\nfor a; do out=$a; done\ncat <&3 >/dev/null &\ncat >/dev/null\nwait\n";
    const struct {
        const char* name;
        std::string then;
        const char* says;
    } cases[] = {
        {"writes nothing", "exit 0\n", "it is empty"},
        {"writes a message", "echo 'done' > \"$out\"\n", "it is not an MP4 file"},
        {"writes another film", "cp '" + films.file("three.mp4") + "' \"$out\"\n",
         "it holds 3 frames, not the 8 that were sent"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testing_support::ScratchDirectory tools, dir;
        fs::permissions(tools.writeText("ffmpeg", readAll + c.then), fs::perms::owner_all);
        RunOptions options;
        const char* path = std::getenv("PATH");
        options.environment = {"PATH=" + tools.path().string() + ":" + (path ? path : "/usr/bin:/bin")};
        options.timeoutSeconds = 120;
        const auto run = capture(dir.file("film.mp4"), {"--quiet", "--frames", "5"}, options);
        EXPECT_EQ(run.exitCode, 1) << run.err;
        const std::string says = std::string("'") + dir.file("film.mp4") +
                                 "' was not written: ffmpeg reported success, but its file is not the film: " + c.says;
        EXPECT_NE(run.err.find(says), std::string::npos) << run.err;
        EXPECT_EQ(entries(dir.path()), 0u);
    }
}

}  // namespace
