// The web player's native reference, for the browser tests to compare the page's test mode with:
//   web_player_reference DATA_FOLDER OUT_FOLDER [FPS]
// plays the production in DATA_FOLDER (which holds Data/) as `tessary --fps FPS` does (default 60: the player
// session on its virtual clock, the sound offline) on the CPU device, and keeps the same demo::RunRecording the
// page keeps. Writes into OUT_FOLDER: mix.f32 (the whole run's mix, stereo float, each presented frame's share
// as capture gives it), <Scene>.bgra (the last frame of each scene, 1024 x 768 BGRA) and scenes.txt (one line
// per scene: its name and that frame's number); prints the scene summary on stdout. Exit code: the run's, or
// 2 for a bad command line, 3 when the outputs cannot be written.

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "demo/PlayerSession.h"
#include "demo/RunRecording.h"
#include "gfx/SoftDriver.h"
#include "toolkit/AtomicFile.h"

namespace {

bool writeFile(const std::string& path, const void* data, std::size_t bytes) {
    std::string error;
    return toolkit::writeFileAtomically(path, {static_cast<const std::uint8_t*>(data), bytes}, &error);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3 || argc > 4) {
        std::fprintf(stderr, "usage: web_player_reference DATA_FOLDER OUT_FOLDER [FPS]\n");
        return 2;
    }
    char* outAbsolute = realpath(argv[2], nullptr);
    if (!outAbsolute) {
        std::fprintf(stderr, "web_player_reference: no folder %s\n", argv[2]);
        return 2;
    }
    const std::string out = outAbsolute;
    std::free(outAbsolute);
    const int fps = argc == 4 ? std::atoi(argv[3]) : 60;
    if (fps < 1 || fps > 1000 || chdir(argv[1]) != 0) {
        std::fprintf(stderr, "web_player_reference: bad frame rate or no folder %s\n", argv[1]);
        return 2;
    }

    demo::RunRecording recording(fps);
    demo::PlayerSession session(demo::SessionOptions::offline(fps, &recording));
    recording.attach(session);
    if (const int code = session.start(std::make_unique<gfx::SoftDriver>(nullptr)); code != 0) return code;
    while (!session.ended()) session.frame();
    recording.finish();
    const int code = session.stop();
    demo::printSceneSummary(stdout, session.scenes(), session.presentedFrames());

    std::string list;
    bool written = writeFile(out + "/mix.f32", recording.mix().data(), recording.mix().size() * sizeof(float));
    for (const demo::SceneEndFrame& scene : recording.sceneEnds()) {
        const std::string name = demo::sceneName(scene.kind);
        written = written && writeFile(out + "/" + name + ".bgra", scene.bgra.data(), scene.bgra.size());
        list += name + " " + std::to_string(scene.frame) + "\n";
    }
    written = written && writeFile(out + "/scenes.txt", list.data(), list.size());
    if (!written) {
        std::fprintf(stderr, "web_player_reference: cannot write into %s\n", out.c_str());
        return 3;
    }
    return code;
}
