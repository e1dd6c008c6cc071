// The recording null device.
#include "platform/audio/AudioBackend.h"

namespace platform {

void NullAudioBackend::Start(uint32_t, const std::shared_ptr<const AudioClip>&, const PlayRecord& play) {
    PlayRecord* slot;
    if (ring_.size() < kKeptRecords) {
        slot = &ring_.emplace_back(play);
    } else {
        // Once full, the count picks the oldest slot: if 4 were kept, the fifth start would find
        // starts_ at 4 and overwrite slot 0.
        slot = &ring_[static_cast<size_t>(starts_) % kKeptRecords];
        *slot = play;  // the slot's strings keep their storage
    }
    ++starts_;
    if (onPlay) onPlay(*slot);
}

std::vector<PlayRecord> NullAudioBackend::records() const {
    if (ring_.size() < kKeptRecords) return ring_;
    // The next slot to be overwritten holds the oldest record. With 4 kept and 6 starts that is
    // slot 2, so the copy runs 2, 3, 0, 1.
    const size_t oldest = static_cast<size_t>(starts_) % kKeptRecords;
    std::vector<PlayRecord> out(ring_.begin() + static_cast<long>(oldest), ring_.end());
    out.insert(out.end(), ring_.begin(), ring_.begin() + static_cast<long>(oldest));
    return out;
}

void NullAudioBackend::ClearRecords() {
    // Both reset together, because the wrap-around relies on the count matching the ring's size
    // while it fills.
    ring_.clear();
    starts_ = 0;
}

}  // namespace platform
