// The checks' native reference (see CheckScene.h), for the browser tests to compare the page with:
//   web_check_reference DATA_FOLDER OUT_FOLDER [MIX_FRAMES]
// paints the check frame on the CPU device and mixes the check sounds with libmpg123's decoding, writing
// canvas.bgra, back.bgra and mix.f32 into OUT_FOLDER. Exit code 0, or 1 with the reason on stderr.

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "CheckScene.h"
#include "display/Display.h"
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
        std::fprintf(stderr, "usage: web_check_reference DATA_FOLDER OUT_FOLDER [MIX_FRAMES]\n");
        return 2;
    }
    const std::string data = argv[1], out = argv[2];
    const long frames = argc == 4 ? std::strtol(argv[3], nullptr, 10) : 44100 * 4;

    display::Display::attachDriver(std::make_unique<gfx::SoftDriver>(nullptr));
    display::initDisplay(gfx::DisplayMode{1024, 768, 0, gfx::Format::A8R8G8B8});
    if (!display::Display::hasDevice()) {
        std::fprintf(stderr, "web_check_reference: no CPU device\n");
        return 1;
    }
    const webcheck::CheckFrame frame = webcheck::paintCheckFrame(data);
    display::releaseDisplay();
    if (frame.refused != 0) {
        std::fprintf(stderr, "web_check_reference: the device refused %d calls\n", frame.refused);
        return 1;
    }
    std::string error;
    const std::vector<float> mix = webcheck::mixCheckSounds(data, static_cast<std::size_t>(frames), &error);
    if (mix.empty()) {
        std::fprintf(stderr, "web_check_reference: %s\n", error.c_str());
        return 1;
    }
    if (!writeFile(out + "/canvas.bgra", frame.canvas.data(), frame.canvas.size()) ||
        !writeFile(out + "/back.bgra", frame.back.data(), frame.back.size()) ||
        !writeFile(out + "/mix.f32", mix.data(), mix.size() * sizeof(float))) {
        std::fprintf(stderr, "web_check_reference: cannot write into %s\n", out.c_str());
        return 1;
    }
    return 0;
}
