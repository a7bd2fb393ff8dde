/*
 * Produces a painted frame and a sound mix from fixed inputs, so that two builds can be compared
 * on equal terms. For the picture, one quad is recoloured, textured, blended and placed again and
 * again, first into a canvas texture and then onto the back buffer, while checked device calls
 * that fail are counted rather than ending the run. For the sound, a table of timed events is
 * applied block by block between offline renders. The two halves share no state.
 */
#include "CheckScene.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "display/Display.h"
#include "gfx/Device.h"
#include "gfx/Matrix.h"
#include "gfx/ReadBack.h"
#include "sound/AudioFormat.h"
#include "sound/SoundSystem.h"

namespace webcheck {

namespace {

namespace op = gfx::textureOp;
namespace arg = gfx::textureArg;

// Keeps a reference to the device, which must outlive it, since the destructor releases the quad
// there. The vertex stream and format bound in the constructor serve every draw.
class Painter {
public:
    explicit Painter(gfx::Device& device) : d_(device) {
        // 128 bytes are four vertices of 32 bytes, the stride given below; colors() copies exactly
        // that many.
        d_.createVertexBuffer(128, gfx::usage::WriteOnly, gfx::fvf::Brush, &quad_);
        d_.setStreamSource(0, quad_, 0, 32);
        d_.setFvf(gfx::fvf::Brush);
    }
    ~Painter() { d_.release(quad_); }

    // Rewrites the whole quad, corners in triangle strip order: a and b at y = 1, then c and e at
    // y = -1. The colours stay for all draws until the next call.
    void colors(std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t e) {
        const gfx::Vertex v[4] = {{-1, 1, 0, a, 0, 0, 0, 0}, {1, 1, 0, b, 1, 0, 1, 0}, {-1, -1, 0, c, 0, 1, 0, 1},
                                  {1, -1, 0, e, 1, 1, 1, 1}};
        void* data = nullptr;
        // On failure the quad keeps its former contents and painting goes on, with one more
        // refusal counted.
        if (gfx::failed(d_.lock(quad_, &data))) return refuse();
        std::memcpy(data, v, sizeof v);
        d_.unlock(quad_);
    }
    void stage(std::uint32_t o, std::uint32_t a1, std::uint32_t a2) {
        d_.setTextureStageState(0, gfx::TextureStageState::ColorOp, o);
        d_.setTextureStageState(0, gfx::TextureStageState::ColorArg1, a1);
        d_.setTextureStageState(0, gfx::TextureStageState::ColorArg2, a2);
    }
    void blend(bool on, std::uint32_t src, std::uint32_t dest) {
        d_.setRenderState(gfx::RenderState::AlphaBlendEnable, on);
        d_.setRenderState(gfx::RenderState::SrcBlend, src);
        d_.setRenderState(gfx::RenderState::DestBlend, dest);
    }
    void draw(const gfx::Matrix& world) {
        d_.setTransform(gfx::TransformType::World, world);
        if (gfx::failed(d_.drawPrimitive(gfx::PrimitiveType::TriangleStrip, 0, 2))) refuse();
    }
    void refuse() { ++frame_.refused; }

    // Order matters throughout: the canvas pass must end before the back buffer samples the
    // canvas, and the pixels are read before the textures are released.
    CheckFrame paint(const std::string& data) {
        gfx::TextureId brush = gfx::TextureId::None, small = gfx::TextureId::None, paper = gfx::TextureId::None;
        if (gfx::failed(d_.createTextureFromFile((data + "/Data/brushA1.tga").c_str(), &brush))) refuse();
        if (gfx::failed(d_.createTextureFromFile((data + "/Data/canvas.jpg").c_str(), &paper))) refuse();
        // A 32 x 32 brush filled from memory: the BGRA upload path.
        if (gfx::failed(d_.createTexture(32, 32, 0, gfx::Format::A8R8G8B8, &small))) refuse();
        std::vector<std::uint8_t> bgra(32 * 32 * 4);
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x) {
                std::uint8_t* p = &bgra[(y * 32 + x) * 4];
                const int dx = x - 16, dy = y - 16;
                p[0] = static_cast<std::uint8_t>(x * 8);
                p[1] = static_cast<std::uint8_t>(y * 8);
                p[2] = 200;
                // The alpha fades from the centre and is 0 from radius 15 outwards. At dx = 10, dy
                // = 5 the squared distance is 125, giving 130; the limit of 225 keeps the
                // difference from going below 31.
                p[3] = static_cast<std::uint8_t>(dx * dx + dy * dy < 225 ? 255 - (dx * dx + dy * dy) : 0);
            }
        if (gfx::failed(d_.fillTexture(small, bgra.data()))) refuse();

