// Bots that play the player's side in torvane-sim: idle never swipes; basic fights like a human of a given
// skill and, between matches, spends its coins on upgrades by a buying policy. The named profiles (novice,
// average, expert) are basic bots with set skills.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "platform/core/Random.h"

namespace session {
class Session;
}

namespace sim {

// How a bot spends its coins between matches; it buys while it can afford an upgrade.
enum class BuyPolicy {
    None,      // never buys
    Cheapest,  // the upgrade with the lower price; health on a tie
    Health,    // health whenever affordable, power when only power is
    Power,     // the mirror of Health
};

// The basic bot's skill. Times are seconds of the game clock; each delay is drawn uniformly from its range.
// The defaults are the plain `basic` bot's.
struct BotSkill {
    float reactionMin = 0.06f, reactionMax = 0.14f;      // from the opponent's blade going live to the dodge
    float answer = 0.8f;                                 // share of the opponent's live blades it dodges
    float firstAttackMin = 0.4f, firstAttackMax = 1.2f;  // from the match start to its first attack
    float attackMin = 0.6f, attackMax = 1.5f;            // between two attacks
    BuyPolicy buy = BuyPolicy::None;

    // Sets the mean reaction (seconds) with a spread of 40% either side.
    void Reaction(float seconds);
    // Sets the mean attack rate (attacks a second), keeping the basic bot's spread of the intervals.
    void Attack(float perSecond);
    float MeanReaction() const { return (reactionMin + reactionMax) / 2; }
    float AttackRate() const;  // attacks a second, from the mean interval
};

// A bot as named on the command line: "idle", "basic", a profile ("novice", "average", "expert"), or basic or a
// profile with parameters: "basic:reaction=0.25,answer=0.8,attack=1.2,buy=cheapest".
struct BotConfig {
    std::string text;  // as given
    bool idle = false;
    BotSkill skill;

    std::string Describe() const;  // the parameters in the config's form: "reaction=0.25,answer=0.8,..."
};

// The config, or the message that says what is wrong with it.
std::variant<BotConfig, std::string> ParseBotConfig(const std::string& text);

// Splits a comma-separated list of configs; a word with '=' and no ':' continues the config with parameters before
// it, so that "novice,basic:reaction=0.2,answer=0.5,expert" is three configs. Returns the message for a
// parameter that follows no such config.
std::variant<std::vector<std::string>, std::string> SplitBotConfigs(const std::string& list);

// The names --bot accepts and the profiles with their values, for usage texts and errors.
std::string BotNames();
std::string ProfileTable();

// The upgrades a bot bought on one menu.
struct Purchases {
    int health = 0;
    int power = 0;
};

class Bot {
public:
    virtual ~Bot() = default;
    // Called before every frame step while a match runs; swipes and taps through the session, as a player does.
    virtual void Tick(session::Session& session) = 0;
    // Whether the bot takes the scene's one revive after a loss.
    virtual bool TakesRevive() const = 0;
    // Called on the menu of a freshly loaded match scene, before the match starts: taps on the upgrade controls.
    virtual Purchases BeforeMatch(session::Session&) { return {}; }
};

std::unique_ptr<Bot> MakeBot(const BotConfig& config, uint64_t seed);
// nullptr for a name that is no bot config.
std::unique_ptr<Bot> MakeBot(const std::string& name, uint64_t seed);

}  // namespace sim
