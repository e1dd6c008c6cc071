// The numbers that float up from a struck fighter: each hit that costs health shows its damage where the blade
// touched, in the struck side's colour. Lives on the canvas; listens to the two fighters it names.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Ref.h"

namespace platform {
template <class T>
class TypeBuilder;
class FloatingText;
}  // namespace platform

namespace Torvane {

class Character;

class DamageNumbers : public platform::Component {
public:
    static void Describe(platform::TypeBuilder<DamageNumbers>& t);
    void Start() override;
    void Show(int32_t damage, platform::Vector3 point, platform::Color color);

private:
    void Listen(Character& fighter, platform::Color color);

    platform::Ref<Character> player;
    platform::Ref<Character> agent;
    std::vector<platform::Ref<platform::FloatingText>> labels;  // used in turn; the oldest gives way
    platform::Color playerHitColor{1, 0.35f, 0.3f, 1};          // damage the player takes
    platform::Color agentHitColor{1, 0.9f, 0.35f, 1};           // damage the player deals
    float lift = 0.25f;                                         // metres above the touching point where a number starts
    size_t next = 0;
};

}  // namespace Torvane
