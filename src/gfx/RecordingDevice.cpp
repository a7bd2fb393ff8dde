/*
 * Keeps a record of the device calls made on top of the batching front end, and can make chosen
 * ones fail. A device method packs its name and arguments into a RecordedCall and hands it to
 * record with a lambda; record looks for a planned failure, appends the call, and runs the lambda
 * only when none is due. Failures must therefore be planned before the calls they are meant for,
 * and the record can be read back as text or counted by name at any time. The driver works alike
 * for device creation: results set on it decide the outcome, and it notes what was asked.
 */
#include "gfx/RecordingDevice.h"

#include <algorithm>
#include <cstring>

namespace gfx {

namespace {
// Gives handles and enum values the one number type used in the argument lists.
template <class E> std::int64_t num(E e) { return static_cast<std::int64_t>(e); }
}  // namespace

// Numbers come first, then the text in quotes if there is one: setTexture(0, 5), or
// createTextureFromFile("a.png") for a call without numbers. The matrix and the result are not
// part of the string, so calls that differ only there look equal.
std::string RecordedCall::str() const {
    std::string s = name + "(";
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (i) s += ", ";
        s += std::to_string(args[i]);
    }
    if (!text.empty()) s += (args.empty() ? "\"" : ", \"") + text + "\"";
    return s + ")";
}

RecordingDevice::RecordingDevice(std::uint32_t backBufferWidth, std::uint32_t backBufferHeight) {
    std::string error;
    createBackBuffer(backBufferWidth, backBufferHeight, &error);  // null storage: it cannot fail
}

RecordingDevice::~RecordingDevice() = default;

// Lists the calls in the order they were made; an empty `only` selects them all, otherwise the
// name must match exactly.
std::vector<std::string> RecordingDevice::callStrings(const std::string& only) const {
    std::vector<std::string> out;
    for (const RecordedCall& c : calls_)
        if (only.empty() || c.name == only) out.push_back(c.str());
    return out;
}

// Calls that were made to fail count too, since record appends them like the rest.
std::size_t RecordingDevice::count(const std::string& name) const {
    return static_cast<std::size_t>(
        std::count_if(calls_.begin(), calls_.end(), [&](const RecordedCall& c) { return c.name == name; }));
}

// `nth` starts at 1 and counts calls from now on, not from the device's creation. With nth 3 and
// times 2, the next two calls of that name go through, the third and fourth return `result`, and
// the fifth goes through again. A new plan for the same name replaces the old one.
void RecordingDevice::failCall(const std::string& name, int nth, Result result, int times) {
    failures_[name] = Failure{nth - 1, times, result};
}

// The one path by which calls are logged and failed. A call that is made to fail never reaches the
// front end, so the device's state and the caller's output arguments stay as they were.
template <class Perform>
Result RecordingDevice::record(RecordedCall call, Perform perform) {
    auto it = failures_.find(call.name);
    bool fails = false;
    if (it != failures_.end()) {
        Failure& f = it->second;
        if (f.skip > 0) {
            --f.skip;
        } else {
            fails = true;
            // Copied before the erase below, which destroys the plan that f refers to.
            call.result = f.result;
            if (--f.times <= 0) failures_.erase(it);
        }
    }
    // Recorded before it runs, so that the record keeps the order of the calls as they were made.
    calls_.push_back(std::move(call));
    // An index and not a reference: if perform makes further recorded calls, the vector may grow
    // and move its elements. Such inner calls then stand after the outer one.
    const std::size_t index = calls_.size() - 1;
    if (fails) return calls_[index].result;
    const Result result = perform();
    calls_[index].result = result;
    return result;
}

// Wraps a release, which returns nothing, so that it fits record. A failure planned for it means
// the release is not carried out, and the caller is not told; it shows only in the recorded
// result.
template <class Perform>
void RecordingDevice::recordRelease(RecordedCall call, Perform perform) {
    record(std::move(call), [&] {
        perform();
        return Ok;
    });
}

// Returns a copy, which stays valid whatever happens to the buffer later, and is empty when the
// front end gives no bytes. Looking at the bytes leaves no entry in the record.
std::vector<std::uint8_t> RecordingDevice::vertexBufferBytes(VertexBufferId buffer) const {
    std::uint32_t size = 0;
    const std::uint8_t* bytes = BatchingDevice::vertexBufferBytes(buffer, &size);
    return bytes ? std::vector<std::uint8_t>(bytes, bytes + size) : std::vector<std::uint8_t>{};
}

// --- Device ------------------------------------------------------------------------------------------------

