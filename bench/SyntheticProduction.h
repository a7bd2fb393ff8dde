#pragma once
// A production of a given weight for the whole-run benchmark: the fixture production's textures, sounds and
// font, with every stroke file it names (the three picture sequences) replaced by synthetic strokes of the
// weight asked for. Made in a folder of its own (not in the source tree) the first time it is asked for, and
// kept for later runs (a stamp file names what was made).
//
//   full:    every picture's three stroke sets full: 2,999 strokes per level, 8 to 16 points each
//   typical: level 3: 600 strokes of 4 to 10 points; level 2: 1,500 and level 1: 2,999 of 3 to 8 points
//
// The strokes wander over the whole canvas in steps of about half a stamp, in mid tones (red and green below
// 64, which the opening sequence's colour factor of 2 lifts without wrapping), from the player's own random
// sequence with a fixed seed: every run of the benchmark paints the same pictures.

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "strokes/StrokeFile.h"

namespace bench_support {

enum class Weight { Fixture, Typical, Full };

inline const char* weightName(Weight w) {
    return w == Weight::Full ? "full" : w == Weight::Typical ? "typical" : "fixture";
}

struct SetShape {
    int strokes;
    int minPoints, maxPoints;
};

struct Shape {
    SetShape level3, level2, level1;
};

inline Shape shapeOf(Weight w) {
    if (w == Weight::Full) return {{2999, 8, 16}, {2999, 8, 16}, {2999, 8, 16}};
    return {{600, 4, 10}, {1500, 3, 8}, {2999, 3, 8}};
}

class StrokeRandom {
public:
    explicit StrokeRandom(std::uint32_t seed) : state_(seed) {}
    int next() {  // 0..32767
        state_ = state_ * 214013u + 2531011u;
        return static_cast<int>((state_ >> 16) & 0x7FFF);
    }
    float unit() { return static_cast<float>(next()) / 32767.0f; }
    int between(int low, int high) { return low + next() % (high - low + 1); }

private:
    std::uint32_t state_;
};

// One level's strokes; `step` is the distance between points in canvas pixels.
inline strokes::StrokeSet makeSet(const SetShape& shape, float step, StrokeRandom& random) {
    strokes::StrokeSet set(static_cast<std::size_t>(shape.strokes));
    for (strokes::StrokeRecord& record : set) {
        const int red = random.between(10, 60), green = random.between(10, 60), blue = random.between(60, 200);
        record.color = surfaces::Color{0xFF000000u | static_cast<std::uint32_t>(red) << 16 |
                                       static_cast<std::uint32_t>(green) << 8 | static_cast<std::uint32_t>(blue)};
        float x = random.unit() * 512.0f, y = random.unit() * 256.0f;
        float angle = random.unit() * 6.2831853f;
        const int points = random.between(shape.minPoints, shape.maxPoints);
        for (int p = 0; p < points; ++p) {
            record.points.push_back({x, y});
            angle += (random.unit() - 0.5f) * 0.8f;
            x += std::cos(angle) * step;
            y += std::sin(angle) * step;
        }
    }
    return set;
}

// The folder that holds Data/ for `weight` (made when missing), or the fixture production itself.
inline std::string productionFolder(Weight weight, const std::string& fixture, std::string* error) {
    namespace fs = std::filesystem;
    if (weight == Weight::Fixture) return fixture;
    const fs::path root = fs::temp_directory_path() / (std::string("tessary-bench-") + weightName(weight));
    const fs::path stamp = root / "made-v1";
    if (fs::exists(stamp)) return root.string();
    std::fprintf(stderr, "making the %s-weight production in %s ...\n", weightName(weight), root.c_str());
    std::error_code ec;
    fs::remove_all(root, ec);
    fs::create_directories(root / "Data");
    StrokeRandom random(12345);
    const Shape shape = shapeOf(weight);
    for (const auto& entry : fs::directory_iterator(fs::path(fixture) / "Data")) {
        const fs::path target = root / "Data" / entry.path().filename();
        if (entry.path().extension() != ".stroke") {
            fs::copy_file(entry.path(), target, ec);
            continue;
        }
        strokes::StrokeSet sets[3] = {makeSet(shape.level3, 32.4f, random), makeSet(shape.level2, 10.8f, random),
                                      makeSet(shape.level1, 2.7f, random)};
        strokes::WriteResult written = strokes::writeStrokeFile(target.string(), sets[0], sets[1], sets[2]);
        // A file must stay under the stroke block's size: drop points from the longest strokes until it does.
        for (std::size_t trim = 0; !written.ok && trim < sets[0].size(); ++trim) {
            for (auto& set : sets)
                if (set[trim].points.size() > 2) set[trim].points.resize(set[trim].points.size() - 2);
            written = strokes::writeStrokeFile(target.string(), sets[0], sets[1], sets[2]);
        }
        if (!written.ok) {
            *error = written.error;
            return {};
        }
    }
    std::ofstream(stamp) << weightName(weight) << "\n";
    return root.string();
}

}  // namespace bench_support
