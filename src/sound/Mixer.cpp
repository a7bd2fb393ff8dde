/*
 * Keeps a table of channel slots and adds the samples of the busy ones into an output block. A
 * null sample pointer marks a free slot: play claims one by filling it, while stopAll and the end
 * of a last pass clear that pointer alone. Ids are resolved by find at each use, and positions
 * advance only in mix.
 */
#include "sound/Mixer.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace sound {

Mixer::Mixer(int channelCount) : slots_(static_cast<size_t>(std::max(channelCount, 0))) {}

Result Mixer::play(const float* stereo, size_t frames, int loopCount, ChannelId* out) {
    if (out != nullptr) *out = ChannelId{};
    // A sound of zero frames must be refused: with endless repeats, mix would reach its end
    // without producing a frame and never leave its loop.
    if (stereo == nullptr || frames == 0 || loopCount < -1) return InvalidArgument;
    const auto slot = std::find_if(slots_.begin(), slots_.end(), [](const Slot& s) { return s.samples == nullptr; });
    if (slot == slots_.end()) return NoFreeChannel;
    // After UINT32_MAX the counter goes on at 1, because find takes generation 0 for no play.
    lastGeneration_ = lastGeneration_ == UINT32_MAX ? 1 : lastGeneration_ + 1;
    const uint32_t generation = lastGeneration_;
    *slot = Slot{stereo, frames, 0, loopCount, 1.0f, generation};
    if (out != nullptr) *out = ChannelId{static_cast<uint32_t>(slot - slots_.begin()), generation};
    return Ok;
}

const Mixer::Slot* Mixer::find(ChannelId id) const {
    if (id.generation == 0 || id.index >= slots_.size()) return nullptr;
    const Slot& slot = slots_[id.index];
    return slot.samples != nullptr && slot.generation == id.generation ? &slot : nullptr;
}

Mixer::Slot* Mixer::find(ChannelId id) { return const_cast<Slot*>(std::as_const(*this).find(id)); }

Result Mixer::setVolume(ChannelId id, float volume) {
    Slot* slot = find(id);
    if (slot == nullptr) return InvalidHandle;
    if (std::isnan(volume)) return InvalidArgument;
    slot->volume = std::clamp(volume, 0.0f, 1.0f);
    return Ok;
}

Result Mixer::getVolume(ChannelId id, float* volume) const {
    if (volume == nullptr) return InvalidArgument;
    const Slot* slot = find(id);
    if (slot == nullptr) return InvalidHandle;
    *volume = slot->volume;
    return Ok;
}

bool Mixer::isPlaying(ChannelId id) const { return find(id) != nullptr; }

int Mixer::playingCount() const {
    return static_cast<int>(std::count_if(slots_.begin(), slots_.end(), [](const Slot& s) { return s.samples; }));
}

void Mixer::setChannelCount(int channelCount) {
    slots_.assign(static_cast<size_t>(std::max(channelCount, 0)), Slot{});
}

void Mixer::stopAll() {
    for (Slot& slot : slots_) slot.samples = nullptr;
}

void Mixer::mix(float* stereoOut, size_t frames) {
    std::fill(stereoOut, stereoOut + frames * 2, 0.0f);
    for (Slot& slot : slots_) {
        size_t done = 0;
        while (slot.samples != nullptr && done < frames) {
            // Stops at the end of the pass or of the block, whichever is nearer. With 100 frames,
            // position 90 and 30 wanted, it adds 10, wraps to 0 and adds 20 more.
            const size_t n = std::min(slot.frames - slot.position, frames - done);
            const float* source = slot.samples + slot.position * 2;
            float* target = stereoOut + done * 2;
            const float volume = slot.volume;
            for (size_t i = 0; i < n * 2; ++i) target[i] += source[i] * volume;
            slot.position += n;
            done += n;
            if (slot.position == slot.frames) {
                if (slot.loopsLeft == 0) {
                    slot.samples = nullptr;  // its id goes stale with it
                } else {
                    // A loop count of 2 goes 2, 1, 0 and then frees the slot, three passes in all;
                    // -1 is left untouched.
                    if (slot.loopsLeft > 0) --slot.loopsLeft;
                    slot.position = 0;
                }
            }
        }
    }
    // Clamps only after all slots are summed, so opposite peaks can still cancel out.
    for (size_t i = 0; i < frames * 2; ++i) stereoOut[i] = std::clamp(stereoOut[i], -1.0f, 1.0f);
}

}  // namespace sound
