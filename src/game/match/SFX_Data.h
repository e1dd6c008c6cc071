// One entry of the match's sound table: the variants of one sound.
#pragma once

#include <string>
#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/content/Assets.h"

namespace platform {
template <class T>
class TypeBuilder;
}

namespace Torvane {

class SFX_Data {
public:
    static constexpr const char* kRecordName = "SFX_Data";
    static void Describe(platform::TypeBuilder<SFX_Data>& t);
    const std::vector<platform::AssetRef<platform::AudioClip>>& Clip() const { return clip; }

    std::string id;  // the entry's label; nothing reads it
    std::vector<platform::AssetRef<platform::AudioClip>> clip;
};

}  // namespace Torvane
