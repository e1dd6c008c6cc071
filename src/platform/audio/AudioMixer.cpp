// Mixer groups, their gains along the tree, and exposed decibel parameters.
#include "platform/audio/AudioMixer.h"

#include <cmath>
#include <stdexcept>

#include "platform/core/Log.h"

namespace platform {

// Master has to be the first entry, since kMaster is index 0. Its parent of -1 is what ends the
// walk in GroupGain.
AudioMixer::AudioMixer() { groups_.push_back({"Master", -1, 0}); }

float AudioMixer::DecibelsToGain(float dB) { return std::pow(10.0f, dB / 20.0f); }

int AudioMixer::FindGroup(std::string_view name) const {
    for (size_t i = 0; i < groups_.size(); ++i)
        if (groups_[i].name == name) return static_cast<int>(i);
    return -1;
}

// An existing group is returned as it is, and `parent` is then ignored. Otherwise the parent is
// found or made first, which gives it the lower index: on a new mixer, Group("Hit", "Sfx") makes
// "Sfx" at 1 under Master and "Hit" at 2.
int AudioMixer::Group(std::string_view name, std::string_view parent) {
    if (const int found = FindGroup(name); found >= 0) return found;
    const int parentIndex = parent.empty() ? kMaster : Group(parent);
    groups_.push_back({std::string(name), parentIndex, 0});
    return static_cast<int>(groups_.size()) - 1;
}

// The reference points into groups_, so it holds only until another group is added.
const std::string& AudioMixer::GroupName(int group) const {
    if (group < 0 || group >= GroupCount()) throw std::out_of_range("there is no mixer group " + std::to_string(group));
    return groups_[static_cast<size_t>(group)].name;
}

// Computed afresh on each call, so a volume change needs no cache update. A group at -20 dB under
// a parent at -20 dB, with Master at 0 dB, gives 0.1 x 0.1 = 0.01.
float AudioMixer::GroupGain(int group) const {
    float gain = 1;
    // Groups only ever point at groups made before them, so this walk ends at Master.
    for (int g = group; g >= 0 && g < GroupCount(); g = groups_[static_cast<size_t>(g)].parent)
        gain *= DecibelsToGain(groups_[static_cast<size_t>(g)].volumeDb);
    return gain;
}

// The pointer is good only until parameters_ grows.
AudioMixer::Parameter* AudioMixer::FindParameter(std::string_view name) {
    for (auto& p : parameters_)
        if (p.name == name) return &p;
    return nullptr;
}

const AudioMixer::Parameter* AudioMixer::FindParameter(std::string_view name) const {
    for (const auto& p : parameters_)
        if (p.name == name) return &p;
    return nullptr;
}

void AudioMixer::ExposeGroupVolume(std::string parameter, std::string_view group) {
    const int index = Group(group);
    Parameter* p = FindParameter(parameter);
    if (!p) {
        parameters_.push_back({std::move(parameter), index, 0});
        // Taken again after the insertion, which may have moved the whole vector.
        p = &parameters_.back();
    }
    p->group = index;
    // Applies a value that SetFloat stored before the name was exposed: SetFloat("Sfx Volume",
    // -20) comes first, and the group goes to -20 dB here.
    groups_[static_cast<size_t>(index)].volumeDb = p->dB;
}

bool AudioMixer::SetFloat(std::string_view parameter, float dB) {
    Parameter* p = FindParameter(parameter);
    if (!p) {
        Log::Error("audio mixer: no parameter named '" + std::string(parameter) +
                   "' is exposed; the value is kept until one is");
        parameters_.push_back({std::string(parameter), -1, dB});
        return false;
    }
    p->dB = dB;
    // The name is known from an earlier SetFloat but still has no group, so the new value is
    // stored without a second log line.
    if (p->group < 0) return false;
    groups_[static_cast<size_t>(p->group)].volumeDb = dB;
    return true;
}

std::optional<float> AudioMixer::GetFloat(std::string_view parameter) const {
    const Parameter* p = FindParameter(parameter);
    // A value waiting for its name to be exposed reads as empty, since it affects no group yet.
    if (!p || p->group < 0) return std::nullopt;
    return p->dB;
}

}  // namespace platform
