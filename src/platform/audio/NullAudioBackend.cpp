// The recording null device.
#include "platform/audio/AudioBackend.h"

namespace platform {

void NullAudioBackend::Start(uint32_t, const std::shared_ptr<const AudioClip>&, const PlayRecord& play) {
    records_.push_back(play);
    if (onPlay) onPlay(records_.back());
}

}  // namespace platform
