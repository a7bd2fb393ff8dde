// tessary-assets: builds the production's Data folder (textures, the font, sounds, painted pictures) from the
// sources in assets/ and the photos, soundfont and voice programs the bootstrap installs.

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>

#include "AssetBuilder.h"
#include "PictureRecipes.h"
#include "SoundRecipes.h"
#include "TextureRecipes.h"

namespace {

const char* const kUsage =
    "usage: tessary-assets --out DIR [--only textures|sounds|pictures] [--quick] [--assets DIR] [--quiet]\n"
    "\n"
    "Builds DIR/Data, the production the player plays: the paper and brush textures, the stroke font, the eight\n"
    "sounds and the painted pictures of the three sequences, and DIR/contact-sheet.png with every picture.\n"
    "The same sources always give byte-identical files; a second run rebuilds only what changed (stamps in\n"
    "DIR/.stamps). Previews of the textures go to DIR/previews, the figures of the stages built to\n"
    "DIR/report.txt.\n"
    "\n"
    "  --out DIR        where to build (made if missing)\n"
    "  --only STAGE     build only the textures (and the font), the sounds or the pictures\n"
    "  --quick          a small production for tests: 3 painted pictures per sequence, the other picture names\n"
    "                   copies of the nearest painted one\n"
    "  --assets DIR     the source folder (default: the repository's assets/)\n"
    "  --quiet          no progress bar\n"
    "  --help           this text\n"
    "\n"
    "Exit codes: 0 built (or up to date), 1 a recipe failed (its message names the file), 2 bad command line.\n";

int usageError(const std::string& message) {
    std::fprintf(stderr, "tessary-assets: %s\n%s", message.c_str(), kUsage);
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    assets::BuildOptions options;
    options.assetsDir = TESSARY_ASSETS_DIR;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        const bool hasValue = i + 1 < argc;
        if (a == "--help" || a == "-h") {
            std::fputs(kUsage, stdout);
            return 0;
        } else if (a == "--out" || a == "--assets") {
            if (!hasValue || !*argv[i + 1]) return usageError(a + " needs a folder");
            (a == "--out" ? options.outDir : options.assetsDir) = argv[++i];
        } else if (a == "--only") {
            if (!hasValue) return usageError("--only needs textures, sounds or pictures");
            const std::string stage = argv[++i];
            options.onlyStage = true;
            if (stage == "textures") options.only = assets::Stage::Textures;
            else if (stage == "sounds") options.only = assets::Stage::Sounds;
            else if (stage == "pictures") options.only = assets::Stage::Pictures;
            else return usageError("--only needs textures, sounds or pictures, not " + stage);
        } else if (a == "--quick") {
            options.quick = true;
        } else if (a == "--quiet") {
            options.quiet = true;
        } else {
            return usageError("unknown argument " + a);
        }
    }
    if (options.outDir.empty()) return usageError("--out DIR is needed");

    const auto start = std::chrono::steady_clock::now();
    assets::AssetBuilder builder(options);
    assets::addFontRecipe(&builder);
    assets::addTextureRecipes(&builder);
    assets::addSoundRecipes(&builder);
    assets::addPictureRecipes(&builder);
    const bool ok = builder.run();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (!options.quiet)
        std::printf("tessary-assets: %d built, %d up to date in %.1f s; figures in %s/report.txt\n", builder.built(),
                    builder.upToDate(), seconds, options.outDir.c_str());
    return ok ? 0 : 1;
}
