// The simulator's bot runs and the balance lab's matches, over the session that boots and steps the game.
#include "Simulator.h"

#include <chrono>
#include <cstdio>
#include <iostream>
#include <nlohmann/json.hpp>

#include "SessionOptions.h"
#include "game/combat/Agent.h"
#include "game/combat/Player.h"
#include "game/combat/Weapon.h"
#include "game/match/GameManager.h"
#include "platform/core/Time.h"

namespace sim {
namespace {

Torvane::GameManager& Controller() {
    Torvane::GameManager* gm = Torvane::GameManager::instance.Get();
    if (!gm) throw session::ScriptError{0, "the match scene is not running"};
    return *gm;
}

// The record ID of the list entry whose template built `object`; the object's own name when none did.
template <class Records>
std::string RecordIdOf(const platform::GameObject* object, Records& records) {
    if (!object) return {};
    for (auto& r : records) {
        const auto& t = r.ObjectTemplate();
        if (t && t->object->is_object() && t->object->value("name", std::string()) == object->name()) return r.ID();
    }
    return object->name();
}

}  // namespace

Simulator::Simulator(SimOptions options) : options_(std::move(options)), session_(options_) {}

void Simulator::Start() { session_.Start(); }

MatchRecord Simulator::PlayMatch(Bot& bot) {
    MatchRecord record;
    Torvane::GameManager* gm = &Controller();
    auto& rm = gm->ResourcesManager();
    const int32_t coinsOnMenu = rm.Coins();
    const Purchases bought = bot.BeforeMatch();
    healthLevel_ += bought.health;
    powerLevel_ += bought.power;
    record.healthBought = bought.health;
    record.powerBought = bought.power;
    record.healthLevel = healthLevel_;
    record.powerLevel = powerLevel_;
    record.coinsBefore = rm.Coins();
    record.coinsSpent = coinsOnMenu - record.coinsBefore;
    record.level = rm.SelectedLevel() + 1;
    record.phase = platform::At(rm.Levels(), rm.SelectedLevel(), "the levels").PhaseNo();
    const Torvane::Player& player = gm->PlayerFighter();
    const Torvane::Agent& agent = gm->Agent();
    record.playerHealth = player.Health();
    record.playerPower = player.Weapon() ? player.Weapon()->Power() : 0;
    record.opponent = RecordIdOf(agent.Model(), rm.Agents());
    record.opponentWeapon = RecordIdOf(agent.Weapon() ? &agent.Weapon()->gameObject() : nullptr, rm.Weapons());
    record.opponentHealth = agent.Health();
    record.opponentPower = agent.Weapon() ? agent.Weapon()->Power() : 0;

    // A fresh match scene runs (after the boot or the previous reload): start it as the menu's control does.
    platform::World& world = session_.app().world();
    world.CallOperation(*gm, "StartGame");
    const double started = world.clock().time();
    while (true) {
        session::HitCount hits;
        const bool over = session_.PlayBot(bot, 600.0, &hits);
        record.hitsGiven += hits.given;
        record.hitsTaken += hits.taken;
        gm = &Controller();
        record.won = over && session_.lastEvent() == "GameOverWin";
        record.timedOut = !over;
        if (over && !record.won && bot.TakesRevive() && !gm->HasRevived()) {
            session_.StepFrames(60);  // a second to look at the loss, then the scene's one revive
            session_.app().world().CallOperation(*gm, "OnPlayerRevive", "Match");
            record.revived = true;
            continue;
        }
        break;
    }
    record.seconds = session_.app().world().clock().time() - started;
    record.coinsAfter = gm->ResourcesManager().Coins();
    return record;
}

void Simulator::LoadNextMatch() {
    Torvane::GameManager& gm = Controller();
    const platform::ObjectHandle old = gm.Handle();
    session_.app().world().CallOperation(gm, "LoadLevel", "Match");
    for (int i = 0; i < 10; ++i) {
        session_.StepFrame();
        Torvane::GameManager* now = Torvane::GameManager::instance.Get();
        if (now && !(now->Handle() == old)) break;
    }
}

void Simulator::RunBotMatches() {
    auto bot = MakeBot(options_.bot, options_.seed);
    int wins = 0, losses = 0, cleared = 0;
    const int64_t firstFrame = session_.frame();
    const auto started = std::chrono::steady_clock::now();
    for (long long k = 1; k <= options_.matches; ++k) {
        const MatchRecord match = PlayMatch(*bot);
        auto& rm = Controller().ResourcesManager();
        const int32_t level = rm.SelectedLevel();
        const int32_t phase = platform::At(rm.Levels(), level, "the levels").PhaseNo();
        match.won ? ++wins : ++losses;
        if (match.won && level + 1 != match.level) ++cleared;
        session_.Print("match " + std::to_string(k) + ": " + (match.won ? "win" : "loss") +
                       " level=" + std::to_string(level + 1) + " phase=" + std::to_string(phase) +
                       " coins=" + std::to_string(rm.Coins()) + " seconds=" + session::Fixed3(match.seconds));
        if (options_.progress)
            std::cerr << "\r[" << std::string(static_cast<size_t>(40 * k / options_.matches), '#')
                      << std::string(static_cast<size_t>(40 - 40 * k / options_.matches), ' ') << "] " << k << "/"
                      << options_.matches << std::flush;
        LoadNextMatch();
    }
    if (options_.progress) std::cerr << '\n';
    session_.Print("summary: wins=" + std::to_string(wins) + " losses=" + std::to_string(losses) + " levels-cleared=" +
                   std::to_string(cleared) + " coins=" + std::to_string(Controller().ResourcesManager().Coins()));
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    PrintSpeed(session_.frame() - firstFrame, wall);
}

void Simulator::PrintSpeed(int64_t frames, double wallSeconds) {
    // On standard error, so that what the game printed stays the same from run to run.
    const double game = static_cast<double>(frames) * platform::Clock::kFixedStep;
    char line[160];
    const double perFrame = frames > 0 ? wallSeconds * 1e6 / static_cast<double>(frames) : 0.0;
    std::snprintf(line, sizeof line,
                  "speed: %.1f game seconds in %.3f s = %.0f× real time, %lld frames, %.2f µs per frame", game,
                  wallSeconds, wallSeconds > 0 ? game / wallSeconds : 0.0, static_cast<long long>(frames), perFrame);
    std::cerr << line << '\n';
}

int Simulator::Run() {
    std::string scriptText;
    if (!options_.script.empty()) {
        std::optional<std::string> text = session::ReadScriptText(options_.script);
        if (!text) {
            std::cerr << "torvane-sim: cannot read the script '" << options_.script << "'\n";
            return 2;
        }
        scriptText = std::move(*text);
    }
    return session::ExitCodeOf([&] {
        // A bad script stops before the game starts.
        const std::vector<session::ScriptStep> steps = session::SessionCommands().Parse(scriptText);
        Start();
        if (!options_.script.empty()) {
            session_.Run(steps);
        } else {
            if (options_.bot.empty()) {  // the built-in demo
                options_.bot = "basic";
                options_.matches = 3;
            }
            RunBotMatches();
        }
        std::cout.flush();
        return 0;
    });
}

}  // namespace sim
