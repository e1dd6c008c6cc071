// The simulator's bot runs and the balance lab's matches, over the session that boots and steps the game.
#include "Simulator.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <nlohmann/json.hpp>
#include <variant>

#include "ReplayPlayer.h"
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
        // The is_object test comes first because the JSON library's value() throws on anything but
        // an object. The first record with a matching name wins.
        if (t && t->object->is_object() && t->object->value("name", std::string()) == object->name()) return r.ID();
    }
    return object->name();
}

// Naming a record folder turns recording on, even when the record option itself was left false.
SimOptions Recording(SimOptions options) {
    options.record = options.record || !options.recordDir.empty();
    return options;
}

// Plays one replay's text in `session` (its first, or one more on the same app); the exit code: 0 played, 2
// refused or unplayable, with the reason on standard error.
int PlayOne(session::Session& session, const std::string& text, const session::ReplayBase& base) {
    auto decoded = session::DecodeReplay(text, base);
    if (auto* refused = std::get_if<session::ReplayRefusal>(&decoded)) {
        std::cerr << "torvane-sim: " << refused->message << '\n';
        return 2;
    }
    try {
        // The refusal was ruled out above, so the variant holds a replay here and can be moved out
        // without a copy.
        session::ReplayPlayer player(session, std::get<session::Replay>(std::move(decoded)), base);
        player.Start();
        player.PlayToEnd();
    } catch (const session::ReplayError& e) {
        // Flushes what the match has printed so far, so that those lines come out before the
        // error.
        std::cout.flush();
        std::cerr << "torvane-sim: " << e.what() << '\n';
        return 2;
    }
    return 0;
}

}  // namespace

// options_ is declared before session_, so the session is built from the options that Recording
// has already adjusted. Swapping the two members would hand it an unbuilt object.
Simulator::Simulator(SimOptions options) : options_(Recording(std::move(options))), session_(options_) {}

// Installs two session callbacks that work as a pair: onMatchEnded picks and prints a file name
// under the match's number, and onReplay later finds that name and writes the file. Run calls this
// before Start, so the first match is covered. Returns false with the reason in `why` when the
// folder cannot be made.
bool Simulator::StartRecording(std::string& why) {
    const std::filesystem::path dir = options_.recordDir;
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    // The result is judged by whether the folder exists, so one that was there already is fine.
    if (!std::filesystem::is_directory(dir, ec)) {
        why = "--record: cannot make the folder '" + options_.recordDir + "'";
        return false;
    }
    // Only matches that reached a game over are kept; they are numbered in the order they ended.
    session_.onMatchEnded = [this](int number, bool gameOver) {
        if (!gameOver) return;
        char name[32];
        // The counter rises only for kept matches, so the numbers have no gaps: if the second of
        // three matches has no game over, the files are 0001 and 0002. The zero padding makes name
        // order match number order up to 9999, which the sort in PlayReplay relies on.
        std::snprintf(name, sizeof name, "match-%04d.replay", ++replaysWritten_);
        replayFiles_[number] = (std::filesystem::path(options_.recordDir) / name).string();
        session_.Print("replay: " + replayFiles_[number]);
    };
    session_.onReplay = [this](const session::RecordedMatch& m) {
        const auto file = replayFiles_.find(m.number);
        // A match without a game over was given no name, so its replay is dropped here.
        if (file == replayFiles_.end()) return;
        // An earlier recording's file of the same name is overwritten.
        std::ofstream out(file->second, std::ios::binary | std::ios::trunc);
        out << session::EncodeReplay(m.replay) << '\n';
        if (!out) std::cerr << "torvane-sim: cannot write the replay '" << file->second << "'\n";
        if (!m.exact)
            std::cerr << "torvane-sim: ui, shop or save commands changed the game in " << file->second
                      << ", which a replay does not hold: it may play differently\n";
        // The name is used once; dropping it leaves in the map only matches whose replay is still
        // to come.
        replayFiles_.erase(file);
    };
    return true;
}

// Plays one file or a folder of them through PlayOne. A replay in a folder that cannot be read or
// played does not stop the rest; the exit code is the worst one seen, so a single 2 among zeros
// gives 2.
int Simulator::PlayReplay() {
    std::error_code ec;
    const bool folder = std::filesystem::is_directory(options_.replayFile, ec);
    std::vector<std::filesystem::path> files;
    if (folder) {
        // A folder (as --record writes one): every replay in it, in name order.
        for (const auto& entry : std::filesystem::directory_iterator(options_.replayFile, ec))
            if (entry.path().extension() == ".replay") files.push_back(entry.path());
        // Directory iteration has no defined order, so the sort is what makes the run repeatable.
        std::sort(files.begin(), files.end());
    } else {
        files.push_back(options_.replayFile);
    }
    return session::ExitCodeOf([&] {
        const session::ReplayBase& base = session::ReplayBase::For(options_.contentDir);
        int code = 0;
        const auto started = std::chrono::steady_clock::now();
        for (const auto& file : files) {
            std::string why;
            const std::optional<std::string> text = session::ReadReplayFile(file, why);
            if (!text) {
                std::cerr << "torvane-sim: " << why << '\n';
                code = 2;
                continue;
            }
            if (!folder) {
                code = PlayOne(session_, *text, base);
                break;
            }
            // Each one's lines, then the line --record wrote where the match ended. One app plays them all, as the
            // run that recorded them did, booted again only for a match that followed its app's start.
            const int played = PlayOne(session_, *text, base);
            session_.SetMuted(false);  // a match that ended in a reload leaves the session muted
            if (played == 0) session_.Print("replay: " + file.string());
            code = std::max(code, played);
        }
        std::cout.flush();
        if (folder)
            PrintSpeed(session_.frame(),
                       std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count());
        return code;
    });
}

