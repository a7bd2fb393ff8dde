/*
 * Holds the driver, the device and the screen size in one file-level state that the static
 * accessors and the free functions share. A run goes through it in order: attach a driver,
 * initialise the display, then pair beginFrame with endFrame for each picture, and release at the
 * end. The frame functions look the device up through the guarded accessor and do nothing more
 * when there is none.
 */
#include "display/Display.h"

#include "display/Assertion.h"
#include "platform/Reporter.h"

namespace display {

namespace {

struct DisplayState {
    std::unique_ptr<gfx::Driver> driver;
    std::unique_ptr<gfx::Device> device;
    std::uint32_t screenWidth = 0;
    std::uint32_t screenHeight = 0;
    gfx::PresentParameters presentParameters{};
} state;

using gfx::RenderState;
using gfx::SamplerState;
using gfx::TextureStageState;

}  // namespace

// Taking a new driver destroys the one held before; a device already made stays in place.
void Display::attachDriver(std::unique_ptr<gfx::Driver> driver) {
    state.driver = std::move(driver);
}

gfx::Device* Display::getDevice() {
    // The box appears on each call made without a device, so code that only wants to test for one
    // should ask hasDevice.
    if (!state.device) platform::reporter().show("Display", "Direct3D device not initialized.");
    return state.device.get();
}

bool Display::hasDevice() { return state.device != nullptr; }
gfx::Driver* Display::driver() { return state.driver.get(); }
std::uint32_t Display::screenWidth() { return state.screenWidth; }
std::uint32_t Display::screenHeight() { return state.screenHeight; }

gfx::Result initDisplay(const gfx::DisplayMode& mode, gfx::Device** device) {
    if (device) *device = nullptr;
    // The size is stored before anything can fail, so the accessors give the requested size even
    // when no device results.
    state.screenWidth = mode.width;
    state.screenHeight = mode.height;
    if (!state.driver) {
        TESSARY_REPORT("No graphics driver.");
        return gfx::InvalidCall;
    }

    gfx::DisplayMode current{};
    // A failure here returns before the present parameters are touched. The back buffer below
    // takes its size and format from `mode`, not from the mode read here.
    if (gfx::Result r = state.driver->getAdapterDisplayMode(&current); gfx::failed(r)) return r;

    gfx::PresentParameters& p = state.presentParameters;
    // Starts from the defaults again, so that nothing from an earlier initialisation carries over.
    p = gfx::PresentParameters{};
    p.backBufferWidth = mode.width;
    p.backBufferHeight = mode.height;
    p.backBufferFormat = mode.format;
    p.backBufferCount = 1;
    p.multiSampleType = 0;
    p.multiSampleQuality = 0;
    p.swapEffect = 3;  // copy
    p.windowed = false;
    p.enableAutoDepthStencil = true;
    p.autoDepthStencilFormat = gfx::Format::D24S8;
    p.flags = 0;
    p.fullScreenRefreshRate = 0;
    p.presentationInterval = 1;

    if (gfx::failed(state.driver->createDevice(gfx::VertexProcessing::Hardware, p, &state.device))) {
        // Empties the holder whatever the failed attempt left in it, so the software attempt
        // starts clean and hasDevice stays truthful if that fails too.
        state.device.reset();
        if (gfx::failed(state.driver->createDevice(gfx::VertexProcessing::Software, p, &state.device))) {
            state.device.reset();
            TESSARY_REPORT("");
        }
    }
    // When both attempts failed, this lookup adds the guard's box to the assertion just reported,
    // and the function then returns Ok with the caller's pointer still null.
    gfx::Device* d = Display::getDevice();
    if (!d) return gfx::Ok;
    if (device) *device = d;

    // The base state. Only the first two results are looked at: lighting is reported and set-up goes on;
    // a device that refuses depth testing is given up on.
    if (gfx::failed(d->setRenderState(RenderState::Lighting, gfx::value::False))) TESSARY_REPORT("");
    const gfx::Result depth = d->setRenderState(RenderState::ZEnable, gfx::zbuffer::True);
    if (gfx::failed(depth)) return depth;
    d->setRenderState(RenderState::CullMode, gfx::cull::None);
    d->setRenderState(RenderState::ZWriteEnable, gfx::value::True);
    d->setRenderState(RenderState::SpecularEnable, gfx::value::False);
    d->setTextureStageState(0, TextureStageState::ColorArg1, gfx::textureArg::Texture);
    d->setTextureStageState(0, TextureStageState::ColorArg2, gfx::textureArg::Diffuse);
    d->setTextureStageState(0, TextureStageState::ColorOp, gfx::textureOp::Modulate);
    d->setSamplerState(0, SamplerState::MinFilter, gfx::filter::Linear);
    d->setSamplerState(0, SamplerState::MagFilter, gfx::filter::Linear);
    d->setSamplerState(1, SamplerState::MinFilter, gfx::filter::Linear);
    d->setSamplerState(1, SamplerState::MagFilter, gfx::filter::Linear);
    // These factors have no effect until blending is enabled. Constructing a BlendState later
    // replaces them with its own defaults.
    d->setRenderState(RenderState::SrcBlend, gfx::blend::One);
    d->setRenderState(RenderState::DestBlend, gfx::blend::One);
    d->setRenderState(RenderState::Lighting, gfx::value::False);
    d->setRenderState(RenderState::CullMode, gfx::cull::None);
    d->setRenderState(RenderState::ShadeMode, gfx::shade::Gouraud);
    d->setRenderState(RenderState::LocalViewer, gfx::value::False);
    d->setRenderState(RenderState::ScissorTestEnable, gfx::value::False);
    const gfx::Matrix identity = gfx::identityMatrix();
    d->setTransform(gfx::TransformType::World, identity);
    d->setTransform(gfx::TransformType::View, identity);
    d->setTransform(gfx::TransformType::Projection, identity);
    return depth;
}

void beginFrame() {
    gfx::Device* d = Display::getDevice();
    if (!d) return;
    gfx::SurfaceId backBuffer = gfx::SurfaceId::None;
    // A failure here or in the next call is reported, but the frame goes on to the clear.
    if (gfx::failed(d->getBackBuffer(&backBuffer))) TESSARY_REPORT("");
    if (gfx::failed(d->setRenderTarget(0, backBuffer))) TESSARY_REPORT("");
    // Gives back the surface obtained above, once per frame and only after it has been set as the
    // target; None means there is nothing to give back.
    if (backBuffer != gfx::SurfaceId::None) d->release(backBuffer);
    const std::uint32_t flags = gfx::clearFlag::Target | gfx::clearFlag::ZBuffer | gfx::clearFlag::Stencil;
    // A failed clear leaves the scene closed: the matching endFrame then presents nothing.
    if (gfx::succeeded(d->clear(flags, 0x00000000u, 1.0f, 0))) d->beginScene();
}

void endFrame() {
    gfx::Device* d = Display::getDevice();
    if (!d) return;
    if (gfx::succeeded(d->endScene())) d->present();
}

// The device goes first because the driver made it. Resetting an empty pointer does nothing, which
// is what allows a second call; the stored screen size is kept.
void releaseDisplay() {
    state.device.reset();
    state.driver.reset();
}

}  // namespace display