        gfx::TextureId canvas = gfx::TextureId::None;
        if (gfx::failed(d_.createTexture(512, 256, gfx::usage::RenderTarget, gfx::Format::A8R8G8B8, &canvas))) refuse();
        gfx::RenderToSurfaceId pass = gfx::RenderToSurfaceId::None;
        d_.createRenderToSurface(512, 256, gfx::Format::A8R8G8B8, false, gfx::Format::D16, &pass);
        d_.setSamplerState(0, gfx::SamplerState::MinFilter, gfx::filter::Linear);
        d_.setSamplerState(0, gfx::SamplerState::MagFilter, gfx::filter::Linear);
        // Maps canvas pixels to -1..1 with y turned over: (0, 0) goes to (-1, 1) and (512, 256) to
        // (1, -1), as the factors are 1/256 and -1/128.
        const gfx::Matrix canvasView =
            gfx::multiply(gfx::translationMatrix(-256, -128, 0), gfx::scalingMatrix(0.00390625f, -0.0078125f, 1));
        // A fixed seed and unsigned arithmetic that wraps give the same strokes in every build.
        // The first step makes 19010012, whose upper bits are 290, so next() returns about
        // 0.00885.
        std::uint32_t random = 77;
        auto next = [&] {
            random = random * 214013u + 2531011u;
            return static_cast<float>((random >> 16) & 0x7FFF) / 32767.0f;
        };
        for (int frame = 0; frame < 2; ++frame) {
            gfx::SurfaceId surface = gfx::SurfaceId::None;
            d_.getSurfaceLevel(canvas, 0, &surface);
            if (gfx::failed(d_.beginRenderToSurface(pass, surface))) refuse();
            d_.release(surface);
            // Only the first frame clears, so the second adds 90 further strokes over the first
            // 90; the generator runs on between them.
            if (frame == 0) d_.clear(gfx::clearFlag::Target, 0, 1.0f, 0);
            d_.setTransform(gfx::TransformType::View, canvasView);
            stage(op::BlendDiffuseAlpha, arg::Diffuse, arg::Texture);
            blend(true, gfx::blend::SrcAlpha, gfx::blend::InvSrcAlpha);
            for (int stroke = 0; stroke < 90; ++stroke) {
                d_.setTexture(0, stroke % 5 == 4 ? small : brush);
                // The product is at most 0xFFFFFF, so it cannot reach the alpha byte 0xE6. The
                // masks below have a zero top byte too, so all four corners share that alpha.
                const std::uint32_t base = 0xE6000000u | static_cast<std::uint32_t>(next() * 0xFFFFFF);
                colors(base, base ^ 0x00203010u, base ^ 0x00100820u, base ^ 0x00081808u);
                // The quad spans -1 to 1, so this is half an edge: 32.4 gives a stamp 64.8 pixels
                // wide.
                const float size = stroke % 3 == 0 ? 32.4f : stroke % 3 == 1 ? 10.8f : 2.7f;
                // Colour, x and y are drawn in this order; another order or an extra draw would
                // change all later strokes.
                const float x = next() * 512, y = next() * 256;  // many cross the canvas's edges
                for (int i = 0; i < 8; ++i)
                    draw(gfx::multiply(gfx::multiply(gfx::scalingMatrix(size, size, 1), gfx::rotationZMatrix(float(i))),
                                       gfx::translationMatrix(x + 3.0f * i, y + 1.5f * i, 0)));
            }
            if (gfx::failed(d_.endRenderToSurface(pass))) refuse();

            display::beginFrame();
            // With view and world both identity, the quad's own -1..1 corners are used unscaled
            // for the two full layers, paper first and canvas over it.
            d_.setTransform(gfx::TransformType::View, gfx::identityMatrix());
            blend(false, gfx::blend::SrcColor, gfx::blend::InvSrcColor);
            stage(op::Modulate, arg::Texture, arg::Current);
            d_.setTexture(0, paper);
            colors(0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu);
            draw(gfx::identityMatrix());
            blend(true, gfx::blend::SrcColor, gfx::blend::InvSrcColor);
            d_.setTexture(0, canvas);
            colors(0xF0F0F0F0u, 0xF0F0F0F0u, 0xF0F0F0F0u, 0xF0F0F0F0u);
            draw(gfx::identityMatrix());
            display::endFrame();
        }
        frame_.canvas = gfx::readTexturePixels(d_, canvas);
        frame_.back = gfx::readBackBufferPixels(d_);
        d_.setTexture(0, gfx::TextureId::None);
        d_.release(pass);
        for (gfx::TextureId t : {canvas, small, paper, brush}) d_.release(t);
        return frame_;
    }

private:
    gfx::Device& d_;
    gfx::VertexBufferId quad_ = gfx::VertexBufferId::None;
    // Refusals gather here over the painter's life, so a second paint() would add to the first
    // one's count.
    CheckFrame frame_;
};

// The production's sounds by their file names, in the order of the player's sound table.
constexpr const char* kSounds[] = {"nature_1.mp3", "suhina.mp3", "henki.mp3", "exp.mp3",
                                   "naputus1a.mp3", "naputus2.mp3", "loveyou.mp3", "welove.mp3"};

}  // namespace