Result RecordingDevice::createTexture(std::uint32_t width, std::uint32_t height, std::uint32_t usage,
                                      Format format, TextureId* out) {
    // The class name before the call matters here and in the methods below: without it the call
    // would come back to this override and recurse without end. Only the inputs are recorded, not
    // the handle written to `out`.
    return record({"createTexture", {width, height, usage, num(format)}},
                  [&] { return BatchingDevice::createTexture(width, height, usage, format, out); });
}

Result RecordingDevice::createTextureFromFile(const char* path, TextureId* out) {
    RecordedCall call{"createTextureFromFile", {}};
    // A std::string cannot be built from null, so a null path is recorded as empty text, and str
    // shows no argument for it. The front end still gets the pointer as it came.
    call.text = path ? path : "";
    return record(std::move(call), [&] { return BatchingDevice::createTextureFromFile(path, out); });
}

Result RecordingDevice::fillTexture(TextureId texture, const std::uint8_t* bgra) {
    // The record names the texture but keeps neither the pixels nor their address.
    return record({"fillTexture", {num(texture)}}, [&] { return BatchingDevice::fillTexture(texture, bgra); });
}

Result RecordingDevice::createOffscreenPlainSurface(std::uint32_t width, std::uint32_t height, Format format,
                                                    SurfaceId* out) {
    return record({"createOffscreenPlainSurface", {width, height, num(format)}},
                  [&] { return BatchingDevice::createOffscreenPlainSurface(width, height, format, out); });
}

Result RecordingDevice::getSurfaceLevel(TextureId texture, std::uint32_t level, SurfaceId* out) {
    return record({"getSurfaceLevel", {num(texture), level}},
                  [&] { return BatchingDevice::getSurfaceLevel(texture, level, out); });
}

Result RecordingDevice::getSurfaceDesc(SurfaceId surface, SurfaceDesc* out) {
    return record({"getSurfaceDesc", {num(surface)}}, [&] { return BatchingDevice::getSurfaceDesc(surface, out); });
}

Result RecordingDevice::getBackBuffer(SurfaceId* out) {
    return record({"getBackBuffer", {}}, [&] { return BatchingDevice::getBackBuffer(out); });
}

Result RecordingDevice::createVertexBuffer(std::uint32_t bytes, std::uint32_t usage, std::uint32_t fvf,
                                           VertexBufferId* out) {
    return record({"createVertexBuffer", {bytes, usage, fvf}},
                  [&] { return BatchingDevice::createVertexBuffer(bytes, usage, fvf, out); });
}

Result RecordingDevice::lock(VertexBufferId buffer, void** data) {
    // The address written to `data` is left out of the record, as it may differ from run to run.
    return record({"lock", {num(buffer)}}, [&] { return BatchingDevice::lock(buffer, data); });
}

Result RecordingDevice::unlock(VertexBufferId buffer) {
    return record({"unlock", {num(buffer)}}, [&] { return BatchingDevice::unlock(buffer); });
}

Result RecordingDevice::createRenderToSurface(std::uint32_t width, std::uint32_t height, Format format,
                                              bool depthStencil, Format depthFormat, RenderToSurfaceId* out) {
    // The bool becomes 0 or 1 in the list, and both formats are kept as numbers even when no depth
    // buffer is asked for.
    return record({"createRenderToSurface", {width, height, num(format), depthStencil, num(depthFormat)}}, [&] {
        return BatchingDevice::createRenderToSurface(width, height, format, depthStencil, depthFormat, out);
    });
}

Result RecordingDevice::beginRenderToSurface(RenderToSurfaceId helper, SurfaceId surface) {
    return record({"beginRenderToSurface", {num(helper), num(surface)}},
                  [&] { return BatchingDevice::beginRenderToSurface(helper, surface); });
}

Result RecordingDevice::endRenderToSurface(RenderToSurfaceId helper) {
    return record({"endRenderToSurface", {num(helper)}},
                  [&] { return BatchingDevice::endRenderToSurface(helper); });
}

void RecordingDevice::release(TextureId texture) {
    // The four release overloads are recorded under names of their own, so failCall and count must
    // be given releaseTexture, releaseSurface and so on, not release.
    recordRelease({"releaseTexture", {num(texture)}}, [&] { BatchingDevice::release(texture); });
}

void RecordingDevice::release(SurfaceId surface) {
    recordRelease({"releaseSurface", {num(surface)}}, [&] { BatchingDevice::release(surface); });
}

void RecordingDevice::release(VertexBufferId buffer) {
    recordRelease({"releaseVertexBuffer", {num(buffer)}}, [&] { BatchingDevice::release(buffer); });
}

void RecordingDevice::release(RenderToSurfaceId helper) {
    recordRelease({"releaseRenderToSurface", {num(helper)}}, [&] { BatchingDevice::release(helper); });
}

