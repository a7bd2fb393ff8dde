#include "PictureRecipes.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <memory>
#include <optional>

#include "ContactSheet.h"
#include "ImageFiles.h"
#include "PictureFramer.h"
#include "ProductionPlan.h"
#include "StrokePacing.h"
#include "demo/SceneSettings.h"
#include "paint/Painter.h"
#include "paint/Picture.h"
#include "paint/Playback.h"
#include "strokes/FileReader.h"
#include "strokes/StrokeFile.h"
#include "toolkit/PngFile.h"
#include "toolkit/WholeFile.h"

namespace assets {

namespace {

// Frames per picture each sequence's strokes are capped to (the painter needs fewer where a picture changes
// little). The opening holds each picture at least 300 ms: a picture painted in 15 frames (250 ms) is painted
// twice, 30 frames, so its 58 pictures take about 29 s at 60 fps. The second sequence moves on as soon as a
// picture is painted: its 88 pictures take about 20 frames each (the finest level's 2999 strokes), about 29 s.
// The closing holds each still 3142 ms, so more strokes there buy detail, not time.
// The second sequence's pictures take at least 20 frames however little they change (StrokePacing.h: rests), so
// that its texts stay as long as they need to be read. The closing's stills are painted in 20 bands, one per
// frame, so that the repaints of a held still are not seen (StrokePacing.h).
struct SequenceTiming {
    demo::SceneKind kind;
    int framesPerPicture;
    int minFramesPerPicture = 0;  // 0: as many as the strokes need
    int bands = 0;                // 0: the whole canvas at once
};
constexpr SequenceTiming kTimings[] = {
    {demo::SceneKind::OpeningSequence, 15},
    {demo::SceneKind::SecondSequence, 24, 20},
    {demo::SceneKind::ClosingSequence, 48, 0, 20},
};
constexpr double kFps = 60.0;
// The title scene (rays grown over about 100 frames, then a 10 s finale) and the closing fade (10 s, then 52
// frames to black), in frames at 60 fps: what the demo adds to the sequences' pictures.
constexpr int kTitleFrames = 100 + 600 + 2;
constexpr int kClosingFadeFrames = 600 + 52;

// The preview of a painted picture, as the viewer sees it on the 4:3 screen.
constexpr int kPreviewWidth = 256, kPreviewHeight = 192;

struct LoadedPlan {
    ProductionPlan plan;
    std::string error;  // when the description could not be read
};

std::shared_ptr<LoadedPlan> loadPlan(const std::string& path) {
    auto loaded = std::make_shared<LoadedPlan>();
    std::vector<std::uint8_t> bytes;
    if (toolkit::readWholeFile(path, &bytes, &loaded->error))
        parsePlan(std::string(bytes.begin(), bytes.end()), path, &loaded->plan, &loaded->error);
    return loaded;
}

// The scene whose pictures a sequence of the description names (by the player's name format).
const SequenceTiming* timingFor(const PlanSequence& sequence) {
    for (const SequenceTiming& t : kTimings)
        if (sequence.format == demo::sceneSettingsFor(t.kind).nameFormat.data()) return &t;
    return nullptr;
}

// The pictures a build paints (0-based): all, or for a quick build the first, the middle and the last.
std::vector<int> paintedPictures(int count, bool quick) {
    std::vector<int> pictures;
    for (int i = 0; i < count; ++i)
        if (!quick || i == 0 || i == count / 2 || i == count - 1) pictures.push_back(i);
    return pictures;
}

// Where picture `picture` (1-based) may paint: everywhere but the sequence's kept boxes; empty when nothing is kept.
std::vector<float> paintableRegion(const PlanSequence& sequence, int picture) {
    std::vector<float> region;
    for (const KeepOut& box : sequence.keepOut) {
        if (picture < box.first || picture > box.last) continue;
        if (region.empty()) region.assign(std::size_t(kCanvasWidth) * kCanvasHeight, 1.0f);
        const int x0 = static_cast<int>(std::floor(box.left * kCanvasWidth)), x1 = static_cast<int>(std::ceil(box.right * kCanvasWidth));
        const int y0 = static_cast<int>(std::floor(box.top * kCanvasHeight)), y1 = static_cast<int>(std::ceil(box.bottom * kCanvasHeight));
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) region[std::size_t(y) * kCanvasWidth + std::size_t(x)] = 0.0f;
    }
    return region;
}

std::string sequenceLabel(const PlanSequence& sequence) {
    return sequence.format.substr(0, sequence.format.find('%'));
}

// Paints one sequence; its products are the stroke files and their previews.
bool paintSequence(const LoadedPlan& loaded, std::size_t index, const BuildOptions& options, RecipeResult* result,
                   std::string* error) {
    const PlanSequence& sequence = loaded.plan.sequences[index];
    const SequenceTiming* timing = timingFor(sequence);
    if (!timing) return *error = "no scene of the player shows pictures named " + sequence.format, false;
    const demo::SceneSettings settings = demo::sceneSettingsFor(timing->kind);
    paint::PaintData data;
    if (!paint::loadPaintData(options.outDir, &data, error)) {
        *error += " (the pictures are painted with the production's brush over its paper: build the textures first)";
        return false;
    }
    paint::PainterOptions painterOptions;
    painterOptions.sizeFactor = settings.sizeFactor;
    painterOptions.colorFactor = settings.colorFactor;
    painterOptions.framesPerPicture = timing->framesPerPicture;
    painterOptions.seed = static_cast<std::uint32_t>(index + 1);
    const paint::Painter painter(painterOptions, data);
    // A band is one frame of the player's budget (level 1 one short, so that 20 bands fit the file's limit).
    paint::PainterOptions bandOptions = painterOptions;
    bandOptions.framesPerPicture = 1;
    bandOptions.maxStrokes = {0, paint::kFrameBudget[1], paint::kFrameBudget[2] - 1};
    const paint::Painter bandPainter(bandOptions, data);
    PictureFramer framer(loaded.plan);

    const int count = static_cast<int>(sequence.shots.size());
    std::vector<int> painted = paintedPictures(count, options.quick);
    std::optional<paint::PaintedPicture> previous;
    std::vector<std::size_t> productOf(static_cast<std::size_t>(count));  // index of the stroke file product
    int totalFrames = 0;
    std::size_t next = 0;
    for (int i = 0; i < count; ++i) {
        const std::string name = sequence.pictureName(i + 1);
        if (next < painted.size() && painted[next] == i) {
            ++next;
            toolkit::Image framed;
            if (!framer.frame(sequence.shots[static_cast<std::size_t>(i)], &framed, error)) return false;
            const std::vector<float> region = paintableRegion(sequence, i + 1);
            paint::PaintedPicture picture =
                timing->bands > 0 ? paintInBands(bandPainter, paint::fromRgbBytes(framed), previous ? &*previous : nullptr, timing->bands)
                                  : painter.paintPicture(paint::fromRgbBytes(framed), previous ? &*previous : nullptr,
                                                         region.empty() ? nullptr : &region);
            if (timing->minFramesPerPicture > 0) spreadFinestLevel(&picture.strokes, timing->minFramesPerPicture);
            std::vector<std::uint8_t> bytes = strokes::encodeStrokeFile(picture.strokes[0], picture.strokes[1],
                                                                        picture.strokes[2]);
            if (bytes.size() >= strokes::kStrokeBlockSize)
                return *error = name + ".stroke: " + std::to_string(bytes.size()) + " bytes, too large to play", false;
            const toolkit::Image preview =
                paint::toRgbBytes(paint::resample(painter.screenOf(picture.canvas), kPreviewWidth, kPreviewHeight));
            char note[200];
            std::snprintf(note, sizeof note, "%s: strokes %zu/%zu/%zu, %zu bytes, %d frames to paint, screen PSNR %.1f dB",
                          name.c_str(), picture.strokes[0].size(), picture.strokes[1].size(), picture.strokes[2].size(),
                          bytes.size(), picture.frames(), painter.screenPsnr(picture));
            result->notes.push_back(note);
            totalFrames += framesOnScreen(picture.frames(), settings.minFrameTime);
            productOf[static_cast<std::size_t>(i)] = result->products.size();
            result->products.push_back({"Data/" + name + ".stroke", std::move(bytes)});
            result->products.push_back({"previews/painted/" + name + ".png", toolkit::encodePng(preview)});
            previous = std::move(picture);
        } else {
            // Quick builds: the nearest painted picture before this one stands in for it.
            const std::size_t source = productOf[static_cast<std::size_t>(i - 1)];
            productOf[static_cast<std::size_t>(i)] = source;
            result->products.push_back({"Data/" + name + ".stroke", result->products[source].bytes});
            result->products.push_back({"previews/painted/" + name + ".png", result->products[source + 1].bytes});
            totalFrames += framesOnScreen(previous->frames(), settings.minFrameTime);
        }
    }
    char note[200];
    std::snprintf(note, sizeof note, "sequence %s: %d pictures, %d frames on screen, %.1f s at 60 fps",
                  sequence.format.c_str(), count, totalFrames, totalFrames / kFps);
    result->notes.push_back(note);
    return true;
}

// The stroke counts of a stroke file's three sets (level 3 first); false with `error` naming the file when it
// cannot be read or is not a stroke file the player reads.
bool strokeCounts(const std::string& path, std::array<int, 3>* counts, std::string* error) {
    std::vector<std::uint8_t> bytes;
    if (!toolkit::readWholeFile(path, &bytes, error)) return false;
    strokes::StrokeSet sets[3];
    std::string why;
    if (!strokes::decodeStrokeFile(bytes.data(), bytes.size(), sets, &why)) {
        *error = path + ": not a stroke file the player reads: " + why;
        return false;
    }
    for (std::size_t level = 0; level < 3; ++level) (*counts)[level] = static_cast<int>(sets[level].size());
    return true;
}

// What every picture is painted from, before painting: the framed photos, on one sheet.
void addFramingRecipe(AssetBuilder* builder, const std::shared_ptr<LoadedPlan>& loaded, const std::string& planPath) {
    builder->add({"framing", Stage::Pictures, {"previews/framing.png"},
                  [=](ContentHash* hash) {
                      hash->addFile(planPath);
                      for (const PlanPhoto& photo : loaded->plan.photos) hash->addFile(photo.path);
                  },
                  [=](RecipeResult* result, std::string* error) {
                      if (!loaded->error.empty()) return *error = loaded->error, false;
                      PictureFramer framer(loaded->plan);
                      std::vector<SheetEntry> entries;
                      for (const PlanSequence& sequence : loaded->plan.sequences)
                          for (std::size_t i = 0; i < sequence.shots.size(); ++i) {
                              SheetEntry entry{sequence.pictureName(static_cast<int>(i) + 1), {}};
                              if (!framer.frame(sequence.shots[i], &entry.image, error, true)) return false;
                              entries.push_back(std::move(entry));
                          }
                      result->products.push_back(
                          {"previews/framing.png", toolkit::encodePng(contactSheet(entries, 10, 128))});
                      return true;
                  }});
}

// What sequence `s` is painted from: its shots (photos by content, views, blends), the brush and the paper.
void addSequenceInputs(ContentHash* hash, const ProductionPlan& plan, std::size_t s, const BuildOptions& options) {
    const PlanSequence& sequence = plan.sequences[s];
    hash->add(std::string_view(sequence.format));
    for (const Shot& shot : sequence.shots) {
        for (int photo : {shot.photoA, shot.photoB})
            if (photo >= 0) hash->addFile(plan.photos[static_cast<std::size_t>(photo)].path);
        for (double v : {shot.viewA.x, shot.viewA.y, shot.viewA.zoom, shot.viewB.x, shot.viewB.y, shot.viewB.zoom,
                         shot.blend})
            hash->add(v);
    }
    for (const KeepOut& box : sequence.keepOut)
        for (double v : {double(box.first), double(box.last), box.left, box.top, box.right, box.bottom}) hash->add(v);
    hash->addFile(options.outDir + "/" + paint::kBrushFile);
    hash->addFile(options.outDir + "/" + paint::kPaperFile);
}

// One recipe per sequence. The names of every picture, in order.
std::vector<std::string> addSequenceRecipes(AssetBuilder* builder, const std::shared_ptr<LoadedPlan>& loaded,
                                            const BuildOptions& options) {
    std::vector<std::string> names;
    for (std::size_t s = 0; s < loaded->plan.sequences.size(); ++s) {
        const PlanSequence& sequence = loaded->plan.sequences[s];
        std::vector<std::string> files;
        for (std::size_t i = 0; i < sequence.shots.size(); ++i) {
            const std::string name = sequence.pictureName(static_cast<int>(i) + 1);
            files.push_back("Data/" + name + ".stroke");
            files.push_back("previews/painted/" + name + ".png");
            names.push_back(name);
        }
        builder->add({"pictures " + sequenceLabel(sequence), Stage::Pictures, files,
                      [=](ContentHash* hash) { addSequenceInputs(hash, loaded->plan, s, options); },
                      [=](RecipeResult* result, std::string* error) {
                          return paintSequence(*loaded, s, options, result, error);
                      }});
    }
    return names;
}

// The demo's length at 60 fps, from the stroke files as built.
void addTimingCheck(AssetBuilder* builder, const std::shared_ptr<LoadedPlan>& loaded, const BuildOptions& options) {
    builder->addCheck(Stage::Pictures, [=](std::vector<std::string>* notes, std::string* error) {
        int total = kTitleFrames + kClosingFadeFrames;
        for (const PlanSequence& sequence : loaded->plan.sequences) {
            const SequenceTiming* timing = timingFor(sequence);
            if (!timing) continue;
            int frames = 0;
            for (std::size_t i = 0; i < sequence.shots.size(); ++i) {
                const std::string path =
                    options.outDir + "/Data/" + sequence.pictureName(static_cast<int>(i) + 1) + ".stroke";
                std::array<int, 3> counts{};
                if (!strokeCounts(path, &counts, error)) return false;
                frames += framesOnScreen(paint::framesToComplete(counts),
                                         demo::sceneSettingsFor(timing->kind).minFrameTime);
            }
            total += frames;
            char note[160];
            std::snprintf(note, sizeof note, "timing, %s: %d frames, %.1f s at 60 fps", sequence.format.c_str(),
                          frames, frames / kFps);
            notes->push_back(note);
        }
        char note[160];
        std::snprintf(note, sizeof note,
                      "timing, whole demo: about %d frames, %.1f s at 60 fps (title and closing fade counted as %d "
                      "frames)",
                      total, total / kFps, kTitleFrames + kClosingFadeFrames);
        notes->push_back(note);
        return true;
    });
}

// The contact sheet: every painted picture as the viewer sees it, labelled.
void addContactSheetCheck(AssetBuilder* builder, const std::vector<std::string>& names, const BuildOptions& options) {
    builder->addCheck(Stage::Pictures, [=](std::vector<std::string>* notes, std::string* error) {
        std::vector<SheetEntry> entries;
        for (const std::string& name : names) {
            SheetEntry entry{name, {}};
            const std::string path = options.outDir + "/previews/painted/" + name + ".png";
            if (!loadRgb(path, &entry.image, error)) return false;
            entries.push_back(std::move(entry));
        }
        const std::string sheet = options.outDir + "/contact-sheet.png";
        if (!toolkit::writePng(sheet, contactSheet(entries, 12, 160), error)) return false;
        notes->push_back("contact sheet: " + std::to_string(entries.size()) + " pictures in " + sheet);
        return true;
    });
}

}  // namespace

int framesOnScreen(int framesToComplete, unsigned minFrameTimeMs) {
    const int k = std::max(1, framesToComplete);
    int repeats = 1;
    while ((repeats * k - 1) * 1000.0 / kFps < minFrameTimeMs) ++repeats;
    return repeats * k;
}

void addPictureRecipes(AssetBuilder* builder) {
    const BuildOptions options = builder->options();
    const std::string planPath = options.assetsDir + "/production.txt";
    const std::shared_ptr<LoadedPlan> loaded = loadPlan(planPath);
    addFramingRecipe(builder, loaded, planPath);
    // Without a description the framing recipe reports why; no sequence can be painted.
    if (!loaded->error.empty()) return;
    const std::vector<std::string> names = addSequenceRecipes(builder, loaded, options);
    addTimingCheck(builder, loaded, options);
    addContactSheetCheck(builder, names, options);
}

}  // namespace assets
