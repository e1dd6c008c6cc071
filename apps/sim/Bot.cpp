// The bots. The basic bot keeps a generator of its own, so its choices do not shift the game's draws.
#include "Bot.h"

#include "game/combat/Agent.h"
#include "game/combat/Player.h"
#include "game/match/GameManager.h"
#include "platform/core/World.h"
#include "platform/input/Swipe.h"

namespace sim {
namespace {

// Plays by polling: each Tick compares the game's state and the world clock with times the basic
// bot has drawn, and at most one swipe goes out through the world's SwipeInput. A dodge that is
// due goes before an attack. The idle bot leaves the game untouched and declines the revive.
class IdleBot : public Bot {
public:
    void Tick() override {}
    bool TakesRevive() const override { return false; }
};

class BasicBot : public Bot {
public:
    // The XOR keeps this generator from repeating the sequence of one seeded with the plain
    // `seed`; equal seeds still give equal choices.
    explicit BasicBot(uint64_t seed) : rng_(seed ^ 0x5eedb07ull) {}

    void Tick() override {
        auto* gm = Torvane::GameManager::instance.Get();
        if (!gm || !gm->StartGame() || gm->GameOver()) return;
        if (!(gm->Handle() == match_)) {  // a new match scene, or a restarted app: start afresh
            match_ = gm->Handle();
            nextAttack_ = dodgeAt_ = -1;
            wasLive_ = false;
        }
        platform::World& world = platform::World::Current();
        const double now = world.clock().time();
        const Torvane::Weapon* enemyWeapon = gm->Agent().Weapon();
        const bool live = enemyWeapon && enemyWeapon->IsLive();
        // Only the change to live draws, once per window; drawing on every frame would make a
        // dodge nearly certain. Live at 10.0 puts the dodge between 10.06 and 10.14.
        if (live && !wasLive_) {
            // Most live windows get an answer, after a quick human reaction.
            if (rng_.Value() < 0.8f) dodgeAt_ = now + rng_.Range(0.06f, 0.14f);
        }
        wasLive_ = live;
        if (dodgeAt_ >= 0 && now >= dodgeAt_) {
            dodgeAt_ = -1;
            Swipe(platform::SwipeDirection::West);
            return;
        }
        if (nextAttack_ < 0) nextAttack_ = now + rng_.Range(0.4f, 1.2f);
        if (now >= nextAttack_) {
            // Counted from now rather than from the missed time, so late ticks do not pile up
            // attacks.
            nextAttack_ = now + rng_.Range(0.6f, 1.5f);
            // West is left out because it is the dodge.
            static constexpr platform::SwipeDirection kAttacks[] = {
                platform::SwipeDirection::North,     platform::SwipeDirection::NorthEast,
                platform::SwipeDirection::East,      platform::SwipeDirection::SouthEast,
                platform::SwipeDirection::South,     platform::SwipeDirection::SouthWest,
                platform::SwipeDirection::NorthWest};
            // The 7 is the number of entries in kAttacks; change them together.
            Swipe(kAttacks[rng_.Range(0, 7)]);
        }
    }
    bool TakesRevive() const override { return true; }

private:
    static void Swipe(platform::SwipeDirection d) {
        platform::SwipeFinger finger;
        platform::World::Current().GetSystem<platform::SwipeInput>().Deliver(d, finger);
    }
    platform::RandomGenerator rng_;
    platform::ObjectHandle match_{};
    // Both times are on the world clock; negative means nothing is scheduled.
    double nextAttack_ = -1;
    double dodgeAt_ = -1;
    bool wasLive_ = false;
};

}  // namespace

std::unique_ptr<Bot> MakeBot(const std::string& name, uint64_t seed) {
    if (name == "idle") return std::make_unique<IdleBot>();
    if (name == "basic") return std::make_unique<BasicBot>(seed);
    return nullptr;
}

}  // namespace sim
