// The audio mixer: named groups that sources play through, and exposed parameters in decibels.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// Groups form a tree under "Master" (index 0); a source's gain is multiplied by its group's gain and every
// ancestor's. An exposed parameter names one group's volume: SetFloat("Sfx Volume", -80) sets that group's gain
// to 10^(-80/20) = 1e-4. The mapping is configured with ExposeGroupVolume.
class AudioMixer {
public:
    AudioMixer();

    static float DecibelsToGain(float dB);  // 10^(dB / 20): 0 dB -> 1, -6 dB -> about 0.5, -80 dB -> 1e-4
    static constexpr int kMaster = 0;

    // The group's index; a group that does not exist yet is made under `parent` (made too when needed).
    int Group(std::string_view name, std::string_view parent = "Master");
    int FindGroup(std::string_view name) const;     // -1 when there is none
    const std::string& GroupName(int group) const;  // throws std::out_of_range for a bad index
    int GroupCount() const { return static_cast<int>(groups_.size()); }
    float GroupGain(int group) const;  // linear: the group's volume times its ancestors'; 1 for a bad index

    // Exposes `group`'s volume as `parameter`, at 0 dB unless a value was set for the name before.
    void ExposeGroupVolume(std::string parameter, std::string_view group);
    // Sets an exposed parameter; false for a name nobody exposed (one log line per such name; the value is kept
    // and applies once the name is exposed).
    bool SetFloat(std::string_view parameter, float dB);
    std::optional<float> GetFloat(std::string_view parameter) const;  // decibels; empty when not exposed

private:
    struct GroupEntry {
        std::string name;
        int parent = -1;
        float volumeDb = 0;
    };
    struct Parameter {
        std::string name;
        int group = -1;  // -1 until exposed
        float dB = 0;
    };
    Parameter* FindParameter(std::string_view name);
    const Parameter* FindParameter(std::string_view name) const;

    std::vector<GroupEntry> groups_;
    std::vector<Parameter> parameters_;
};

}  // namespace platform
