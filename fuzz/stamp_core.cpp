// A differential fuzz target for the stamp core (src/raster): random targets, textures, states, clip rectangles
// and quads (or triangles), drawn once by the portable pixel loops and once by the AVX2 ones. Both must give the
// same pixels, and neither may write outside the target or the clip rectangle: the target sits in a larger
// block whose guard words (before it, after it and in the padding of every row) must come out untouched, and
// pixels outside the clip must keep the background. Textures are exactly as large as they say, so the
// sanitizers catch any read past them.
//
// Corners are either near the target (where pixels are drawn) or any float at all (huge, infinite, not a
// number), which the core must skip or draw without harm. Where the CPU has no AVX2 only the guards are checked.

#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "raster/Raster.h"

namespace {

constexpr std::uint32_t kGuard = 0xDEADBEEFu;
constexpr int kGuardWords = 16;

std::uint32_t nextNoise(std::uint32_t& state) {
    state = state * 1664525u + 1013904223u;
    return state;
}

// A target of `width` x `height` words at `stride`, inside a block with guard words around and between rows.
struct GuardedTarget {
    GuardedTarget(int width, int height, int stride, std::uint32_t seed)
        : width(width), height(height), stride(stride),
          block(std::size_t(stride) * std::size_t(height) + 2 * kGuardWords, kGuard) {
        std::uint32_t state = seed;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) at(x, y) = nextNoise(state);
    }
    std::size_t index(int x, int y) const { return kGuardWords + std::size_t(y) * std::size_t(stride) + std::size_t(x); }
    std::uint32_t& at(int x, int y) { return block[index(x, y)]; }
    raster::Target target() { return {&block[kGuardWords], width, height, stride}; }
    bool guardsIntact() const {
        for (std::size_t i = 0; i < block.size(); ++i) {
            const std::size_t inside = i - kGuardWords;
            const bool pixel = i >= std::size_t(kGuardWords) && inside < std::size_t(stride) * std::size_t(height) &&
                               int(inside % std::size_t(stride)) < width;
            if (!pixel && block[i] != kGuard) return false;
        }
        return true;
    }
    int width, height, stride;
    std::vector<std::uint32_t> block;
};

// A texture of exactly its rows: noise, or one colour with an alpha shape (a brush).
struct FuzzTexture {
    std::vector<std::uint32_t> pixels;
    std::vector<std::uint32_t> footprints;
    raster::Texture texture;
};

void makeTexture(FuzzedDataProvider& in, FuzzTexture* out, bool* isBrush) {
    const int kind = in.ConsumeIntegralInRange<int>(0, 3);  // none, noise, brush, brush with footprints
    *isBrush = kind >= 2;
    if (kind == 0) return;
    int width, height;
    if (*isBrush) {
        width = 1 << in.ConsumeIntegralInRange<int>(0, 6);
        height = 1 << in.ConsumeIntegralInRange<int>(0, 6);
    } else {
        width = in.ConsumeIntegralInRange<int>(1, 40);
        height = in.ConsumeIntegralInRange<int>(1, 40);
    }
    const int stride = width + in.ConsumeIntegralInRange<int>(0, 3);
    std::uint32_t state = in.ConsumeIntegral<std::uint32_t>();
    const std::uint32_t color = in.ConsumeIntegral<std::uint32_t>() & 0x00FFFFFFu;
    // The last row ends at the texture's width: nothing after it is allocated.
    out->pixels.assign(std::size_t(stride) * std::size_t(height - 1) + std::size_t(width), 0);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const std::uint32_t noise = nextNoise(state);
            out->pixels[std::size_t(y) * std::size_t(stride) + std::size_t(x)] =
                *isBrush ? (noise & 0xFF000000u) | color : noise;
        }
    out->texture = {out->pixels.data(), width, height, stride};
    if (kind == 3 && stride == width) {
        out->footprints.assign(out->pixels.size(), 0);
        std::uint32_t oneColor = 0;
        if (raster::describeOneColor(out->texture, out->footprints.data(), &oneColor)) {
            out->texture.footprints = out->footprints.data();
            out->texture.color = oneColor;
        }
    }
}

