// A model's offered poses: each cross-fades the model's animator to a named state.
#pragma once

#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace platform {
template <class T>
class TypeBuilder;
class Animator;
}  // namespace platform

namespace Torvane {

class PoseAnimData {
public:
    static constexpr const char* kRecordName = "PoseAnimData";
    static void Describe(platform::TypeBuilder<PoseAnimData>& t);
    void Init(platform::Animator& a);
    void Animate();  // cross-fades to animName over a tenth of its length

    platform::Ref<platform::Animator> mainAnim;
    std::string animName;
};

class CharacterPoser : public platform::Component {
public:
    static void Describe(platform::TypeBuilder<CharacterPoser>& t);
    void Start() override;
    std::vector<PoseAnimData>& Anims() { return anims; }

private:
    platform::Ref<platform::Animator> anim;
    std::vector<PoseAnimData> anims;
};

}  // namespace Torvane
