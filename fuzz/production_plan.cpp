// Fuzzes the asset builder's production description parser (tools/assets/ProductionPlan) with arbitrary text.
// A refusal must name the file; an accepted plan must keep every promise the builder relies on: every picture
// of every sequence given, photos that exist and lie under the photo root, views inside their ranges, a blend
// strictly between its ends, and names that the format makes without a path in them.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>

#include "ProductionPlan.h"

namespace {

bool inRange(const assets::View& v) {
    return v.x >= 0 && v.x <= 1 && v.y >= 0 && v.y <= 1 && v.zoom >= 1 && v.zoom <= 8;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > 1 << 16) return 0;  // long plans only repeat what short ones reach
    const std::string text(reinterpret_cast<const char*>(data), size);
    assets::ProductionPlan plan;
    std::string error;
    if (!assets::parsePlan(text, "plan.txt", &plan, &error)) {
        if (error.rfind("plan.txt", 0) != 0 || !plan.photos.empty() || !plan.sequences.empty()) __builtin_trap();
        return 0;
    }
    const int photos = static_cast<int>(plan.photos.size());
    for (const assets::PlanPhoto& photo : plan.photos)
        if (photo.path.rfind(assets::kPhotoRoot, 0) != 0 || photo.path.find("/../") != std::string::npos)
            __builtin_trap();
    for (const assets::PlanSequence& sequence : plan.sequences) {
        if (sequence.shots.empty() || sequence.shots.size() > 999) __builtin_trap();
        for (std::size_t p = 0; p < sequence.shots.size(); ++p) {
            const assets::Shot& shot = sequence.shots[p];
            if (shot.photoA < 0 || shot.photoA >= photos || !inRange(shot.viewA)) __builtin_trap();
            if (shot.photoB != -1 && (shot.photoB < 0 || shot.photoB >= photos || !inRange(shot.viewB)))
                __builtin_trap();
            if (shot.photoB != -1 ? !(shot.blend > 0 && shot.blend < 1) : shot.blend != 0) __builtin_trap();
            const std::string name = sequence.pictureName(static_cast<int>(p) + 1);
            if (name.empty() || name.find('/') != std::string::npos) __builtin_trap();
        }
    }
    return 0;
}