raster::DrawState makeState(FuzzedDataProvider& in, const raster::Texture& texture, bool isBrush) {
    if (isBrush && in.ConsumeBool()) return raster::paintingState(texture);  // what the painting draws most
    raster::DrawState state;
    state.texture = texture;
    state.colorOp = static_cast<raster::ColorOp>(in.ConsumeIntegralInRange<int>(0, 4));
    state.arg1 = in.ConsumeBool() ? raster::ColorArg::Texture : raster::ColorArg::Diffuse;
    state.arg2 = in.ConsumeBool() ? raster::ColorArg::Texture : raster::ColorArg::Diffuse;
    state.blend = in.ConsumeBool();
    state.srcBlend = static_cast<raster::BlendFactor>(in.ConsumeIntegralInRange<int>(1, 11));
    state.destBlend = static_cast<raster::BlendFactor>(in.ConsumeIntegralInRange<int>(1, 11));
    state.minFilter = in.ConsumeBool() ? raster::Filter::Linear : raster::Filter::Point;
    state.magFilter = in.ConsumeBool() ? raster::Filter::Linear : raster::Filter::Point;
    state.addressU = in.ConsumeBool() ? raster::Address::Wrap : raster::Address::Clamp;
    state.addressV = in.ConsumeBool() ? raster::Address::Wrap : raster::Address::Clamp;
    return state;
}

// A coordinate near the target (most pixels drawn there), or any float.
float coordinate(FuzzedDataProvider& in, int extent) {
    if (in.ConsumeIntegralInRange<int>(0, 7) != 0) return in.ConsumeFloatingPointInRange(-16.0f, float(extent) + 16.0f);
    return in.ConsumeFloatingPoint<float>();
}

float texel(FuzzedDataProvider& in) {
    if (in.ConsumeIntegralInRange<int>(0, 7) != 0) return in.ConsumeFloatingPointInRange(-3.0f, 3.0f);
    return in.ConsumeFloatingPoint<float>();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider in(data, size);
    const int width = in.ConsumeIntegralInRange<int>(1, 80);
    const int height = in.ConsumeIntegralInRange<int>(1, 80);
    const int stride = width + in.ConsumeIntegralInRange<int>(0, 8);
    const std::uint32_t seed = in.ConsumeIntegral<std::uint32_t>();
    FuzzTexture texture;
    bool isBrush = false;
    makeTexture(in, &texture, &isBrush);
    const raster::DrawState state = makeState(in, texture.texture, isBrush);
    raster::Rect clip{0, 0, width, height};
    const bool clipped = in.ConsumeBool();
    if (clipped) {
        clip.x0 = in.ConsumeIntegralInRange<int>(-8, width + 8);
        clip.y0 = in.ConsumeIntegralInRange<int>(-8, height + 8);
        clip.x1 = in.ConsumeIntegralInRange<int>(-8, width + 8);
        clip.y1 = in.ConsumeIntegralInRange<int>(-8, height + 8);
    }

    const bool triangles = in.ConsumeBool();
    std::vector<raster::Quad> quads;
    std::vector<raster::FloatTriangle> floatTriangles;
    const int count = in.ConsumeIntegralInRange<int>(1, 24);
    for (int i = 0; i < count && in.remaining_bytes() > 0; ++i) {
        if (!triangles) {
            raster::Quad q;
            for (raster::Vertex& v : q.corner) {
                v.x = coordinate(in, width);
                v.y = coordinate(in, height);
                v.color = in.ConsumeIntegral<std::uint32_t>();
                v.u = texel(in);
                v.v = texel(in);
            }
            quads.push_back(q);
        } else {
            raster::FloatTriangle t;
            for (raster::FloatVertex& v : t.corner) {
                v.x = coordinate(in, width);
                v.y = coordinate(in, height);
                // Channels from 0 to 1, as a clipper makes them.
                for (float& c : v.color) c = in.ConsumeProbability<float>();
                v.u = texel(in);
                v.v = texel(in);
            }
            floatTriangles.push_back(t);
        }
    }

    auto draw = [&](GuardedTarget& image, raster::Simd simd) {
        if (triangles) {
            raster::drawTriangles(image.target(), state, floatTriangles.data(), floatTriangles.size(), clip, simd);
        } else {
            raster::drawQuads(image.target(), state, quads.data(), quads.size(), clip, simd);
        }
    };
    const GuardedTarget background(width, height, stride, seed);
    GuardedTarget portable = background;
    draw(portable, raster::Simd::Portable);
    if (!portable.guardsIntact()) __builtin_trap();
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const bool inside = x >= clip.x0 && x < clip.x1 && y >= clip.y0 && y < clip.y1;
            if (!inside && portable.block[portable.index(x, y)] != background.block[background.index(x, y)])
                __builtin_trap();
        }
    if (raster::simdAvailable(raster::Simd::Avx2)) {
        GuardedTarget avx2 = background;
        draw(avx2, raster::Simd::Avx2);
        if (avx2.block != portable.block) __builtin_trap();
    }
    return 0;
}
