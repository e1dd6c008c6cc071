// The animation-event relays and the poser.
#include "game/combat/Character.h"
#include "game/combat/CharacterAnimEventReciever.h"
#include "game/combat/CharacterPoser.h"
#include "platform/animation/Animator.h"
#include "platform/content/Fields.h"

namespace Torvane {

// The strings are the names the operations are bound under, so they must stay as they are even if
// a method is renamed.
void CharacterAnimEventReciever::Describe(platform::TypeBuilder<CharacterAnimEventReciever>& t) {
    t.Operation("IOnActivateWeapon", &CharacterAnimEventReciever::IOnActivateWeapon)
        .Operation("IOnDeactivateWeapon", &CharacterAnimEventReciever::IOnDeactivateWeapon)
        .Operation("IOCharacterDodge", &CharacterAnimEventReciever::IOCharacterDodge);
}

// The animator must sit on this very object, while the fighter may be further up the hierarchy.
// The handlers below use both without a check.
void CharacterAnimEventReciever::Start() {
    character = gameObject().GetComponentInParent<Character>();
    anim = gameObject().GetComponent<platform::Animator>();
}

void CharacterAnimEventReciever::IOnActivateWeapon(const std::string& state) {
    // Written before the fighter is told, so its handler already sees the new state.
    anim->SetBool(state, true);
    character->IOnActivateWeapon();
}

void CharacterAnimEventReciever::IOnDeactivateWeapon(const std::string& state) {
    // When state names one of the bools IsAttacking reads, clearing it is what lets the opponent's
    // parry window close.
    anim->SetBool(state, false);
    character->IOnDeactivateWeapon();
}

void CharacterAnimEventReciever::IOCharacterDodge(const std::string& state) {
    anim->SetBool(state, true);
    character->IOCharacterDodge();
}

// Offers the same three names as the real relay, so clips carrying these events also find a
// receiver on a preview model.
void DummyAnimEventReciever::Describe(platform::TypeBuilder<DummyAnimEventReciever>& t) {
    t.Operation("IOnActivateWeapon", &DummyAnimEventReciever::IOnActivateWeapon)
        .Operation("IOnDeactivateWeapon", &DummyAnimEventReciever::IOnDeactivateWeapon)
        .Operation("IOCharacterDodge", &DummyAnimEventReciever::IOCharacterDodge);
}

void PoseAnimData::Describe(platform::TypeBuilder<PoseAnimData>& t) { t.Field("animName", &PoseAnimData::animName); }

// Has to run before Animate, which uses mainAnim unchecked; only animName comes from stored data.
void PoseAnimData::Init(platform::Animator& a) { mainAnim = &a; }

void PoseAnimData::Animate() { mainAnim->CrossFade(animName, 0.1f); }

void CharacterPoser::Describe(platform::TypeBuilder<CharacterPoser>& t) {
    t.Field("anim", &CharacterPoser::anim).Field("anims", &CharacterPoser::anims);
}

void CharacterPoser::Start() {
    // Taken by reference so the stored poses are bound, not copies.
    for (auto& pose : anims) pose.Init(*anim);
}

}  // namespace Torvane
