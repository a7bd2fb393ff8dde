/*
 * Registers the recipes that turn painted images and a font file into the builder's products. Each
 * recipe names its output paths, a hash callback and a make callback that pushes bytes into the
 * result under those same paths, so a renamed output has to change in both places. The image
 * recipes add nothing to the hash, while the font adds its source file, so an edit to that file
 * changes its hash.
 */
#include "TextureRecipes.h"

#include <cstdio>

#include "BrushTextures.h"
#include "ImageFiles.h"
#include "PaperTexture.h"
#include "toolkit/PngFile.h"
#include "toolkit/WholeFile.h"

namespace assets {

namespace {

std::string bytesText(const double rgb[3]) {
    char text[64];
    // Rounds each channel to a whole number, so 243.6 prints as 244; three values up to 255 take
    // at most 15 characters of the buffer.
    std::snprintf(text, sizeof text, "(%.0f, %.0f, %.0f)", rgb[0], rgb[1], rgb[2]);
    return text;
}

void addDab(AssetBuilder* builder, const std::string& file, const std::string& preview, toolkit::Image (*make)(), bool tga) {
    builder->add({file, Stage::Textures, {"Data/" + file, "previews/" + preview},
                  [](ContentHash*) {},
                  [=](RecipeResult* result, std::string*) {
                      const toolkit::Image dab = make();
                      // The flag picks the encoder here and, below, whether the preview goes
                      // through brushPreview or shows the dab's pixels directly.
                      result->products.push_back({"Data/" + file, tga ? encodeTga(dab) : encodeJpeg(dab, 95)});
                      result->products.push_back(
                          {"previews/" + preview, toolkit::encodePng(toolkit::enlarged(tga ? brushPreview(dab) : dab, 4))});
                      return true;
                  }});
}

}  // namespace

void addTextureRecipes(AssetBuilder* builder) {
    builder->add({"canvas.jpg", Stage::Textures, {"Data/canvas.jpg", "previews/canvas.png", "previews/title-over-paper.png"},
                  [](ContentHash*) {},
                  [](RecipeResult* result, std::string*) {
                      // One paper feeds the JPEG, both previews and the measurement, so the
                      // colours in the note are those before JPEG compression.
                      const toolkit::Image paper = makePaper();
                      result->products.push_back({"Data/canvas.jpg", encodeJpeg(paper, 92)});
                      result->products.push_back({"previews/canvas.png", toolkit::encodePng(paper)});
                      result->products.push_back({"previews/title-over-paper.png", toolkit::encodePng(titleOverPaper(paper))});
                      const PaperRange range = measurePaperRange(paper);
                      result->notes.push_back("paper: mean colour " + bytesText(range.meanPaper) +
                                              "; a canvas shows from " + bytesText(range.darkest) + " to " +
                                              bytesText(range.lightest) + " over it (darkest on the lightest "
                                              "paper pixel " + bytesText(range.darkestAnyPixel) + ")");
                      return true;
                  }});
    addDab(builder, "brushA1.tga", "brushA1.png", makePaintingBrush, true);
    addDab(builder, "brushA2_small.tga", "brushA2_small.png", makeSmallBrush, true);
    addDab(builder, "brush1.jpg", "brush1.png", makeBrushPicture, false);
}

void addFontRecipe(AssetBuilder* builder) {
    // Both callbacks capture this path by value, so they stay valid after this function returns,
    // and they hash and copy the same file.
    const std::string source = builder->options().assetsDir + "/font.txt";
    builder->add({"font.txt", Stage::Textures, {"Data/font.txt"},
                  [=](ContentHash* hash) { hash->addFile(source); },
                  [=](RecipeResult* result, std::string* error) {
                      std::vector<std::uint8_t> bytes;
                      // A failed read ends the recipe before any product is pushed.
                      if (!toolkit::readWholeFile(source, &bytes, error)) return false;
                      result->products.push_back({"Data/font.txt", std::move(bytes)});
                      return true;
                  }});
}

}  // namespace assets
