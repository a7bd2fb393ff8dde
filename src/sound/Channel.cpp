/*
 * Passes volume and playing queries to the owning system by id, answering here only when there is
 * no system or nowhere to write.
 */
#include "sound/Channel.h"

#include "sound/SoundSystem.h"

namespace sound {

Result Channel::setVolume(float volume) {
    return system_ == nullptr ? InvalidHandle : system_->setChannelVolume(id_, volume);
}

Result Channel::getVolume(float* volume) const {
    // Checked before the handle: a default Channel given null yields InvalidArgument, not
    // InvalidHandle.
    if (volume == nullptr) return InvalidArgument;
    return system_ == nullptr ? InvalidHandle : system_->getChannelVolume(id_, volume);
}

bool Channel::isPlaying() const { return system_ != nullptr && system_->isChannelPlaying(id_); }

}  // namespace sound
