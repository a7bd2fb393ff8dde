#include "PictureRecipes.h"

#include <memory>

#include "ContactSheet.h"
#include "OutputFile.h"
#include "PictureFramer.h"
#include "ProductionPlan.h"

namespace assets {

namespace {

struct LoadedPlan {
    ProductionPlan plan;
    std::string error;  // when the description could not be read
};

std::shared_ptr<LoadedPlan> loadPlan(const std::string& path) {
    auto loaded = std::make_shared<LoadedPlan>();
    std::vector<std::uint8_t> bytes;
    if (!readWholeFile(path, &bytes)) loaded->error = path + ": cannot be read";
    else parsePlan(std::string(bytes.begin(), bytes.end()), path, &loaded->plan, &loaded->error);
    return loaded;
}

}  // namespace

void addPictureRecipes(AssetBuilder* builder) {
    const std::string planPath = builder->options().assetsDir + "/production.txt";
    const std::shared_ptr<LoadedPlan> loaded = loadPlan(planPath);
    auto addPlanInputs = [=](ContentHash* hash) {
        hash->addFile(planPath);
        for (const PlanPhoto& photo : loaded->plan.photos) hash->addFile(photo.path);
    };

    // What every picture is painted from, before painting: the framed photos.
    builder->add({"framing", Stage::Pictures, {"previews/framing.png"}, addPlanInputs,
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
                      result->products.push_back({"previews/framing.png", encodePng(contactSheet(entries, 10, 128))});
                      return true;
                  }});
}

}  // namespace assets
