// The simulator's commands and output lines. Only the time commands, bots and restart step frames; every
// other command acts between two frames.
#include "Simulator.h"

#include <cmath>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>

#include "game/GameTypes.h"
#include "game/combat/Agent.h"
#include "game/combat/Player.h"
#include "game/match/GameManager.h"
#include "platform/ui/Graphic.h"
#include "platform/services/Services.h"
#include "platform/ui/UINavigation.h"
#include "platform/content/ContentError.h"
#include "platform/core/Types.h"

namespace sim {
namespace {

std::string StoredValueText(const platform::SaveEntry& e) {
    if (e.type == "int") return std::to_string(e.value);
    if (e.type == "bool") return e.value ? "true" : "false";
    if (const platform::EnumInfo* info = platform::TypeRegistry::Get().FindEnum(e.type))
        if (auto name = info->NameOf(e.value)) return *name;
    return std::to_string(e.value);
}

}  // namespace

Simulator::Simulator(SimOptions options) : options_(std::move(options)) {}

Simulator::~Simulator() {
    app_.reset();
    if (logSink_) platform::Log::RemoveSink(logSink_);
    if (uiListener_) platform::UIEvents::RemoveListener(uiListener_);
    if (servicesListener_) platform::ServicesJournal::RemoveListener(servicesListener_);
}

namespace {

std::string Bool(bool b) { return b ? "true" : "false"; }

std::string Fixed3(double v) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.3f", v);
    return buffer;
}

Torvane::GameManager& Controller(const Command& c) {
    Torvane::GameManager* gm = Torvane::GameManager::instance.Get();
    if (!gm) throw ScriptError{c.line, "the match scene is not running"};
    return *gm;
}

}  // namespace

void Simulator::StepUntilEvent(const Command& c, const std::string& event, double seconds) {
    const int64_t limit = static_cast<int64_t>(std::ceil(seconds * 60.0 - 1e-9));
    const int64_t seen = eventCount_;
    for (int64_t i = 0; i < limit; ++i) {
        StepFrame();
        if (eventCount_ > seen && lastEvent_ == event) return;
    }
    throw ScriptError{c.line, "the UI event '" + event + "' did not come within " + Fixed3(seconds) + " seconds"};
}

void Simulator::Ui(const Command& c) {
    static const std::set<std::string> withScene = {"LoadLevel", "OnPlayerRevive"};
    static const std::set<std::string> plain = {"StartGame",     "AnimateRewardCoins", "UpgradeHealth",
                                                "UprgradePower", "SetSfxSettings",     "SetVibrateSettings",
                                                "Claim"};
    const std::string& op = c.args[0];
    const bool needsScene = withScene.count(op) > 0;
    if (!needsScene && !plain.count(op)) throw ScriptError{c.line, "ui: unknown operation '" + op + "'"};
    if (needsScene && c.args.size() != 2) throw ScriptError{c.line, "ui " + op + " needs a scene name"};
    if (!needsScene && c.args.size() != 1) throw ScriptError{c.line, "ui " + op + " takes no argument"};
    Torvane::GameManager& gm = Controller(c);
    platform::World& world = app_->world();
    if (op == "Claim") {
        throw ScriptError{c.line, "not available yet"};
    }
    const std::string arg = needsScene ? c.args[1] : std::string();
    if (!gm.Type() || !gm.Type()->FindOperation(op)) throw ScriptError{c.line, "not available yet"};
    world.CallOperation(gm, op, arg);
}

void Simulator::PrintText(const Command& c) {
    const std::string& field = c.args[0];
    Torvane::GameManager& gm = Controller(c);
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
        static const std::set<std::string> fields = {"cointext", "levelText", "coinsRewardText", "winText",
                                                     "gameOverCurLevel_Text", "healthPriceText", "powerPriceText"};
        if (!fields.count(field)) throw ScriptError{c.line, "text: unknown label '" + field + "'"};
        label = gm.LabelByName(field);
    }
    if (!label) throw ScriptError{c.line, "text: the label '" + field + "' is not set in the scene"};
    Print("text " + field + " = " + label->text());
}

void Simulator::PrintState() {
    Torvane::GameManager* gm = Torvane::GameManager::instance.Get();
    if (!gm) throw ScriptError{0, "the match scene is not running"};
    auto& rm = gm->ResourcesManager();
    const int32_t level = rm.SelectedLevel();
    const int32_t phase = platform::At(rm.Levels(), level, "the levels").PhaseNo();
    Print("state level=" + std::to_string(level + 1) + " phase=" + std::to_string(phase) +
          " coins=" + std::to_string(rm.Coins()) + " started=" + Bool(gm->StartGame()) +
          " gameOver=" + Bool(gm->GameOver()) + " revived=" + Bool(gm->HasRevived()) +
          " player.health=" + std::to_string(gm->PlayerFighter().Health()) +
          " agent.health=" + std::to_string(gm->Agent().Health()) +
          " timeScale=" + Fixed3(app_->world().clock().timeScale()));
}

