// The scene's authored mixer routing: which group volumes are exposed as named parameters in decibels.
#pragma once

#include <string>
#include <vector>

#include "platform/core/Component.h"

namespace platform {

template <class T>
class TypeBuilder;

struct MixerParameter {
    static constexpr const char* kRecordName = "MixerParameter";
    static void Describe(TypeBuilder<MixerParameter>& t);
    std::string parameter;  // "Sfx Volume"
    std::string group;      // the group whose volume it sets ("Sfx")
};

class MixerSetup : public Component {
public:
    static void Describe(TypeBuilder<MixerSetup>& t);
    void Awake() override;  // exposes every parameter on the world's mixer

private:
    std::vector<MixerParameter> exposed_;
};

void RegisterMixerSetupTypes();

}  // namespace platform