Result RecordingDevice::setRenderTarget(std::uint32_t index, SurfaceId surface) {
    return record({"setRenderTarget", {index, num(surface)}},
                  [&] { return BatchingDevice::setRenderTarget(index, surface); });
}

Result RecordingDevice::clear(std::uint32_t flags, ColorWord color, float z, std::uint32_t stencil) {
    // The depth loses its fraction in the record, 1.0 becoming 1 and 0.5 becoming 0; the front end
    // receives it unchanged.
    return record({"clear", {flags, color, static_cast<std::int64_t>(z), stencil}},
                  [&] { return BatchingDevice::clear(flags, color, z, stencil); });
}

Result RecordingDevice::beginScene() {
    return record({"beginScene", {}}, [&] { return BatchingDevice::beginScene(); });
}

Result RecordingDevice::endScene() {
    return record({"endScene", {}}, [&] { return BatchingDevice::endScene(); });
}

Result RecordingDevice::present() {
    return record({"present", {}}, [&] { return BatchingDevice::present(); });
}

Result RecordingDevice::readPixels(SurfaceId surface, std::uint8_t* bgra) {
    return record({"readPixels", {num(surface)}}, [&] { return BatchingDevice::readPixels(surface, bgra); });
}

Result RecordingDevice::setRenderState(RenderState state, std::uint32_t value) {
    return record({"setRenderState", {num(state), value}},
                  [&] { return BatchingDevice::setRenderState(state, value); });
}

Result RecordingDevice::setTextureStageState(std::uint32_t stage, TextureStageState state, std::uint32_t value) {
    return record({"setTextureStageState", {stage, num(state), value}},
                  [&] { return BatchingDevice::setTextureStageState(stage, state, value); });
}

Result RecordingDevice::setSamplerState(std::uint32_t sampler, SamplerState state, std::uint32_t value) {
    return record({"setSamplerState", {sampler, num(state), value}},
                  [&] { return BatchingDevice::setSamplerState(sampler, state, value); });
}

Result RecordingDevice::setTexture(std::uint32_t stage, TextureId texture) {
    return record({"setTexture", {stage, num(texture)}}, [&] { return BatchingDevice::setTexture(stage, texture); });
}

Result RecordingDevice::setTransform(TransformType type, const Matrix& matrix) {
    RecordedCall call{"setTransform", {num(type)}};
    // The matrix has a field of its own because the argument list holds whole numbers only. A test
    // that cares about its values must read that field.
    call.matrix = matrix;
    return record(std::move(call), [&] { return BatchingDevice::setTransform(type, matrix); });
}

Result RecordingDevice::setStreamSource(std::uint32_t stream, VertexBufferId buffer, std::uint32_t offset,
                                        std::uint32_t stride) {
    return record({"setStreamSource", {stream, num(buffer), offset, stride}},
                  [&] { return BatchingDevice::setStreamSource(stream, buffer, offset, stride); });
}

Result RecordingDevice::setFvf(std::uint32_t fvf) {
    return record({"setFvf", {fvf}}, [&] { return BatchingDevice::setFvf(fvf); });
}

Result RecordingDevice::drawPrimitive(PrimitiveType type, std::uint32_t startVertex, std::uint32_t primitiveCount) {
    return record({"drawPrimitive", {num(type), startVertex, primitiveCount}},
                  [&] { return BatchingDevice::drawPrimitive(type, startVertex, primitiveCount); });
}

// --- driver ------------------------------------------------------------------------------------------------

Result RecordingDriver::getAdapterDisplayMode(DisplayMode* out) {
    // Leaves `out` untouched when a failure was set.
    if (failed(displayModeResult)) return displayModeResult;
    *out = kScreenMode;
    out->refreshRate = 60;
    return Ok;
}

Result RecordingDriver::createDevice(VertexProcessing processing, const PresentParameters& parameters,
                                     std::unique_ptr<Device>* out) {
    // Noted before the outcome is decided, so refused attempts are listed too and a fallback from
    // one processing mode to another can be followed in order.
    creations.push_back(processing);
    lastParameters = parameters;
    // Hardware has its own result; any other mode takes the software one. Setting only the first
    // to a failure lets a second attempt in software succeed.
    const Result r = processing == VertexProcessing::Hardware ? hardwareResult : softwareResult;
    if (failed(r)) return r;
    auto device = std::make_unique<RecordingDevice>(parameters.backBufferWidth, parameters.backBufferHeight);
    // Taken before the move, after which `device` is null. The caller owns the device, so this
    // pointer is good only while the caller keeps it; a refused creation leaves the earlier value
    // in place.
    lastDevice = device.get();
    *out = std::move(device);
    return Ok;
}

}  // namespace gfx
