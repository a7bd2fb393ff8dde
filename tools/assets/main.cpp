// tessary-assets: builds the production's Data folder (textures, the font, sounds, painted pictures) from the
// sources in assets/ and the photos, soundfont and voice programs the bootstrap installs.

#include <cstdio>
#include <string>

#include "AssetBuilder.h"
#include "PictureRecipes.h"
#include "SoundRecipes.h"
#include "TextureRecipes.h"
#include "toolkit/CommandLine.h"
#include "toolkit/Stopwatch.h"

namespace {

// The option and stage words are repeated by hand in main's loop, so a new one has to be added in
// both places. Codes 0 and 1 come from main's last line; a command line that stops the program
// supplies its own through args.exitCode().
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

// In the order of the words given to args.choice in main, which sets an index into this table:
// "sounds" is 1 and picks Stage::Sounds. Change both together.
constexpr assets::Stage kStages[] = {assets::Stage::Textures, assets::Stage::Sounds, assets::Stage::Pictures};

}  // namespace

int main(int argc, char** argv) {
    assets::BuildOptions options;
    // Set before the arguments are read, so that --assets can replace it.
    options.assetsDir = TESSARY_ASSETS_DIR;
    toolkit::CommandLine args(argc, argv, "tessary-assets", kUsage);
    while (args.next()) {
        std::size_t stage = 0;
        if (args.is("--out")) {
            args.value(&options.outDir, "a folder");
        } else if (args.is("--assets")) {
            args.value(&options.assetsDir, "a folder");
        } else if (args.is("--only")) {
            // The stage is stored only when the word was accepted; otherwise the options keep
            // their defaults.
            if (args.choice({"textures", "sounds", "pictures"}, &stage)) {  // as kStages
                options.onlyStage = true;
                options.only = kStages[stage];
            }
        } else if (args.is("--quick")) {
            options.quick = true;
        } else if (args.is("--quiet")) {
            options.quiet = true;
        } else {
            args.unknown();
        }
    }
    // Asked after the loop, since --out may stand anywhere among the arguments, and before the
    // stopped() test, so that nothing is built without a folder.
    if (options.outDir.empty()) args.fail("--out DIR is needed");
    if (args.stopped()) return args.exitCode();

    const toolkit::Stopwatch clock;
    assets::AssetBuilder builder(options);
    // All the recipes are added even under --only; the choice of stage reaches the builder through
    // its options.
    assets::addFontRecipe(&builder);
    assets::addTextureRecipes(&builder);
    assets::addSoundRecipes(&builder);
    assets::addPictureRecipes(&builder);
    const bool ok = builder.run();
    // Printed after a failed run as well, so the counts show what was done before the program
    // returns 1.
    if (!options.quiet)
        std::printf("tessary-assets: %d built, %d up to date in %.1f s; figures in %s/report.txt\n", builder.built(),
                    builder.upToDate(), clock.seconds(), options.outDir.c_str());
    return ok ? 0 : 1;
}
