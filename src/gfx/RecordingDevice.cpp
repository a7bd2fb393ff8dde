#include "gfx/RecordingDevice.h"

#include <algorithm>
#include <cstring>

namespace gfx {

namespace {
std::int64_t num(TextureId id) { return static_cast<std::int64_t>(id); }
std::int64_t num(SurfaceId id) { return static_cast<std::int64_t>(id); }
std::int64_t num(VertexBufferId id) { return static_cast<std::int64_t>(id); }
std::int64_t num(RenderToSurfaceId id) { return static_cast<std::int64_t>(id); }
template <class E> std::int64_t num(E e) { return static_cast<std::int64_t>(e); }
}  // namespace

std::string RecordedCall::str() const {
    std::string s = name + "(";
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (i) s += ", ";
        s += std::to_string(args[i]);
    }
    if (!text.empty()) s += (args.empty() ? "\"" : ", \"") + text + "\"";
    return s + ")";
}

RecordingDevice::RecordingDevice() = default;

std::vector<std::string> RecordingDevice::callStrings(const std::string& only) const {
    std::vector<std::string> out;
    for (const RecordedCall& c : calls_)
        if (only.empty() || c.name == only) out.push_back(c.str());
    return out;
}

std::size_t RecordingDevice::count(const std::string& name) const {
    return static_cast<std::size_t>(
        std::count_if(calls_.begin(), calls_.end(), [&](const RecordedCall& c) { return c.name == name; }));
}

void RecordingDevice::failCall(const std::string& name, int nth, Result result, int times) {
    failures_[name] = Failure{nth - 1, times, result};
}

Result RecordingDevice::record(RecordedCall call) {
    auto it = failures_.find(call.name);
    if (it != failures_.end()) {
        Failure& f = it->second;
        if (f.skip > 0) {
            --f.skip;
        } else {
            call.result = f.result;
            if (--f.times <= 0) failures_.erase(it);
        }
    }
    calls_.push_back(std::move(call));
    return calls_.back().result;
}

std::vector<std::uint8_t> RecordingDevice::vertexBufferBytes(VertexBufferId buffer) const {
    auto it = vertexBuffers_.find(static_cast<std::uint32_t>(buffer));
    return it == vertexBuffers_.end() ? std::vector<std::uint8_t>{} : it->second;
}

std::size_t RecordingDevice::liveObjects() const {
    return textures_.size() + surfaces_.size() + vertexBuffers_.size() + renderToSurfaces_.size();
}

Result RecordingDevice::createTexture(std::uint32_t width, std::uint32_t height, std::uint32_t usage,
                                      Format format, TextureId* out) {
    Result r = record({"createTexture", {width, height, usage, num(format)}});
    if (failed(r)) return r;
    const std::uint32_t id = nextId_++;
    textures_[id] = {width, height};
    *out = TextureId{id};
    return Ok;
}

Result RecordingDevice::createTextureFromFile(const char* path, TextureId* out) {
    RecordedCall call{"createTextureFromFile", {}};
    call.text = path ? path : "";
    Result r = record(std::move(call));
    if (failed(r)) return r;
    const std::uint32_t id = nextId_++;
    textures_[id] = {64, 64};
    *out = TextureId{id};
    return Ok;
}

Result RecordingDevice::fillTexture(TextureId texture, const std::uint8_t* bgra) {
    Result r = record({"fillTexture", {num(texture)}});
    if (failed(r)) return r;
    return bgra && textures_.count(static_cast<std::uint32_t>(texture)) ? Ok : InvalidCall;
}

Result RecordingDevice::createOffscreenPlainSurface(std::uint32_t width, std::uint32_t height, Format format,
                                                    SurfaceId* out) {
    Result r = record({"createOffscreenPlainSurface", {width, height, num(format)}});
    if (failed(r)) return r;
    const std::uint32_t id = nextId_++;
    surfaces_[id] = {width, height};
    *out = SurfaceId{id};
    return Ok;
}

Result RecordingDevice::getSurfaceLevel(TextureId texture, std::uint32_t level, SurfaceId* out) {
    Result r = record({"getSurfaceLevel", {num(texture), level}});
    if (failed(r)) return r;
    auto it = textures_.find(static_cast<std::uint32_t>(texture));
    if (it == textures_.end() || level != 0) return InvalidCall;
    const std::uint32_t id = nextId_++;
    surfaces_[id] = it->second;
    *out = SurfaceId{id};
    return Ok;
}

Result RecordingDevice::getSurfaceDesc(SurfaceId surface, SurfaceDesc* out) {
    Result r = record({"getSurfaceDesc", {num(surface)}});
    if (failed(r)) return r;
    auto it = surfaces_.find(static_cast<std::uint32_t>(surface));
    if (it == surfaces_.end()) return InvalidCall;
    *out = SurfaceDesc{Format::A8R8G8B8, it->second.width, it->second.height};
    return Ok;
}

Result RecordingDevice::getBackBuffer(SurfaceId* out) {
    Result r = record({"getBackBuffer", {}});
    if (failed(r)) return r;
    const std::uint32_t id = nextId_++;
    surfaces_[id] = {backBufferWidth, backBufferHeight};
    *out = SurfaceId{id};
    return Ok;
}

Result RecordingDevice::createVertexBuffer(std::uint32_t bytes, std::uint32_t usage, std::uint32_t fvf,
                                           VertexBufferId* out) {
    Result r = record({"createVertexBuffer", {bytes, usage, fvf}});
    if (failed(r)) return r;
    const std::uint32_t id = nextId_++;
    vertexBuffers_[id] = std::vector<std::uint8_t>(bytes, 0);
    *out = VertexBufferId{id};
    return Ok;
}

