// The bots. The basic bot keeps a generator of its own, so its choices do not shift the game's draws.
#include "Bot.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "Session.h"
#include "game/combat/Agent.h"
#include "game/combat/Player.h"
#include "game/match/GameManager.h"
#include "platform/core/World.h"
#include "platform/input/Swipe.h"

namespace sim {
namespace {

// The plain basic bot's mean interval between attacks; Attack() scales its ranges from it.
constexpr float kBasicMeanInterval = 1.05f;

// The parameters use the form a user may type after the colon, so ParseBotConfig sends both
// through ApplyParameters under the same range checks.
struct Profile {
    const char* name;
    const char* parameters;
};

// Skill grows on all three axes at once, so that each step up is clearly a better player. On the built-in
// content they win about a quarter, a half and five sixths of their level-1 matches: the dodge has to come
// within about 0.17 s of the blade going live, so the reaction decides most.
constexpr Profile kProfiles[] = {
    {"novice", "reaction=0.18,answer=0.55,attack=0.8,buy=cheapest"},
    {"average", "reaction=0.15,answer=0.6,attack=0.9,buy=cheapest"},
    {"expert", "reaction=0.12,answer=0.7,attack=1,buy=cheapest"},
};

// The words must stay those ApplyParameters accepts for buy, because Describe prints them in a
// text meant to be parsed again.
const char* PolicyName(BuyPolicy p) {
    switch (p) {
        case BuyPolicy::None:
            return "none";
        case BuyPolicy::Cheapest:
            return "cheapest";
        case BuyPolicy::Health:
            return "health";
        case BuyPolicy::Power:
            return "power";
    }
    return "none";
}

std::string Number(double v) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%g", v);
    return buffer;
}

// strtod stops at the first character it cannot use, so "0.2s" is refused by the test on end.
// Empty text leaves end on the terminator too and needs its own test. isfinite keeps out "nan",
// which would slip past both range comparisons of the caller.
bool ParseNumber(const std::string& text, double& out) {
    char* end = nullptr;
    out = std::strtod(text.c_str(), &end);
    return !text.empty() && *end == '\0' && std::isfinite(out);
}

// Applies "key=value,key=value" to the skill; returns the problem, or an empty text.
std::string ApplyParameters(const std::string& parameters, BotSkill& skill) {
    size_t start = 0;
    // The bound includes size() so that a trailing comma is noticed: "answer=0.5," has 11
    // characters, the second round starts at 11, and its empty item is refused for lacking '='.
    // After the last item start becomes size() + 1, which ends the loop. Values are applied as
    // they are read, so a repeated key takes its last value.
    while (start <= parameters.size()) {
        const size_t comma = parameters.find(',', start);
        const std::string item =
            parameters.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        start = comma == std::string::npos ? parameters.size() + 1 : comma + 1;
        const size_t eq = item.find('=');
        if (eq == std::string::npos) return "a parameter is NAME=VALUE, found '" + item + "'";
        const std::string key = item.substr(0, eq), value = item.substr(eq + 1);
        if (key == "buy") {
            if (value == "none")
                skill.buy = BuyPolicy::None;
            else if (value == "cheapest")
                skill.buy = BuyPolicy::Cheapest;
            else if (value == "health")
                skill.buy = BuyPolicy::Health;
            else if (value == "power")
                skill.buy = BuyPolicy::Power;
            else
                return "buy is none, cheapest, health or power, found '" + value + "'";
            continue;
        }
        struct Range {
            const char* key;
            double low, high;
            const char* unit;
        };
        // The low end of attack must stay above zero, since BotSkill::Attack divides by it.
        static constexpr Range kRanges[] = {
            {"reaction", 0, 5, "seconds"}, {"answer", 0, 1, "a share"}, {"attack", 0.05, 20, "attacks a second"}};
        const Range* range = nullptr;
        for (const auto& r : kRanges)
            if (key == r.key) range = &r;
        if (!range) return "unknown parameter '" + key + "' (reaction, answer, attack, buy)";
        double v = 0;
        if (!ParseNumber(value, v) || v < range->low || v > range->high)
            return key + " takes a number from " + Number(range->low) + " to " + Number(range->high) + " (" +
                   range->unit + "), found '" + value + "'";
        if (key == "reaction")
            skill.Reaction(static_cast<float>(v));
        else if (key == "answer")
            skill.answer = static_cast<float>(v);
        else
            skill.Attack(static_cast<float>(v));
    }
    return {};
}

class IdleBot : public Bot {
public:
    void Tick(session::Session&) override {}
    bool TakesRevive() const override { return false; }
};

// Times are absolute on the game clock, and a negative one means that nothing is scheduled. Each
// random draw advances rng_, so adding, dropping or reordering a draw changes all later choices
// for the same seed.
class BasicBot : public Bot {
public:
    BasicBot(const BotSkill& skill, uint64_t seed) : skill_(skill), rng_(seed ^ 0x5eedb07ull) {}

