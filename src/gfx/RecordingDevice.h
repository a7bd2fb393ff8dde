#pragma once
// A device for tests: the null device (NullDevice.h: the drawing devices' front end, storing and drawing
// nothing) with a record of every call (its name, its arguments in order and, for setTransform, the matrix), so
// tests check exact call sequences, and it can make a chosen call fail to drive failure paths. Every handle,
// argument check and result is the drawing devices': what the player's devices refuse, it refuses. Textures from
// files are decoded as the real devices decode them (a missing or broken file is NotFound); every image reads
// back as transparent black.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "gfx/Driver.h"
#include "gfx/NullDevice.h"

namespace gfx {

struct RecordedCall {
    RecordedCall(std::string callName, std::vector<std::int64_t> callArgs = {})
        : name(std::move(callName)), args(std::move(callArgs)) {}
    std::string name;                 // the operation, as spelled in Device ("setRenderState")
    std::vector<std::int64_t> args;   // numeric arguments in declaration order (handles as numbers)
    std::string text;                 // the string argument, for createTextureFromFile
    Matrix matrix{};                  // setTransform only
    Result result = Ok;               // what the call returned
    // "setRenderState(27, 1)": name and numeric arguments.
    std::string str() const;
};

class RecordingDevice final : public NullDevice {
public:
    explicit RecordingDevice(std::uint32_t backBufferWidth = kScreenMode.width,
                             std::uint32_t backBufferHeight = kScreenMode.height);
    ~RecordingDevice() override;

    // --- recording -----------------------------------------------------------------------------------------
    const std::vector<RecordedCall>& calls() const { return calls_; }
    // The calls as strings (see RecordedCall::str), optionally only those whose name is `only`.
    std::vector<std::string> callStrings(const std::string& only = {}) const;
    std::size_t count(const std::string& name) const;
    void clearCalls() { calls_.clear(); }
    // Makes the `nth` next call (1 = the next one) of operation `name` return `result` without doing anything;
    // with `times` > 1, also the ones after it. The failing call is still recorded.
    void failCall(const std::string& name, int nth = 1, Result result = Fail, int times = 1);

    // --- inspection ----------------------------------------------------------------------------------------
    // Bytes of a vertex buffer (empty for an unknown handle).
    std::vector<std::uint8_t> vertexBufferBytes(VertexBufferId buffer) const;
    // Handles of every kind created and not yet released.
    std::size_t liveObjects() const { return liveHandles(); }

    // --- Device: each call recorded, then checked and done as the drawing devices do it ----------------------
    Result createTexture(std::uint32_t width, std::uint32_t height, std::uint32_t usage, Format format,
                         TextureId* out) override;
    Result createTextureFromFile(const char* path, TextureId* out) override;
    Result fillTexture(TextureId texture, const std::uint8_t* bgra) override;
    Result createOffscreenPlainSurface(std::uint32_t width, std::uint32_t height, Format format,
                                       SurfaceId* out) override;
    Result getSurfaceLevel(TextureId texture, std::uint32_t level, SurfaceId* out) override;
    Result getSurfaceDesc(SurfaceId surface, SurfaceDesc* out) override;
    Result getBackBuffer(SurfaceId* out) override;
    Result createVertexBuffer(std::uint32_t bytes, std::uint32_t usage, std::uint32_t fvf,
                              VertexBufferId* out) override;
    Result lock(VertexBufferId buffer, void** data) override;
    Result unlock(VertexBufferId buffer) override;
    Result createRenderToSurface(std::uint32_t width, std::uint32_t height, Format format, bool depthStencil,
                                 Format depthFormat, RenderToSurfaceId* out) override;
    Result beginRenderToSurface(RenderToSurfaceId helper, SurfaceId surface) override;
    Result endRenderToSurface(RenderToSurfaceId helper) override;
    void release(TextureId texture) override;
    void release(SurfaceId surface) override;
    void release(VertexBufferId buffer) override;
    void release(RenderToSurfaceId helper) override;
    Result setRenderTarget(std::uint32_t index, SurfaceId surface) override;
    Result clear(std::uint32_t flags, ColorWord color, float z, std::uint32_t stencil) override;
    Result beginScene() override;
    Result endScene() override;
    Result present() override;
    Result readPixels(SurfaceId surface, std::uint8_t* bgra) override;
    Result setRenderState(RenderState state, std::uint32_t value) override;
    Result setTextureStageState(std::uint32_t stage, TextureStageState state, std::uint32_t value) override;
    Result setSamplerState(std::uint32_t sampler, SamplerState state, std::uint32_t value) override;
    Result setTexture(std::uint32_t stage, TextureId texture) override;
    Result setTransform(TransformType type, const Matrix& matrix) override;
    Result setStreamSource(std::uint32_t stream, VertexBufferId buffer, std::uint32_t offset,
                           std::uint32_t stride) override;
    Result setFvf(std::uint32_t fvf) override;
    Result drawPrimitive(PrimitiveType type, std::uint32_t startVertex, std::uint32_t primitiveCount) override;

private:
    struct Failure {
        int skip = 0;     // calls to let through first
        int times = 0;    // calls to fail after that
        Result result = Fail;
    };
    // Records `call`; runs `perform` unless the call is to fail. Returns (and records) the result.
    template <class Perform>
    Result record(RecordedCall call, Perform perform);
    template <class Perform>
    void recordRelease(RecordedCall call, Perform perform);

    std::vector<RecordedCall> calls_;
    std::map<std::string, Failure> failures_;
};

// Makes RecordingDevices. Either creation can be refused, to drive the display's retry and failure paths.
class RecordingDriver final : public Driver {
public:
    Result getAdapterDisplayMode(DisplayMode* out) override;
    Result createDevice(VertexProcessing processing, const PresentParameters& parameters,
                        std::unique_ptr<Device>* out) override;

    Result displayModeResult = Ok;
    Result hardwareResult = Ok;
    Result softwareResult = Ok;
    std::vector<VertexProcessing> creations;  // every createDevice attempt, in order
    RecordingDevice* lastDevice = nullptr;    // not owned: the device handed out last
    PresentParameters lastParameters{};
};

}  // namespace gfx
