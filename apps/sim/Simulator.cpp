// The simulator's commands, bots and output lines. Only the time commands, bots and restart step frames;
// every other command acts between two frames.
#include "Simulator.h"

#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <iostream>
#include <nlohmann/json.hpp>

#include "CommandLine.h"
#include "game/GameTypes.h"
#include "game/combat/Agent.h"
#include "game/combat/Player.h"
#include "game/combat/Weapon.h"
#include "game/match/GameManager.h"
#include "game/match/RewardItemClaimer.h"
#include "game/shop/ShopItem.h"
#include "platform/animation/AnimationSystem.h"
#include "platform/core/Types.h"
#include "platform/core/UIEvents.h"
#include "platform/input/Swipe.h"
#include "platform/services/Services.h"
#include "platform/ui/Graphic.h"

namespace sim {
namespace {

std::string Bool(bool b) { return b ? "true" : "false"; }

std::string Fixed3(double v) {
    char buffer[32];
    // A value that rounds to zero prints as 0.000, never -0.000.
    std::snprintf(buffer, sizeof buffer, "%.3f", std::fabs(v) < 0.0005 ? 0.0 : v);
    return buffer;
}

std::string StoredValueText(const platform::SaveEntry& e) {
    if (e.type == "int") return std::to_string(e.value);
    if (e.type == "bool") return e.value ? "true" : "false";
    if (const platform::EnumInfo* info = platform::TypeRegistry::Get().FindEnum(e.type))
        if (auto name = info->NameOf(e.value)) return *name;
    return std::to_string(e.value);
}

Torvane::GameManager& Controller(int line) {
    Torvane::GameManager* gm = Torvane::GameManager::instance.Get();
    if (!gm) throw ScriptError{line, "the match scene is not running"};
    return *gm;
}

// The fighter a command's first argument names; the script's check let only "player" and "agent" through.
Torvane::Character& FighterNamed(const Command& c, Torvane::GameManager& gm) {
    if (c.args[0] == "player") return gm.PlayerFighter();
    return gm.Agent();
}

// "player" or "agent" for an animator under a fighter; empty for other models (the shop's previews).
std::string FighterOf(const platform::Component& c) {
    if (c.gameObject().GetComponentInParent<Torvane::Player>()) return "player";
    if (c.gameObject().GetComponentInParent<Torvane::Agent>()) return "agent";
    return {};
}

int64_t Frames(double seconds) { return static_cast<int64_t>(std::ceil(seconds * 60.0 - 1e-9)); }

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

// Hits that took `before - after` health from a fighter struck by a weapon of power `power`: more than one
// contact can land in a frame, and the last hit may take less than the full power.
int HitsOf(int32_t before, int32_t after, int32_t power) {
    if (after >= before) return 0;
    if (power <= 0) return 1;
    return static_cast<int>((before - after + power - 1) / power);
}

}  // namespace

Simulator::Simulator(SimOptions options) : options_(std::move(options)) {}

Simulator::~Simulator() {
    app_.reset();
    if (logSink_) platform::Log::RemoveSink(logSink_);
    if (uiListener_) platform::UIEvents::RemoveListener(uiListener_);
    if (servicesListener_) platform::ServicesJournal::RemoveListener(servicesListener_);
    Torvane::GameManager::onSound = nullptr;
    Torvane::GameManager::onEffect = nullptr;
    platform::AnimationSystem::onCrossFade = nullptr;
    platform::AnimationSystem::onEvent = nullptr;
}

void Simulator::Print(const std::string& line) {
    if (options_.quiet) return;
    if (options_.timestamps) std::cout << '[' << frame_ << "] ";
    std::cout << line << '\n';
}

void Simulator::InstallTraces() {
    if (options_.traces.count("sfx")) {
        Torvane::GameManager::onSound = [this](int32_t index, int32_t variant, float pitch,
                                               platform::AudioSource& source) {
            Print("sfx: " + std::to_string(index) + " variant " + std::to_string(variant) + " pitch " + Fixed3(pitch) +
                  " source " + source.name());
        };
    }
    if (options_.traces.count("fx")) {
        Torvane::GameManager::onEffect = [this](int32_t index, int32_t variant, bool play) {
            Print(play ? "fx: play " + std::to_string(index) + " variant " + std::to_string(variant)
                       : "fx: stop " + std::to_string(index));
        };
    }
    if (options_.traces.count("anim")) {
        platform::AnimationSystem::onCrossFade = [this](platform::Animator& a, const std::string& state) {
            const std::string fighter = FighterOf(a);
            if (!fighter.empty()) Print("anim: " + fighter + " crossfade " + state);
        };
        platform::AnimationSystem::onEvent = [this](platform::Animator& a, const std::string& fn,
                                                    const std::string& arg) {
            const std::string fighter = FighterOf(a);
            if (!fighter.empty()) Print("anim: " + fighter + " event " + fn + " " + arg);
        };
    }
}

void Simulator::StartApp(std::unique_ptr<platform::SaveStore> keptStore) {
    platform::AppOptions appOptions;
    appOptions.contentDir = options_.contentDir;
    if (options_.savePath) appOptions.savePath = *options_.savePath;
    appOptions.seed = options_.seed;
    appOptions.registerTypes = Torvane::RegisterGameTypes;
    appOptions.registerAssetLoaders = Torvane::RegisterGameAssetLoaders;
    app_ = std::make_unique<platform::App>(std::move(appOptions), std::move(keptStore));
    app_->world().onSceneLoaded = [this](const std::string& scene) { Print("scene: " + scene); };
    if (onAppStarted) onAppStarted(*app_);
    app_->Boot([this] { ++frame_; });
    if (afterFrame) afterFrame(*app_);
}

void Simulator::Start() {
    uiListener_ = platform::UIEvents::AddListener([this](const std::string& event) {
        Print("ui-event: " + event);
        lastEvent_ = event;
        ++eventCount_;
    });
    servicesListener_ = platform::ServicesJournal::AddListener(
        [this](const platform::ServiceCall& call) { Print(call.kind + ": " + call.text); });
    logSink_ = platform::Log::AddSink([this](platform::LogLevel level, std::string_view line) {
        Print((level == platform::LogLevel::Error ? "error: " : "log: ") + std::string(line));
    });
    InstallTraces();
    StartApp(nullptr);
}

void Simulator::Restart() {
    auto store = app_->ReleaseStore();
    app_.reset();
    StartApp(std::move(store));
}

void Simulator::StepFrame() {
    ++frame_;
    app_->Step();
    if (afterFrame) afterFrame(*app_);
}

void Simulator::StepFrames(long long count) {
    for (long long i = 0; i < count; ++i) StepFrame();
}

void Simulator::StepUntilEvent(const Command& c, const std::string& event, double seconds) {
    const int64_t limit = Frames(seconds);
    const int64_t seen = eventCount_;
    for (int64_t i = 0; i < limit; ++i) {
        StepFrame();
        if (eventCount_ > seen && lastEvent_ == event) return;
    }
    throw ScriptError{c.line, "the UI event '" + event + "' did not come within " + Fixed3(seconds) + " seconds"};
}

bool Simulator::PlayBot(Bot& bot, double seconds, MatchRecord* hits) {
    const int64_t limit = Frames(seconds);
    for (int64_t i = 0; i < limit; ++i) {
        Torvane::GameManager* gm = Torvane::GameManager::instance.Get();
        if (gm && gm->GameOver()) return true;
        bot.Tick();
        const int32_t playerBefore = gm ? gm->PlayerFighter().Health() : 0;
        const int32_t agentBefore = gm ? gm->Agent().Health() : 0;
        StepFrame();
        if (hits && gm && Torvane::GameManager::instance.Get() == gm) {
            const Torvane::Weapon* playerWeapon = gm->PlayerFighter().Weapon();
            const Torvane::Weapon* agentWeapon = gm->Agent().Weapon();
            hits->hitsGiven += HitsOf(agentBefore, gm->Agent().Health(), playerWeapon ? playerWeapon->Power() : 0);
            hits->hitsTaken +=
                HitsOf(playerBefore, gm->PlayerFighter().Health(), agentWeapon ? agentWeapon->Power() : 0);
        }
    }
    Torvane::GameManager* gm = Torvane::GameManager::instance.Get();
    return gm && gm->GameOver();
}

void Simulator::Ui(const Command& c) {
    static const std::set<std::string> withScene = {"LoadLevel", "OnPlayerRevive"};
    static const std::set<std::string> plain = {
        "StartGame",      "AnimateRewardCoins", "UpgradeHealth",    "UprgradePower",
        "SetSfxSettings", "SetVibrateSettings", "SetMusicSettings", "Claim"};
    const std::string& op = c.args[0];
    const bool needsScene = withScene.count(op) > 0;
    if (!needsScene && !plain.count(op)) throw ScriptError{c.line, "ui: unknown operation '" + op + "'"};
    if (needsScene && c.args.size() != 2) throw ScriptError{c.line, "ui " + op + " needs a scene name"};
    if (!needsScene && c.args.size() != 1) throw ScriptError{c.line, "ui " + op + " takes no argument"};
    Torvane::GameManager& gm = Controller(c.line);
    platform::World& world = app_->world();
    if (op == "Claim") {
        auto* claimer = world.FindObjectOfType<Torvane::RewardItemClaimer>(true);
        if (!claimer) throw ScriptError{c.line, "ui Claim: the scene has no reward claim control"};
        world.CallOperation(*claimer, "Claim");
        return;
    }
    world.CallOperation(gm, op, needsScene ? c.args[1] : std::string());
}

void Simulator::Swipe(const Command& c) {
    const auto direction = platform::DirectionFromName(c.args[0]);
    if (!direction)
        throw ScriptError{c.line, "swipe: the direction is one of N NE E SE S SW W NW, found '" + c.args[0] + "'"};
    Controller(c.line);
    platform::SwipeFinger finger;
    app_->world().GetSystem<platform::SwipeInput>().Deliver(*direction, finger);
}

void Simulator::Shop(const Command& c) {
    const std::string& kind = c.args[0];
    if (kind != "skin" && kind != "weapon")
        throw ScriptError{c.line, "shop: the kind is skin or weapon, found '" + kind + "'"};
    char* end = nullptr;
    const long index = std::strtol(c.args[1].c_str(), &end, 10);
    if (c.args[1].empty() || *end != '\0' || index < 0)
        throw ScriptError{c.line, "shop: the index must be a whole number of 0 or more, found '" + c.args[1] + "'"};
    Torvane::GameManager& gm = Controller(c.line);
    const auto& entries = kind == "skin" ? gm.SkinShopItems() : gm.WeaponShopItems();
    if (static_cast<size_t>(index) >= entries.size() || !entries[static_cast<size_t>(index)])
        throw ScriptError{c.line, "shop: there is no " + kind + " entry " + std::to_string(index) + " (" +
                                      std::to_string(entries.size()) + " entries)"};
    app_->world().CallOperation(*entries[static_cast<size_t>(index)], "Select");
}

void Simulator::PrintText(const Command& c) {
    const std::string& field = c.args[0];
    Torvane::GameManager& gm = Controller(c.line);
    platform::Text* label = nullptr;
    auto fighterLabel = [&](Torvane::Character& fighter, const std::string& name) -> platform::Text* {
        if (name == "healthText") return fighter.HealthLabel();
        if (name == "powerText") return fighter.PowerLabel();
        throw ScriptError{c.line, "text: a fighter's label is healthText or powerText, found '" + name + "'"};
    };
    if (field.rfind("player.", 0) == 0) {
        label = fighterLabel(gm.PlayerFighter(), field.substr(7));
    } else if (field.rfind("agent.", 0) == 0) {
        label = fighterLabel(gm.Agent(), field.substr(6));
    } else {
        static const std::set<std::string> fields = {
            "cointext",        "levelText",     "coinsRewardText", "winText", "gameOverCurLevel_Text",
            "healthPriceText", "powerPriceText"};
        if (!fields.count(field)) throw ScriptError{c.line, "text: unknown label '" + field + "'"};
        label = gm.LabelByName(field);
    }
    if (!label) throw ScriptError{c.line, "text: the label '" + field + "' is not set in the scene"};
    Print("text " + field + " = " + label->text());
}

void Simulator::PrintState(int line) {
    Torvane::GameManager& gm = Controller(line);
    auto& rm = gm.ResourcesManager();
    const int32_t level = rm.SelectedLevel();
    const int32_t phase = platform::At(rm.Levels(), level, "the levels").PhaseNo();
    Print("state level=" + std::to_string(level + 1) + " phase=" + std::to_string(phase) + " coins=" +
          std::to_string(rm.Coins()) + " started=" + Bool(gm.StartGame()) + " gameOver=" + Bool(gm.GameOver()) +
          " revived=" + Bool(gm.HasRevived()) + " player.health=" + std::to_string(gm.PlayerFighter().Health()) +
          " agent.health=" + std::to_string(gm.Agent().Health()) +
          " timeScale=" + Fixed3(app_->world().clock().timeScale()));
}

void Simulator::PrintFighter(const Command& c) {
    Torvane::Character& fighter = FighterNamed(c, Controller(c.line));
    platform::Animator* anim = fighter.Anim();
    if (!anim) throw ScriptError{c.line, "fighter: the " + c.args[0] + " has no model yet"};
    const platform::AnimatorStateInfo info = anim->GetCurrentAnimatorStateInfo(0);
    const Torvane::Weapon* weapon = fighter.Weapon();
    Print("fighter " + c.args[0] + " state=" + (info.name ? *info.name : std::string("none")) +
          " attacking=" + (fighter.IsAttacking() ? "1" : "0") +
          " weaponLive=" + (weapon && weapon->IsLive() ? "1" : "0") + " health=" + std::to_string(fighter.Health()));
}

void Simulator::PrintBone(const Command& c) {
    Torvane::Character& fighter = FighterNamed(c, Controller(c.line));
    const platform::HumanBodyBones bone = ParseBone(c, 1);
    platform::Animator* anim = fighter.Anim();
    platform::Transform* t = anim ? anim->GetBoneTransform(bone) : nullptr;
    if (!t) throw ScriptError{c.line, "bone: the " + c.args[0] + "'s model has no bone " + c.args[1]};
    const platform::Vector3 p = t->position();
    Print("bone " + c.args[0] + " " + c.args[1] + " " + Fixed3(p.x) + " " + Fixed3(p.y) + " " + Fixed3(p.z));
}

void Simulator::Execute(const Command& c) {
    platform::SaveStore& store = app_->store();
    if (c.name == "frames") {
        StepFrames(ParseCount(c, 0, "the frame count"));
    } else if (c.name == "wait") {
        StepFrames(Frames(ParseSeconds(c, 0, "the wait")));
    } else if (c.name == "until") {
        StepUntilEvent(c, c.args[0], c.args.size() > 1 ? ParseSeconds(c, 1, "the time limit") : 120.0);
    } else if (c.name == "restart") {
        Restart();
    } else if (c.name == "store") {
        const std::string& key = c.args[0];
        std::string value = "absent";
        for (const auto& e : store.Entries())
            if (e.key == key) value = StoredValueText(e);
        Print("store " + key + " = " + value);
    } else if (c.name == "save") {
        const std::string &key = c.args[0], &type = c.args[1], &value = c.args[2];
        // A 32-bit whole number; errno catches what strtoll clamps.
        auto whole = [&]() -> std::optional<int32_t> {
            char* end = nullptr;
            errno = 0;
            const long long n = std::strtoll(value.c_str(), &end, 10);
            if (value.empty() || *end != '\0' || errno != 0 || n < INT32_MIN || n > INT32_MAX) return std::nullopt;
            return static_cast<int32_t>(n);
        };
        if (type == "int") {
            const auto n = whole();
            if (!n) throw ScriptError{c.line, "save: '" + value + "' is not a 32-bit whole number"};
            store.SaveInt(key, *n);
        } else if (type == "bool") {
            if (value != "true" && value != "false")
                throw ScriptError{c.line, "save: a bool is true or false, found '" + value + "'"};
            store.SaveBool(key, value == "true");
        } else if (const platform::EnumInfo* info = platform::TypeRegistry::Get().FindEnum(type)) {
            // By name, or by number as an edited save file may hold one that names no value.
            const auto n = info->ValueOf(value) ? info->ValueOf(value) : whole();
            if (!n)
                throw ScriptError{c.line, "save: '" + value + "' is not a value of " + type + " nor a whole number"};
            store.SaveEnum(key, type, *n);
        } else {
            throw ScriptError{
                c.line, "save: the type must be int, bool or an enumeration such as UnlockType, found '" + type + "'"};
        }
    } else if (c.name == "ui") {
        Ui(c);
    } else if (c.name == "swipe") {
        Swipe(c);
    } else if (c.name == "shop") {
        Shop(c);
    } else if (c.name == "bot") {
        auto config = ParseBotConfig(c.args[0]);
        if (auto* problem = std::get_if<std::string>(&config)) throw ScriptError{c.line, "bot: " + *problem};
        auto bot = MakeBot(std::get<BotConfig>(config), options_.seed);
        PlayBot(*bot, c.args.size() > 1 ? ParseSeconds(c, 1, "the time limit") : 120.0);
    } else if (c.name == "pause") {
        app_->world().SetApplicationPaused(true);
    } else if (c.name == "resume") {
        app_->world().SetApplicationPaused(false);
    } else if (c.name == "text") {
        PrintText(c);
    } else if (c.name == "state") {
        PrintState(c.line);
    } else if (c.name == "fighter") {
        PrintFighter(c);
    } else if (c.name == "bone") {
        PrintBone(c);
    } else {
        throw ScriptError{c.line, "unknown command '" + c.name + "'"};
    }
}

void Simulator::RunScript(const std::string& text) {
    for (const auto& c : ParseScript(text)) Execute(c);
}

MatchRecord Simulator::PlayMatch(Bot& bot) {
    MatchRecord record;
    Torvane::GameManager* gm = &Controller(0);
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
    app_->world().CallOperation(*gm, "StartGame");
    const double started = app_->world().clock().time();
    while (true) {
        const bool over = PlayBot(bot, 600.0, &record);
        gm = &Controller(0);
        record.won = over && lastEvent_ == "GameOverWin";
        record.timedOut = !over;
        if (over && !record.won && bot.TakesRevive() && !gm->HasRevived()) {
            StepFrames(60);  // a second to look at the loss, then the scene's one revive
            app_->world().CallOperation(*gm, "OnPlayerRevive", "Match");
            record.revived = true;
            continue;
        }
        break;
    }
    record.seconds = app_->world().clock().time() - started;
    record.coinsAfter = gm->ResourcesManager().Coins();
    return record;
}

void Simulator::LoadNextMatch() {
    Torvane::GameManager& gm = Controller(0);
    const platform::ObjectHandle old = gm.Handle();
    app_->world().CallOperation(gm, "LoadLevel", "Match");
    for (int i = 0; i < 10; ++i) {
        StepFrame();
        Torvane::GameManager* now = Torvane::GameManager::instance.Get();
        if (now && !(now->Handle() == old)) break;
    }
}

void Simulator::RunBotMatches() {
    auto bot = MakeBot(options_.bot, options_.seed);
    int wins = 0, losses = 0, cleared = 0;
    const int64_t firstFrame = frame_;
    const auto started = std::chrono::steady_clock::now();
    for (long long k = 1; k <= options_.matches; ++k) {
        const MatchRecord match = PlayMatch(*bot);
        auto& rm = Controller(0).ResourcesManager();
        const int32_t level = rm.SelectedLevel();
        const int32_t phase = platform::At(rm.Levels(), level, "the levels").PhaseNo();
        match.won ? ++wins : ++losses;
        if (match.won && level + 1 != match.level) ++cleared;
        Print("match " + std::to_string(k) + ": " + (match.won ? "win" : "loss") +
              " level=" + std::to_string(level + 1) + " phase=" + std::to_string(phase) +
              " coins=" + std::to_string(rm.Coins()) + " seconds=" + Fixed3(match.seconds));
        if (options_.progress)
            std::cerr << "\r[" << std::string(static_cast<size_t>(40 * k / options_.matches), '#')
                      << std::string(static_cast<size_t>(40 - 40 * k / options_.matches), ' ') << "] " << k << "/"
                      << options_.matches << std::flush;
        LoadNextMatch();
    }
    if (options_.progress) std::cerr << '\n';
    Print("summary: wins=" + std::to_string(wins) + " losses=" + std::to_string(losses) + " levels-cleared=" +
          std::to_string(cleared) + " coins=" + std::to_string(Controller(0).ResourcesManager().Coins()));
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    PrintSpeed(frame_ - firstFrame, wall);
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
        std::optional<std::string> text = ReadScriptText(options_.script);
        if (!text) {
            std::cerr << "torvane-sim: cannot read the script '" << options_.script << "'\n";
            return 2;
        }
        scriptText = std::move(*text);
    }
    return ExitCodeOf([&] {
        if (!scriptText.empty()) ParseScript(scriptText);  // a bad script stops before the game starts
        Start();
        if (!options_.script.empty()) {
            RunScript(scriptText);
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
