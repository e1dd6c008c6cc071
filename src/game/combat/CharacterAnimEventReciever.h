// The relay on a fighter model's animator object: writes the event's bool, then tells the fighter.
#pragma once

#include <string>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace platform {
template <class T>
class TypeBuilder;
class Animator;
}  // namespace platform

namespace Torvane {

class Character;

class CharacterAnimEventReciever : public platform::Component {
public:
    static void Describe(platform::TypeBuilder<CharacterAnimEventReciever>& t);
    void Start() override;
    void IOnActivateWeapon(const std::string& state);
    void IOnDeactivateWeapon(const std::string& state);
    void IOCharacterDodge(const std::string& state);

private:
    platform::Ref<Character> character;
    platform::Ref<platform::Animator> anim;
};

// The same events on a model that is no fighter (the shop's previews): each does nothing.
class DummyAnimEventReciever : public platform::Component {
public:
    static void Describe(platform::TypeBuilder<DummyAnimEventReciever>& t);
    void IOnActivateWeapon(const std::string&) {}
    void IOnDeactivateWeapon(const std::string&) {}
    void IOCharacterDodge(const std::string&) {}
};

}  // namespace Torvane