    // Sends at most one swipe a call. A due dodge goes before a due attack, which then stays
    // overdue and goes out on a later tick.
    void Tick(session::Session& session) override {
        auto* gm = Torvane::GameManager::instance.Get();
        if (!gm || !gm->StartGame() || gm->GameOver()) return;
        // Schedules of the previous match must not survive: its times could fire at once in the
        // new one, or hold the bot back until the clock reached them.
        if (!(gm->Handle() == match_)) {  // a new match scene, or a restarted app: start afresh
            match_ = gm->Handle();
            nextAttack_ = dodgeAt_ = -1;
            wasLive_ = false;
        }
        platform::World& world = platform::World::Current();
        const double now = world.clock().time();
        const Torvane::Weapon* enemyWeapon = gm->Agent().Weapon();
        const bool live = enemyWeapon && enemyWeapon->IsLive();
        // The answer is drawn once, on the change from not live to live. Drawing on every live
        // frame would raise the share dodged: with answer 0.55, two frames would already give 1 -
        // 0.45 * 0.45, about 0.8.
        if (live && !wasLive_) {
            if (rng_.Value() < skill_.answer) dodgeAt_ = now + rng_.Range(skill_.reactionMin, skill_.reactionMax);
        }
        wasLive_ = live;
        // The dodge goes out even if the blade has stopped being live in the meantime, so a slow
        // reaction costs a late swipe.
        if (dodgeAt_ >= 0 && now >= dodgeAt_) {
            dodgeAt_ = -1;
            session.Swipe(platform::SwipeDirection::West);
            return;
        }
        // Still negative on the first tick of a match, so the opening delay counts from there.
        if (nextAttack_ < 0) nextAttack_ = now + rng_.Range(skill_.firstAttackMin, skill_.firstAttackMax);
        if (now >= nextAttack_) {
            // The next interval counts from now and not from the missed time, so a long frame or a
            // dodge does not cause a burst of catch-up attacks.
            nextAttack_ = now + rng_.Range(skill_.attackMin, skill_.attackMax);
            static constexpr platform::SwipeDirection kAttacks[] = {
                platform::SwipeDirection::North,    platform::SwipeDirection::NorthEast,
                platform::SwipeDirection::East,     platform::SwipeDirection::SouthEast,
                platform::SwipeDirection::South,    platform::SwipeDirection::SouthWest,
                platform::SwipeDirection::NorthWest};
            // West is absent because it is the dodge. With seven entries the last index is 6, so
            // this relies on Range leaving out its upper bound.
            session.Swipe(kAttacks[rng_.Range(0, 7)]);
        }
    }

    bool TakesRevive() const override { return true; }

    // Taps the upgrade controls as a player on the menu would: one tap at a time, while the coins cover the
    // chosen price. The tap itself is the game's: it checks, pays and stores.
    Purchases BeforeMatch(session::Session& session) override {
        Purchases bought;
        auto* gm = Torvane::GameManager::instance.Get();
        if (skill_.buy == BuyPolicy::None || !gm || gm->StartGame()) return bought;
        for (int presses = 0; presses < 1000; ++presses) {
            // Coins and prices are read anew each round, because the tap before may have changed
            // them.
            auto& rm = gm->ResourcesManager();
            auto& ug = rm.UpgradableData();
            const int32_t coins = rm.Coins(), health = ug.Health_Price(), power = ug.Power_Price();
            const bool healthFirst =
                skill_.buy == BuyPolicy::Health || (skill_.buy == BuyPolicy::Cheapest && health <= power);
            auto affords = [&](bool h) { return coins >= (h ? health : power); };
            // With 50 coins, health at 60 and power at 40, the Health policy falls back to power.
            // Cheapest needs no fallback: if the lower price is out of reach, so is the higher.
            bool buyHealth = healthFirst;
            if (!affords(buyHealth)) {
                // Cheapest stops at the cheaper price; the other policies fall back to the other upgrade.
                if (skill_.buy == BuyPolicy::Cheapest || !affords(!buyHealth)) break;
                buyHealth = !buyHealth;
            }
            // A purchase is counted only after the tap was accepted and the coins went down.
            if (!session.TapControlFor(buyHealth ? "UpgradeHealth" : "UprgradePower")) break;
            if (rm.Coins() >= coins) break;  // the tap bought nothing: stop rather than tap forever
            ++(buyHealth ? bought.health : bought.power);
        }
        return bought;
    }

private:
    BotSkill skill_;
    platform::RandomGenerator rng_;
    platform::ObjectHandle match_{};
    double nextAttack_ = -1;
    double dodgeAt_ = -1;
    bool wasLive_ = false;
};

}  // namespace

