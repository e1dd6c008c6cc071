// One entry of the match's effect table: the variants of one particle effect, placed in the scene.
#pragma once

#include <string>
#include <vector>

#include "platform/core/Ref.h"
#include "platform/fx/ParticleSystem.h"

namespace platform {
template <class T>
class TypeBuilder;
}

namespace Torvane {

class FX_Data {
public:
    static constexpr const char* kRecordName = "FX_Data";
    static void Describe(platform::TypeBuilder<FX_Data>& t);
    const std::vector<platform::Ref<platform::ParticleSystem>>& Fx() const { return fx; }

    std::string id;  // the entry's label; nothing reads it
    std::vector<platform::Ref<platform::ParticleSystem>> fx;
};

}  // namespace Torvane
