/*
 * Holds one sound's samples and loop count; release only empties and marks it, so the object
 * itself outlives its samples.
 */
#include "sound/Sound.h"

#include <utility>

namespace sound {

Sound::Sound(std::string name, std::vector<float> samples) : name_(std::move(name)), samples_(std::move(samples)) {}

Result Sound::setLoopCount(int loopCount) {
    if (released_) return InvalidHandle;
    if (loopCount < -1) return InvalidArgument;
    loopCount_ = loopCount;
    return Ok;
}

void Sound::release() {
    released_ = true;
    samples_ = {};
}

}  // namespace sound