// Without a device the pictures are empty and refused is 1, so a caller that tests only the count
// still sees the failure. The painter is gone on return, so its quad is released before the caller
// takes the display down.
CheckFrame paintCheckFrame(const std::string& dataFolder) {
    gfx::Device* device = display::Display::getDevice();
    if (!device) return CheckFrame{{}, {}, 1};
    Painter painter(*device);
    return painter.paint(dataFolder);
}

// Returns two floats per frame. `error` is written only when something could not be made.
std::vector<float> mixCheckSounds(const std::string& dataFolder, std::size_t frames, std::string* error) {
    std::unique_ptr<sound::SoundSystem> system;
    if (sound::SoundSystem::create(&system) != sound::Ok || system->init(100, sound::OutputMode::Offline) != sound::Ok) {
        *error = "no sound system";
        return {};
    }
    sound::Sound* sounds[8] = {};
    for (int i = 0; i < 8; ++i) {
        const std::string path = dataFolder + "/Data/" + kSounds[i];
        if (system->createSound(path.c_str(), &sounds[i]) != sound::Ok) {
            *error = system->lastError();
            return {};
        }
    }
    sounds[0]->setLoopCount(-1);
    sounds[2]->setLoopCount(-1);
    // Plays start at these frames of the mix, with these volumes later (a block of 735 frames is one video frame
    // at 60 fps, as capture mixes).
    struct Event {
        std::size_t block;
        int sound;
        float volume;  // < 0: a new play; else the volume of that sound's play
    };
    // A volume entry needs an earlier play of the same sound, which fills its channel; in block 0
    // the play of sound 2 therefore stands before its volume. The last entry's 0.0 is not
    // negative, so it silences sound 0 instead of starting it. Block 150 begins at frame 110250,
    // and a shorter mix never reaches it.
    const Event events[] = {{0, 2, -1}, {0, 2, 0.5f}, {10, 0, -1}, {30, 3, -1}, {45, 4, -1}, {60, 0, 0.3f},
                            {70, 5, -1}, {90, 6, -1},  {100, 2, 0.2f}, {110, 7, -1}, {120, 1, -1}, {150, 0, 0.0f}};
    sound::Channel channels[8];
    std::vector<float> mix(frames * 2);
    constexpr std::size_t kBlock = 735;
    for (std::size_t block = 0, done = 0; done < frames; ++block) {
        // Events are applied before their block is rendered, so they take effect from its first
        // frame.
        for (const Event& e : events) {
            if (e.block != block) continue;
            if (e.volume < 0)
                system->playSound(sounds[e.sound], &channels[e.sound]);
            else
                channels[e.sound].setVolume(e.volume);
        }
        // The last block is cut to what remains: 1000 frames are rendered as 735 and 265. The
        // offset is doubled because `done` counts frames, not floats.
        const std::size_t n = std::min(kBlock, frames - done);
        system->renderFrames(n, mix.data() + done * 2);
        done += n;
    }
    return mix;
}

}  // namespace webcheck
