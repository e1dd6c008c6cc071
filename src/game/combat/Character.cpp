// The fighter base: binding to a model, the match guards, attacks, dodge, hits, death and revival.
#include "game/combat/Character.h"

#include "game/shared/IGameManager.h"
#include "game/shared/Saturating.h"
#include "game/shared/StaticStrings.h"
#include "platform/content/Fields.h"
#include "platform/core/Random.h"
#include "platform/core/World.h"
#include "platform/render/MeshRenderer.h"

namespace Torvane {

namespace {
// A counted hit lights the struck body up for a moment: a warm glow, gone in about a tenth of a second.
constexpr platform::Color kHitFlash{1.0f, 0.9f, 0.75f, 0.4f};
constexpr float kHitFlashSeconds = 0.14f;

// The blades' entries of the match's sound table, after the ones the fighters' voices and hits use.
constexpr int32_t kSwooshSound = 8;  // variants: a high, a middle and a low blow
constexpr int32_t kClashSound = 9;

// High is tested before low, and the middle variant also serves when neither bool is set.
int32_t SwooshVariant(const platform::Animator& anim) {
    if (anim.GetBool(StaticStrings::IsHighAttack_Anim_State)) return 0;
    if (anim.GetBool(StaticStrings::IsLowAttack_Anim_State)) return 2;
    return 1;
}

// Swipe handlers published by name, for the scene's swipe routes and for AnimBoolState's _event.
template <class T, void (Character::*Handler)(const platform::SwipeFinger&)>
void PublishSwipe(platform::TypeBuilder<T>& t, const char* name) {
    // The finger is read when the operation is called, not when it is published, and the text
    // argument is ignored. The call goes through a member pointer, so an override of a virtual
    // handler is still reached.
    t.Operation(name, std::function<void(T&, const std::string&)>(
                          [](T& c, const std::string&) { (c.*Handler)(platform::SwipeInput::CurrentFinger()); }));
}
}  // namespace

void Character::Describe(platform::TypeBuilder<Character>& t) {
    // The model, animator, puppet, enemy and weapon are absent here because they are bound at run
    // time when the fighter is set up.
    t.Field("animCrossFadeTime", &Character::animCrossFadeTime)
        .Field("pitchRange", &Character::pitchRange)
        .Field("sex", &Character::sex)
        .Field("male_voice_pitchRange", &Character::male_voice_pitchRange)
        .Field("female_voice_pitchRange", &Character::female_voice_pitchRange)
        .Field("health", &Character::health)
        .Field("power", &Character::power)
        .Field("sfxSource", &Character::sfxSource)
        .Field("bladeSfxSource", &Character::bladeSfxSource)
        .Field("healthText", &Character::healthText)
        .Field("powerText", &Character::powerText)
        .Field("healthSlider", &Character::healthSlider)
        .Field("powerSlider", &Character::powerSlider)
        .Field("IconImg", &Character::IconImg);
    PublishSwipe<Character, &Character::SwipeNorth>(t, "SwipeNorth");
    PublishSwipe<Character, &Character::SwipeNorthEast>(t, "SwipeNorthEast");
    PublishSwipe<Character, &Character::SwipeEast>(t, "SwipeEast");
    PublishSwipe<Character, &Character::SwipeSouthEast>(t, "SwipeSouthEast");
    PublishSwipe<Character, &Character::SwipeSouth>(t, "SwipeSouth");
    PublishSwipe<Character, &Character::SwipeSouthWest>(t, "SwipeSouthWest");
    PublishSwipe<Character, &Character::SwipeWest>(t, "SwipeWest");
    PublishSwipe<Character, &Character::SwipeNorthWest>(t, "SwipeNorthWest");
    // Public operations without arguments, for the animation states' _event; virtual calls reach overrides.
    t.Operation("OnGamestart", &Character::OnGamestart)
        .Operation("IOnActivateWeapon", &Character::IOnActivateWeapon)
        .Operation("IOnDeactivateWeapon", &Character::IOnDeactivateWeapon)
        .Operation("IOCharacterDodge", &Character::IOCharacterDodge)
        .Operation("CanParry", &Character::CanParry)
        .Operation("OnCharacterWin", &Character::OnCharacterWin)
        .Operation("OnRevive", &Character::OnRevive)
        .Operation("UpdateHealthUI", &Character::UpdateHealthUI);
}

// True from the start of the match until it is over. The game manager must exist, as it is used
// without a test.
bool Character::MatchRunning() const {
    const IGameManager& gm = *IGameManager::Instance();
    return !gm.GameOver() && gm.StartGame();
}

// Each call takes a number from the shared random generator, so adding or removing a voice sound
// shifts later draws, the opponent's choice of attack among them.
float Character::VoicePitch() const {
    const platform::Vector2 range = sex == Torvane::Sex::male ? male_voice_pitchRange : female_voice_pitchRange;
    return platform::Random::Range(range.x, range.y);
}

// The answer comes from the animator's three height bools, not from a flag kept by Attack, so it
// follows what the animation states have written.
bool Character::IsAttacking() const {
    const platform::Animator& a = *anim;
    return a.GetBool(StaticStrings::IsHighAttack_Anim_State) || a.GetBool(StaticStrings::IsMidAttack_Anim_State) ||
           a.GetBool(StaticStrings::IsLowAttack_Anim_State);
}

bool Character::IsAttackingFull() const { return anim->GetBool(StaticStrings::IsAttacking_Anim_State); }

// Binds the fighter to its model and opponent, and must run before any swipe, hit or revival,
// since those use the animator and enemy without testing them. Health becomes both the maximum and
// the value of its bar, so the bar starts full. Power is only stored; its bar and text are left to
// UpdatePowerUI.
void Character::Init(platform::GameObject& m, Character& e, Torvane::Sex s, int32_t h, int32_t weapon_p,
                     const platform::AssetRef<platform::Sprite>& icon) {
    model = &m;
    anim = m.GetComponentInChildren<platform::Animator>(true);
    puppet = m.GetComponentInChildren<platform::Puppet>(true);
    sex = s;
    IconImg->SetSprite(icon);
    enemy = &e;
    health = h;
    power = weapon_p;
    // The handler holds this fighter's address, so it must not outlive the fighter; OnDisable
    // removes it.
    IGameManager::Instance()->OnGameStart.Subscribe(*this, [this] { OnGamestart(); });
    healthSlider->SetMaxValue(static_cast<float>(health));
    healthSlider->SetValue(static_cast<float>(health));
    healthText->SetText(std::to_string(health));
}

void Character::OnGamestart() { anim->SetTrigger(StaticStrings::GameStart_Anim_State); }

// Takes a function instead of a ready state, so that an attack is picked only after the guards
// have let the swipe through.
void Character::Attack(int32_t (*picker)()) {
    if (!MatchRunning() || IsAttacking()) return;  // a swipe during an attack is dropped, not queued
    // Lets the new swing's IOnActivateWeapon through again after an earlier attack was cut.
    attackCut = false;
    anim->CrossFade(picker(), animCrossFadeTime);
}

void Character::SwipeNorth(const platform::SwipeFinger&) { Attack(&StaticStrings::GetSwipeUpAttack); }
void Character::SwipeNorthEast(const platform::SwipeFinger&) { Attack(&StaticStrings::GetSwipeUpRightAttack); }
void Character::SwipeSouthEast(const platform::SwipeFinger&) { Attack(&StaticStrings::GetSwipeDownRightAttack); }
void Character::SwipeSouth(const platform::SwipeFinger&) { Attack(&StaticStrings::GetSwipeDownAttack); }
void Character::SwipeSouthWest(const platform::SwipeFinger&) { Attack(&StaticStrings::GetSwipDownLeftAttack); }
void Character::SwipeNorthWest(const platform::SwipeFinger&) { Attack(&StaticStrings::GetSwipeUpLeftAttack); }

// Repeats the guards of Attack because its cross-fade passes further arguments that Attack does
// not take; a change to the guards belongs in both places.
void Character::SwipeEast(const platform::SwipeFinger&) {
    if (!MatchRunning() || IsAttacking()) return;
    attackCut = false;
    anim->CrossFade(StaticStrings::GetSwipeRightAttack(), animCrossFadeTime, 0, 0, 0.15f);
}

// The dodge. Unlike the attacks it is allowed during the fighter's own attack, which it then
// breaks off; only a dodge already under way, or a match not running, blocks it.
void Character::SwipeWest(const platform::SwipeFinger&) {
    if (!MatchRunning() || anim->GetBool(StaticStrings::IsParrying_Anim_State)) return;
    const int32_t dodge = StaticStrings::GetDodge(*enemy);
    swipedDodge = true;
    CutAttack();
    anim->CrossFade(dodge, animCrossFadeTime);
    IGameManager::Instance()->PlaySFX(3, VoicePitch(), sfxSource.Get(), -1);
}

void Character::IOnActivateWeapon() {
    // An interrupted swing may still send its activation event. If this fighter is hit before the
    // blade turns live, CutAttack has set attackCut, and the late event ends here instead of
    // arming the blade.
    if (!MatchRunning() || attackCut) return;
    weapon->Activate(true);
    // The enemy gets its chance to dodge only now that the blade has been activated, so attacks
    // cut earlier do not prompt one.
    enemy->CanParry();
    IGameManager::Instance()->PlaySFX(3, VoicePitch(), sfxSource.Get(), -1);
    // The blade's own sound, at a fixed pitch and a variant by height: it draws nothing from the shared random
    // generator, so the fight's course is the same with it.
    IGameManager::Instance()->PlaySFX(kSwooshSound, 1, bladeSfxSource.Get(), SwooshVariant(*anim));
}

void Character::IOnDeactivateWeapon() { weapon->Activate(false); }

// Stops an attack in both respects: the blade goes off at once, and the flag turns away an
// activation still to come. IOnDeactivateWeapon does only the first, as a swing's normal end needs
// no more.
void Character::CutAttack() {
    attackCut = true;
    weapon->Activate(false);
}

void Character::IOCharacterDodge() {
    if (!enemy->IsAttacking()) return;
    // Read before the next line switches the blade off, or the clash could no longer tell a live
    // blade from one that had not yet turned live.
    const bool evaded = enemy->Weapon() && enemy->Weapon()->IsLive();
    enemy->IOnDeactivateWeapon();
    if (evaded) IGameManager::Instance()->PlaySFX(kClashSound, 1, bladeSfxSource.Get(), 0);
}

void Character::OnCollision(int32_t damage, const platform::Collision& c) {
    if (!MatchRunning()) return;
    health = SaturatingSubtract(health, damage);
    if (auto* body = anim->gameObject().GetComponent<platform::MeshRenderer>())
        body->Flash(kHitFlash, kHitFlashSeconds);
    CutAttack();
    // The reaction is chosen from the attacker's animator, so it depends on what that animator
    // holds at the moment of the hit.
    anim->CrossFade(StaticStrings::GetHitReaction(*enemy->Anim()), animCrossFadeTime);
    IGameManager::Instance()->PlaySFX(1, platform::Random::Range(pitchRange.x, pitchRange.y), nullptr, -1);
    // Copied into the fighter because AwaitDie needs the hit 0.15 seconds later, when the
    // collision passed by reference may be gone.
    hitInfo.transform = c.transform;
    hitInfo.contacts = c.contacts;
    // Health is brought back to 0 before it is shown: 30 hit for 45 reads 0, not a negative
    // number. Exactly 0 is also a death.
    if (health <= 0) {
        health = 0;
        playerDead = true;
        StartRoutine("AwaitDie", AwaitDie());
        IGameManager::Instance()->SetTimeScale(false);
    }
    UpdateHealthUI();
    // The listener is optional and runs last, so it finds health and its bar up to date. When the
    // collision has no contacts, its transform's position stands in for the point.
    if (onDamaged) onDamaged(damage, c.contacts.empty() ? c.transform->position() : c.contacts.front().point);
}

// Plays out the death over time: after 0.15 seconds the cry, the puppet's fall and the effect at
// the first contact, then the winner's voice and the report through OnCharacterDead. It works from
// hitInfo and other members, as it outlasts the call that started it.
platform::Routine Character::AwaitDie() {
    co_await platform::WaitSeconds(0.15);
    IGameManager& gm = *IGameManager::Instance();
    gm.PlaySFX(4, VoicePitch(), sfxSource.Get(), -1);
    puppet->Kill();
    const platform::ContactPoint& contact = platform::At(hitInfo.contacts, 0, "the contacts of the killing hit");
    gm.PlayFX(1, contact.point,
              platform::Quaternion::LookRotation(platform::Vector3::Up(), platform::Vector3::Forward()),
              hitInfo.transform.Get(), true, -1, true);
    enemy->OnCharacterWin();
    OnCharacterDead();
    co_await platform::WaitSeconds(1.0);
    // This concerns the winner's animator, a second after the death is reported; that fighter's
    // own OnRevive switches it off again.
    enemy->Anim()->applyRootMotion = true;
}

void Character::OnCharacterWin() { IGameManager::Instance()->PlaySFX(5, VoicePitch(), sfxSource.Get(), -1); }

// The puppet is disabled while the model returns to its local origin and to idle, and made active
// again only once that is done. Health is not restored here; UpdateHealthUI with a number does
// that. CutAttack leaves attackCut set until the next attack begins.
void Character::OnRevive() {
    puppet->SetMode(platform::Puppet::Mode::Disabled);
    anim->applyRootMotion = false;
    anim->transform().SetLocalPosition({0, 0, 0});
    CutAttack();
    anim->CrossFade(StaticStrings::IsIdle_Anim_State, animCrossFadeTime);
    OnGamestart();
    playerDead = false;
    puppet->SetMode(platform::Puppet::Mode::Active);
}

// Leaves the bar's maximum alone, so damage shows as a share of it: 70 left of 100 fills seven
// tenths.
void Character::UpdateHealthUI() {
    healthText->SetText(std::to_string(health));
    healthSlider->SetValue(static_cast<float>(health));
}

// Sets a new health and makes it the maximum too, so the bar is full again whatever the number.
void Character::UpdateHealthUI(int32_t h) {
    health = h;
    healthSlider->SetMaxValue(static_cast<float>(h));
    healthSlider->SetValue(static_cast<float>(health));
    healthText->SetText(std::to_string(health));
}

// Maximum and value are the same number, so the bar is full at any power and the text tells the
// amount. The weapon is not informed here.
void Character::UpdatePowerUI(int32_t p) {
    power = p;
    powerSlider->SetMaxValue(static_cast<float>(p));
    powerSlider->SetValue(static_cast<float>(power));
    powerText->SetText(std::to_string(power));
}

void Character::OnDisable() {
    // The manager may already be gone when the fighter is disabled, for instance as a scene
    // closes, hence the test.
    if (IGameManager* gm = IGameManager::Instance().Get()) gm->OnGameStart.Unsubscribe(*this);
}

}  // namespace Torvane