void Simulator::Print(const std::string& line) {
    if (options_.timestamps) std::cout << '[' << frame_ << "] ";
    std::cout << line << '\n';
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
    app_->Boot([this] { ++frame_; });
}

void Simulator::Restart() {
    auto store = app_->ReleaseStore();
    app_.reset();
    StartApp(std::move(store));
}

void Simulator::StepFrame() {
    ++frame_;
    app_->Step();
}

void Simulator::StepFrames(long long count) {
    for (long long i = 0; i < count; ++i) StepFrame();
}

void Simulator::Execute(const Command& c) {
    platform::SaveStore& store = app_->store();
    if (c.name == "frames") {
        StepFrames(ParseCount(c, 0, "the frame count"));
    } else if (c.name == "wait") {
        const double seconds = ParseSeconds(c, 0, "the wait");
        StepFrames(static_cast<long long>(std::ceil(seconds * 60.0 - 1e-9)));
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
        if (type == "int") {
            char* end = nullptr;
            const long long n = std::strtoll(value.c_str(), &end, 10);
            if (value.empty() || *end != '\0' || n < INT32_MIN || n > INT32_MAX)
                throw ScriptError{c.line, "save: '" + value + "' is not a 32-bit whole number"};
            store.SaveInt(key, static_cast<int32_t>(n));
        } else if (type == "bool") {
            if (value != "true" && value != "false")
                throw ScriptError{c.line, "save: a bool is true or false, found '" + value + "'"};
            store.SaveBool(key, value == "true");
        } else if (const platform::EnumInfo* info = platform::TypeRegistry::Get().FindEnum(type)) {
            const auto n = info->ValueOf(value);
            if (!n) throw ScriptError{c.line, "save: '" + value + "' is not a value of " + type};
            store.SaveEnum(key, type, *n);
        } else {
            throw ScriptError{c.line, "save: the type must be int, bool or an enumeration such as UnlockType, found '" +
                                          type + "'"};
        }
    } else if (c.name == "until") {
        StepUntilEvent(c, c.args[0], c.args.size() > 1 ? ParseSeconds(c, 1, "the time limit") : 120.0);
    } else if (c.name == "ui") {
        Ui(c);
    } else if (c.name == "text") {
        PrintText(c);
    } else if (c.name == "state") {
        try {
            PrintState();
        } catch (ScriptError& e) {
            e.line = c.line;
            throw;
        }
    } else {
        throw ScriptError{c.line, "not available yet"};
    }
}

void Simulator::RunScript(const std::string& text) {
    const auto commands = ParseScript(text);
    for (const auto& c : commands) Execute(c);
}

void Simulator::RunDemo() {
    // The bots arrive with the fighters; until then the demo shows the boot and a few seconds of the menu.
    Print("demo: the game booted into the scene '" + app_->world().ActiveScene() + "'; bots are not available yet");
    StepFrames(180);
}

int Simulator::Run() {
    std::string scriptText;
    if (!options_.script.empty()) {
        if (options_.script == "-") {
            std::stringstream buffer;
            buffer << std::cin.rdbuf();
            scriptText = buffer.str();
        } else {
            std::ifstream in(options_.script, std::ios::binary);
            if (!in) {
                std::cerr << "torvane-sim: cannot read the script '" << options_.script << "'\n";
                return 2;
            }
            std::stringstream buffer;
            buffer << in.rdbuf();
            scriptText = buffer.str();
        }
        try {
            ParseScript(scriptText);  // a bad script stops before the game starts
        } catch (const ScriptError& e) {
            std::cerr << "script:" << e.line << ": " << e.message << '\n';
            return 2;
        }
    }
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
    try {
        StartApp(nullptr);
        if (!options_.script.empty()) {
            RunScript(scriptText);
        } else if (!options_.bot.empty()) {
            std::cerr << "torvane-sim: the bot '" << options_.bot << "' is not available yet\n";
            return 2;
        } else {
            RunDemo();
        }
    } catch (const ScriptError& e) {
        std::cout.flush();
        std::cerr << "script:" << e.line << ": " << e.message << '\n';
        return 2;
    } catch (const platform::ContentError& e) {
        std::cout.flush();
        std::cerr << "content error: " << e.what() << '\n';
        return 3;
    }
    std::cout.flush();
    return 0;
}

}  // namespace sim