void Simulator::Start() { session_.Start(); }

// Fills the record in three stages: purchases and both fighters' figures before the start control
// is tapped, hits and outcome from the fight loop, then time and coins at the end. The order
// matters, since the early figures must be read before the fight changes them.
MatchRecord Simulator::PlayMatch(Bot& bot) {
    MatchRecord record;
    Torvane::GameManager* gm = &Controller();
    auto& rm = gm->ResourcesManager();
    // Taken before the bot shops, so that the spending can be found by difference: 500 coins here
    // and 380 after BeforeMatch give coinsSpent 120.
    const int32_t coinsOnMenu = rm.Coins();
    const Purchases bought = bot.BeforeMatch(session_);
    // These totals live in the simulator and grow from match to match, so the record shows every
    // upgrade bought so far in the run, this match's included.
    healthLevel_ += bought.health;
    powerLevel_ += bought.power;
    record.healthBought = bought.health;
    record.powerBought = bought.power;
    record.healthLevel = healthLevel_;
    record.powerLevel = powerLevel_;
    record.coinsBefore = rm.Coins();
    record.coinsSpent = coinsOnMenu - record.coinsBefore;
    // SelectedLevel is a zero-based index; the record counts levels from 1.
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

    // A fresh match scene runs (after the boot or the previous reload): its start control starts it.
    if (!session_.TapControlFor("StartGame")) throw session::ScriptError{0, "the menu shows no start control"};
    const double started = session_.app().world().clock().time();
    // Goes round a second time only after a revive. Hits add up over both passes, while won and
    // timedOut are overwritten, so they describe the last pass. The limit of 600 is given to each
    // PlayBot call, not to the match as a whole.
    while (true) {
        session::HitCount hits;
        const bool over = session_.PlayBot(bot, 600.0, &hits);
        record.hitsGiven += hits.given;
        record.hitsTaken += hits.taken;
        gm = &Controller();
        record.won = over && session_.lastEvent() == "GameOverWin";
        record.timedOut = !over;
        // HasRevived ends the loop after a second loss; without it the code would look for a
        // revive control again and throw.
        if (over && !record.won && bot.TakesRevive() && !gm->HasRevived()) {
            session_.StepFrames(60);  // a second to look at the loss, then the scene's one revive
            if (!session_.TapControlFor("OnPlayerRevive"))
                throw session::ScriptError{0, "the game-over screen shows no revive control"};
            record.revived = true;
            continue;
        }
        break;
    }
    // Game-clock time, not wall time. In a revived match it includes the 60 frames spent on the
    // loss screen.
    record.seconds = session_.app().world().clock().time() - started;
    record.coinsAfter = gm->ResourcesManager().Coins();
    return record;
}

void Simulator::LoadNextMatch() {
    Torvane::GameManager& gm = Controller();
    // Keeps a handle rather than the address, because the old manager may be gone by the time of
    // the comparison and a new one could sit at the same address.
    const platform::ObjectHandle old = gm.Handle();
    if (!session_.TapControlFor("LoadLevel"))
        throw session::ScriptError{0, "the game-over screen shows no control that loads the next match"};
    // Steps until a manager with another handle is there, for at most 10 frames. The instance may
    // be null between scenes, which counts as not ready yet.
    for (int i = 0; i < 10; ++i) {
        session_.StepFrame();
        Torvane::GameManager* now = Torvane::GameManager::instance.Get();
        if (now && !(now->Handle() == old)) break;
    }
}

// Plays the matches in sequence on one session, so coins, level and upgrades carry over. Each
// result line is printed before LoadNextMatch replaces the scene.
void Simulator::RunBotMatches() {
    auto bot = MakeBot(options_.bot, options_.seed);
    int wins = 0, losses = 0, cleared = 0;
    // Measured from here, so the frames and time of the boot stay out of the speed line.
    const int64_t firstFrame = session_.frame();
    const auto started = std::chrono::steady_clock::now();
    for (long long k = 1; k <= options_.matches; ++k) {
        const MatchRecord match = PlayMatch(*bot);
        auto& rm = Controller().ResourcesManager();
        const int32_t level = rm.SelectedLevel();
        const int32_t phase = platform::At(rm.Levels(), level, "the levels").PhaseNo();
        // A match that timed out has won false and counts as a loss.
        match.won ? ++wins : ++losses;
        // match.level was noted before the fight and `level` is read after it. A win on level 4
        // that moves the selection to index 4 gives 5 != 4, a cleared level; a win that leaves the
        // selection at index 3 does not count.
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

// At 60 steps a game second, 36000 frames are 600 game seconds; in 1.8 s of wall time that prints
// 333× real time and 50.00 µs per frame. Zero frames or zero time print 0 instead of dividing, as
// happens for a folder without replays.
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

// A replay takes precedence over everything else. Otherwise recording is set up first, then the
// script is read and parsed, and only then does the game boot, so a bad folder or script costs no
// start-up.
int Simulator::Run() {
    if (!options_.replayFile.empty()) return PlayReplay();
    if (!options_.recordDir.empty()) {
        std::string why;
        if (!StartRecording(why)) {
            std::cerr << "torvane-sim: " << why << '\n';
            return 2;
        }
    }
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
        // Finish comes before the flush, so that whatever it prints is flushed too.
        session_.Finish();
        std::cout.flush();
        return 0;
    });
}

}  // namespace sim