// The factors average 1, so MeanReaction gives back the argument: 0.15 becomes 0.09 to 0.21 s.
void BotSkill::Reaction(float seconds) {
    reactionMin = seconds * 0.6f;
    reactionMax = seconds * 1.4f;
}

// The plain intervals 0.6 to 1.5 average kBasicMeanInterval, so dividing by it makes the new mean
// 1 / perSecond. For 0.8 the scale is about 1.19 and the interval 0.71 to 1.79 s, with mean 1.25.
// perSecond must be above zero.
void BotSkill::Attack(float perSecond) {
    const float scale = 1.0f / (perSecond * kBasicMeanInterval);
    firstAttackMin = 0.4f * scale;
    firstAttackMax = 1.2f * scale;
    attackMin = 0.6f * scale;
    attackMax = 1.5f * scale;
}

float BotSkill::AttackRate() const { return 2.0f / (attackMin + attackMax); }

// Values are rounded to three digits, so parsing the text again gives nearly the same skill. The
// plain basic bot reads "reaction=0.1,answer=0.8,attack=0.952,buy=none".
std::string BotConfig::Describe() const {
    if (idle) return "never swipes";
    char buffer[160];
    std::snprintf(buffer, sizeof buffer, "reaction=%.3g,answer=%.3g,attack=%.3g,buy=%s", skill.MeanReaction(),
                  skill.answer, skill.AttackRate(), PolicyName(skill.buy));
    return buffer;
}

std::variant<BotConfig, std::string> ParseBotConfig(const std::string& text) {
    BotConfig config;
    config.text = text;
    const size_t colon = text.find(':');
    const std::string name = text.substr(0, colon);
    if (name == "idle") {
        if (colon != std::string::npos) return std::string("the idle bot takes no parameters");
        config.idle = true;
        return config;
    }
    const Profile* profile = nullptr;
    for (const auto& p : kProfiles)
        if (name == p.name) profile = &p;
    if (name != "basic" && !profile) return "unknown bot '" + name + "' (" + BotNames() + ")";
    // The profile goes first so that the user's own parameters override it: "novice:answer=0.9"
    // keeps the novice reaction and attack rate.
    if (profile) {
        if (std::string problem = ApplyParameters(profile->parameters, config.skill); !problem.empty()) return problem;
    }
    // A colon with nothing after it is an error, as ApplyParameters refuses the empty item.
    if (colon != std::string::npos) {
        if (std::string problem = ApplyParameters(text.substr(colon + 1), config.skill); !problem.empty())
            return "bot '" + text + "': " + problem;
    }
    return config;
}

std::variant<std::vector<std::string>, std::string> SplitBotConfigs(const std::string& list) {
    std::vector<std::string> configs;
    size_t start = 0;
    while (start <= list.size()) {
        const size_t comma = list.find(',', start);
        const std::string word = list.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        start = comma == std::string::npos ? list.size() + 1 : comma + 1;
        // Names are not checked here; an unknown or empty word becomes a config of its own, which
        // ParseBotConfig refuses later.
        const bool continues = word.find('=') != std::string::npos && word.find(':') == std::string::npos;
        if (continues) {
            // The config before must already have its colon, so "novice,answer=0.5" is refused
            // while "novice:attack=1,answer=0.5" stays one config.
            if (configs.empty() || configs.back().find(':') == std::string::npos)
                return "'" + word + "' is a parameter without a bot and ':' before it (write NAME:" + word + ")";
            configs.back() += "," + word;
        } else {
            configs.push_back(word);
        }
    }
    return configs;
}

std::string BotNames() {
    std::string names = "idle, basic";
    for (const auto& p : kProfiles) names += std::string(", ") + p.name;
    return names;
}

std::string ProfileTable() {
    std::string table;
    for (const auto& p : kProfiles) {
        const std::string name = p.name;
        // Pads names to a column of nine, so "novice" gets three spaces; a longer name still gets
        // one.
        table += "  " + name + std::string(name.size() < 9 ? 9 - name.size() : 1, ' ') + p.parameters + "\n";
    }
    return table;
}

std::unique_ptr<Bot> MakeBot(const BotConfig& config, uint64_t seed) {
    if (config.idle) return std::make_unique<IdleBot>();
    return std::make_unique<BasicBot>(config.skill, seed);
}

// The parse message is dropped here; a caller that wants to show it calls ParseBotConfig first.
std::unique_ptr<Bot> MakeBot(const std::string& name, uint64_t seed) {
    auto config = ParseBotConfig(name);
    if (auto* s = std::get_if<BotConfig>(&config)) return MakeBot(*s, seed);
    return nullptr;
}

}  // namespace sim