Result RecordingDevice::lock(VertexBufferId buffer, void** data) {
    Result r = record({"lock", {num(buffer)}});
    if (failed(r)) return r;
    auto it = vertexBuffers_.find(static_cast<std::uint32_t>(buffer));
    if (it == vertexBuffers_.end()) return InvalidCall;
    *data = it->second.data();
    return Ok;
}

Result RecordingDevice::unlock(VertexBufferId buffer) {
    return record({"unlock", {num(buffer)}});
}

Result RecordingDevice::createRenderToSurface(std::uint32_t width, std::uint32_t height, Format format,
                                              bool depthStencil, Format depthFormat, RenderToSurfaceId* out) {
    Result r = record({"createRenderToSurface", {width, height, num(format), depthStencil, num(depthFormat)}});
    if (failed(r)) return r;
    const std::uint32_t id = nextId_++;
    renderToSurfaces_[id] = {width, height};
    *out = RenderToSurfaceId{id};
    return Ok;
}

Result RecordingDevice::beginRenderToSurface(RenderToSurfaceId helper, SurfaceId surface) {
    return record({"beginRenderToSurface", {num(helper), num(surface)}});
}

Result RecordingDevice::endRenderToSurface(RenderToSurfaceId helper) {
    return record({"endRenderToSurface", {num(helper)}});
}

void RecordingDevice::release(TextureId texture) {
    record({"releaseTexture", {num(texture)}});
    textures_.erase(static_cast<std::uint32_t>(texture));
}

void RecordingDevice::release(SurfaceId surface) {
    record({"releaseSurface", {num(surface)}});
    surfaces_.erase(static_cast<std::uint32_t>(surface));
}

void RecordingDevice::release(VertexBufferId buffer) {
    record({"releaseVertexBuffer", {num(buffer)}});
    vertexBuffers_.erase(static_cast<std::uint32_t>(buffer));
}

void RecordingDevice::release(RenderToSurfaceId helper) {
    record({"releaseRenderToSurface", {num(helper)}});
    renderToSurfaces_.erase(static_cast<std::uint32_t>(helper));
}

Result RecordingDevice::setRenderTarget(std::uint32_t index, SurfaceId surface) {
    return record({"setRenderTarget", {index, num(surface)}});
}

Result RecordingDevice::clear(std::uint32_t flags, ColorWord color, float z, std::uint32_t stencil) {
    return record({"clear", {flags, color, static_cast<std::int64_t>(z), stencil}});
}

Result RecordingDevice::beginScene() { return record({"beginScene", {}}); }
Result RecordingDevice::endScene() { return record({"endScene", {}}); }
Result RecordingDevice::present() { return record({"present", {}}); }

Result RecordingDevice::readPixels(SurfaceId surface, std::uint8_t* bgra) {
    Result r = record({"readPixels", {num(surface)}});
    if (failed(r)) return r;
    auto it = surfaces_.find(static_cast<std::uint32_t>(surface));
    if (it == surfaces_.end()) return InvalidCall;
    std::memset(bgra, 0, std::size_t{it->second.width} * it->second.height * 4);
    return Ok;
}

Result RecordingDevice::setRenderState(RenderState state, std::uint32_t value) {
    return record({"setRenderState", {num(state), value}});
}

Result RecordingDevice::setTextureStageState(std::uint32_t stage, TextureStageState state, std::uint32_t value) {
    return record({"setTextureStageState", {stage, num(state), value}});
}

Result RecordingDevice::setSamplerState(std::uint32_t sampler, SamplerState state, std::uint32_t value) {
    return record({"setSamplerState", {sampler, num(state), value}});
}

Result RecordingDevice::setTexture(std::uint32_t stage, TextureId texture) {
    return record({"setTexture", {stage, num(texture)}});
}

Result RecordingDevice::setTransform(TransformType type, const Matrix& matrix) {
    RecordedCall call{"setTransform", {num(type)}};
    call.matrix = matrix;
    return record(std::move(call));
}

Result RecordingDevice::setStreamSource(std::uint32_t stream, VertexBufferId buffer, std::uint32_t offset,
                                        std::uint32_t stride) {
    return record({"setStreamSource", {stream, num(buffer), offset, stride}});
}

Result RecordingDevice::setFvf(std::uint32_t fvf) { return record({"setFvf", {fvf}}); }

Result RecordingDevice::drawPrimitive(PrimitiveType type, std::uint32_t startVertex, std::uint32_t primitiveCount) {
    return record({"drawPrimitive", {num(type), startVertex, primitiveCount}});
}

Result RecordingDriver::getAdapterDisplayMode(DisplayMode* out) {
    if (failed(displayModeResult)) return displayModeResult;
    *out = DisplayMode{1024, 768, 60, Format::A8R8G8B8};
    return Ok;
}

Result RecordingDriver::createDevice(VertexProcessing processing, const PresentParameters& parameters,
                                     std::unique_ptr<Device>* out) {
    creations.push_back(processing);
    lastParameters = parameters;
    const Result r = processing == VertexProcessing::Hardware ? hardwareResult : softwareResult;
    if (failed(r)) return r;
    auto device = std::make_unique<RecordingDevice>();
    device->backBufferWidth = parameters.backBufferWidth;
    device->backBufferHeight = parameters.backBufferHeight;
    lastDevice = device.get();
    *out = std::move(device);
    return Ok;
}

}  // namespace gfx
