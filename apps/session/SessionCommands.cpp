// The commands every session knows, as one table: each entry checks its words when the script is read and
// returns the action that runs in its turn. Only the time commands, bot and restart step frames; every other
// command acts between two frames.
#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <optional>
#include <set>
#include <utility>
#include <variant>

#include "Script.h"
#include "Session.h"
#include "game/combat/Agent.h"
#include "game/combat/Player.h"
#include "game/combat/Weapon.h"
#include "game/match/GameManager.h"
#include "game/match/RewardItemClaimer.h"
#include "game/shop/ShopItem.h"
#include "platform/core/Types.h"
#include "platform/input/Swipe.h"
#include "platform/ui/Button.h"
#include "platform/ui/Graphic.h"

namespace session {
namespace {

using Fields = std::vector<std::pair<std::string, std::string>>;

// The save command accepts the same two spellings for a bool, and a claim such as started=true is
// compared with this text.
std::string Bool(bool b) { return b ? "true" : "false"; }

// Gives "level=3 coins=40" for two fields. The inspection commands and the failure message of
// CheckClaims share it, so a printed field can be copied into an expect line as a claim.
std::string Joined(const Fields& fields) {
    std::string text;
    for (const auto& [name, value] : fields) text += (text.empty() ? "" : " ") + name + "=" + value;
    return text;
}

// Looks the controller up each time it is called. Actions call it in their own turn and keep no
// reference from parse time, since the scene that holds it can change between two commands.
Torvane::GameManager& Controller(int line) {
    Torvane::GameManager* gm = Torvane::GameManager::instance.Get();
    if (!gm) throw ScriptError{line, "the match scene is not running"};
    return *gm;
}

// Every name but "player" gives the agent, so the name must have been checked before, by
// CheckFighterName or by ParseExpect.
Torvane::Character& Fighter(const std::string& name, int line) {
    Torvane::GameManager& gm = Controller(line);
    if (name == "player") return gm.PlayerFighter();
    return gm.Agent();
}

// --- what the inspection commands print and expect compares ---

std::string StoredValueText(const platform::SaveEntry& e) {
    if (e.type == "int") return std::to_string(e.value);
    if (e.type == "bool") return e.value ? "true" : "false";
    // An enumeration value is shown by its name. One that has no name, or whose type is not
    // registered, falls through to its number.
    if (const platform::EnumInfo* info = platform::TypeRegistry::Get().FindEnum(e.type))
        if (auto name = info->NameOf(e.value)) return *name;
    return std::to_string(e.value);
}

// A key without an entry reads as "absent", so `expect store KEY = absent` checks that nothing was
// stored. It needs only the app's store, not a running match scene.
std::string StoredValue(Session& s, const std::string& key) {
    std::string value = "absent";
    for (const auto& e : s.app().store().Entries())
        if (e.key == key) value = StoredValueText(e);
    return value;
}

// The labels that belong to the controller itself rather than to a fighter. LabelText hands these
// names to LabelByName unchanged.
const std::set<std::string>& ControllerLabels() {
    static const std::set<std::string> fields = {"cointext",        "levelText",      "coinsRewardText",      "winText",
                                                 "healthPriceText", "powerPriceText", "gameOverCurLevel_Text"};
    return fields;
}

// Runs while the script is parsed, so a misspelt label stops the script before its first step.
// LabelText relies on it and does not check the name again.
void CheckLabelName(const std::string& field, int line) {
    for (const char* fighter : {"player.", "agent."}) {
        // A search backwards from position 0 can match only at the start, so this tests for the
        // prefix.
        if (field.rfind(fighter, 0) != 0) continue;
        const std::string name = field.substr(std::string(fighter).size());
        if (name != "healthText" && name != "powerText")
            throw ScriptError{line, "text: a fighter's label is healthText or powerText, found '" + name + "'"};
        return;
    }
    if (!ControllerLabels().count(field)) throw ScriptError{line, "text: unknown label '" + field + "'"};
}

// Reads the label as it is at the moment of the call. "agent.powerText" splits at its dot into the
// fighter and the label; a field without a dot is the controller's.
std::string LabelText(const std::string& field, int line) {
    Torvane::GameManager& gm = Controller(line);
    platform::Text* label = nullptr;
    const size_t dot = field.find('.');
    if (dot != std::string::npos) {
        // Anything but "player" means the agent here, and below anything but healthText means the
        // power label; CheckLabelName has already refused other names. The cast gives both arms of
        // the conditional the type Character.
        Torvane::Character& fighter =
            field.substr(0, dot) == "player" ? static_cast<Torvane::Character&>(gm.PlayerFighter()) : gm.Agent();
        label = field.substr(dot + 1) == "healthText" ? fighter.HealthLabel() : fighter.PowerLabel();
    } else {
        label = gm.LabelByName(field);
    }
    if (!label) throw ScriptError{line, "text: the label '" + field + "' is not set in the scene"};
    return label->text();
}

// Takes one snapshot of the match as text, for the state command to print and for expect to
// compare. It throws when no match scene is running.
Fields StateFields(Session& s, int line) {
    Torvane::GameManager& gm = Controller(line);
    auto& rm = gm.ResourcesManager();
    const int32_t level = rm.SelectedLevel();
    const int32_t phase = platform::At(rm.Levels(), level, "the levels").PhaseNo();
    // The selected level counts from 0 and is shown from 1: a stored 4 prints level=5.
    return {{"level", std::to_string(level + 1)},
            {"phase", std::to_string(phase)},
            {"coins", std::to_string(rm.Coins())},
            {"started", Bool(gm.StartGame())},
            {"gameOver", Bool(gm.GameOver())},
            {"revived", Bool(gm.HasRevived())},
            {"player.health", std::to_string(gm.PlayerFighter().Health())},
            {"agent.health", std::to_string(gm.Agent().Health())},
            {"timeScale", Fixed3(s.app().world().clock().timeScale())}};
}
// The names a state claim may use, needed at parse time when there may be no match to ask. Keep
// them in step with StateFields: CheckClaims compares only names it finds there. Values are
// compared as text, so a normal time scale is claimed as timeScale=1.000.
const std::vector<std::string> kStateFields = {"level",   "phase",         "coins",        "started",  "gameOver",
                                               "revived", "player.health", "agent.health", "timeScale"};

Fields FighterFields(const std::string& name, int line) {
    Torvane::Character& fighter = Fighter(name, line);
    platform::Animator* anim = fighter.Anim();
    // The animator is null while the fighter has no model, so a script may have to step some
    // frames before it can ask.
    if (!anim) throw ScriptError{line, "fighter: the " + name + " has no model yet"};
    const platform::AnimatorStateInfo info = anim->GetCurrentAnimatorStateInfo(0);
    const Torvane::Weapon* weapon = fighter.Weapon();
    // A state without a name prints as "none". The two flags print as 1 or 0, not as the true and
    // false of the state command, and a claim must use the same form. A fighter without a weapon
    // has weaponLive=0.
    return {{"state", info.name ? *info.name : std::string("none")},
            {"attacking", fighter.IsAttacking() ? "1" : "0"},
            {"weaponLive", weapon && weapon->IsLive() ? "1" : "0"},
            {"health", std::to_string(fighter.Health())}};
}
// The names a fighter claim may use; they must match those FighterFields returns, for the same
// reason as kStateFields.
const std::vector<std::string> kFighterFields = {"state", "attacking", "weaponLive", "health"};

// --- game input ---

void CallUiOperation(Session& s, const std::string& op, const std::string& argument, int line) {
    // Comes first, so that outside the match scene the command fails before it marks or calls
    // anything.
    Torvane::GameManager& gm = Controller(line);
    // Marks the recording in progress as inexact before the operation runs, so the mark falls on
    // the match in which the command was given.
    s.NoteDirectChange();
    platform::World& world = s.app().world();
    // Claim is an operation of the reward claimer, a separate object in the scene; all the others
    // are called on the controller.
    if (op == "Claim") {
        auto* claimer = world.FindObjectOfType<Torvane::RewardItemClaimer>(true);
        if (!claimer) throw ScriptError{line, "ui Claim: the scene has no reward claim control"};
        world.CallOperation(*claimer, "Claim");
        return;
    }
    // The argument is the scene name for the operations that need one, and empty for the rest.
    world.CallOperation(gm, op, argument);
}

// Runs in the command's turn, so a type or value it refuses ends the script there, after the
// earlier steps have acted. The type word chooses both how the value is read and which save call
// stores it.
void SaveValue(Session& s, const std::string& key, const std::string& type, const std::string& value, int line) {
    platform::SaveStore& store = s.app().store();
    s.NoteDirectChange();
    // A 32-bit whole number; errno catches what strtoll clamps.
    auto whole = [&]() -> std::optional<int32_t> {
        char* end = nullptr;
        // Cleared first because strtoll leaves an earlier error in place.
        errno = 0;
        const long long n = std::strtoll(value.c_str(), &end, 10);
        // Accepts the whole word or nothing: "5x" is refused, and so is 2147483648, one more than
        // an int32_t holds. The bounds must be tested before the cast below, which would change
        // the value.
        if (value.empty() || *end != '\0' || errno != 0 || n < INT32_MIN || n > INT32_MAX) return std::nullopt;
        return static_cast<int32_t>(n);
    };
    if (type == "int") {
        const auto n = whole();
        if (!n) throw ScriptError{line, "save: '" + value + "' is not a 32-bit whole number"};
        store.SaveInt(key, *n);
    } else if (type == "bool") {
        if (value != "true" && value != "false")
            throw ScriptError{line, "save: a bool is true or false, found '" + value + "'"};
        store.SaveBool(key, value == "true");
    } else if (const platform::EnumInfo* info = platform::TypeRegistry::Get().FindEnum(type)) {
        // By name, or by number as an edited save file may hold one that names no value.
        const auto n = info->ValueOf(value) ? info->ValueOf(value) : whole();
        if (!n) throw ScriptError{line, "save: '" + value + "' is not a value of " + type + " nor a whole number"};
        // A number that names no value is stored as it is, and StoredValueText later shows it as
        // that number.
        store.SaveEnum(key, type, *n);
    } else {
        throw ScriptError{
            line, "save: the type must be int, bool or an enumeration such as UnlockType, found '" + type + "'"};
    }
}

// --- expect ---

// NAME=V words, each NAME one of `known`.
Fields ParseFieldClaims(const std::vector<std::string>& words, size_t from, const std::vector<std::string>& known,
                        const std::string& what, int line) {
    Fields claims;
    for (size_t i = from; i < words.size(); ++i) {
        // Splits at the first '=', so the value may hold more of them, and "state=" claims an
        // empty value.
        const size_t eq = words[i].find('=');
        const std::string name = words[i].substr(0, eq);
        // Without an '=' the name above is the whole word, so the missing sign is tested first.
        if (eq == std::string::npos || std::find(known.begin(), known.end(), name) == known.end()) {
            std::string names;
            for (const auto& k : known) names += (names.empty() ? "" : " ") + k;
            throw ScriptError{line, "expect " + what + ": a claim is NAME=VALUE with NAME one of " + names +
                                        ", found '" + words[i] + "'"};
        }
        claims.emplace_back(name, words[i].substr(eq + 1));
    }
    // A claim list with nothing in it would compare nothing and hold every time, so it is refused.
    if (claims.empty()) throw ScriptError{line, "expect " + what + " needs at least one NAME=VALUE"};
    return claims;
}

// Compares the claimed fields with what the game shows; throws naming both when one differs.
void CheckClaims(const std::string& what, const Fields& claims, const Fields& found, int line) {
    // Collects only the claimed fields, in the order of the claims, so that the two halves of the
    // message line up.
    Fields seen;
    bool differs = false;
    for (const auto& [name, value] : claims) {
        for (const auto& [n, v] : found)
            if (n == name) {
                seen.emplace_back(n, v);
                // Goes on after a difference, so that one failure shows the found value of every
                // claimed field.
                differs |= v != value;
            }
    }
    if (differs) throw ScriptError{line, "expected " + what + Joined(claims) + ", found " + Joined(seen)};
}

// Works on the unsplit line because the text kind needs its blanks and quotes; the other kinds
// split it themselves. The form of the claim is checked here, once, while the returned action
// reads the game in its turn and throws when the two differ.
Action ParseExpect(const Command& c) {
    const std::string usage =
        "expect takes store KEY = VALUE, text FIELD = TEXT, state NAME=VALUE ... or fighter FIGHTER NAME=VALUE ...";
    // With no blank after the kind, the kind is the whole rest. A bare "expect" has an empty kind
    // and reaches the usage error at the end.
    const size_t kindEnd = std::min(c.rest.find_first_of(" \t"), c.rest.size());
    const std::string kind = c.rest.substr(0, kindEnd);
    const int line = c.line;
    if (kind == "text") {
        // The text is the rest of the line after "= ", as written: labels hold quotes and double blanks.
        const size_t fieldStart = c.rest.find_first_not_of(" \t", kindEnd);
        // A missing part passes npos on to the next search, so one test of eq covers them all.
        const size_t fieldEnd =
            fieldStart == std::string::npos ? std::string::npos : c.rest.find_first_of(" \t", fieldStart);
        // For `text winText = A  B` the field is at 5 to 11, the '=' at 13 and the text starts at
        // 15, with both of its inner blanks kept. The field ends at a blank, so `winText=A` has no
        // separate '=' and is refused.
        const size_t eq = fieldEnd == std::string::npos ? std::string::npos : c.rest.find_first_not_of(" \t", fieldEnd);
        if (eq == std::string::npos || c.rest[eq] != '=') throw ScriptError{line, "expect text FIELD = TEXT: " + usage};
        const std::string field = c.rest.substr(fieldStart, fieldEnd - fieldStart);
        CheckLabelName(field, line);
        size_t textStart = eq + 1;
        // Drops one blank after the '=' and no more, since further ones belong to the wanted text.
        // With nothing after the '=' the wanted text is empty, which checks for an empty label.
        if (textStart < c.rest.size() && (c.rest[textStart] == ' ' || c.rest[textStart] == '\t')) ++textStart;
        const std::string want = c.rest.substr(std::min(textStart, c.rest.size()));
        return [field, want, line](Session&) {
            const std::string found = LabelText(field, line);
            if (found != want) throw ScriptError{line, "expected text " + field + " = " + want + ", found " + found};
        };
    }
    const std::vector<std::string> words = SplitWords(c.rest, line);
    if (kind == "store") {
        // The kind is word 0, and the '=' must stand alone between blanks. A key or value that
        // holds blanks needs double quotes.
        if (words.size() != 4 || words[2] != "=") throw ScriptError{line, "expect store KEY = VALUE: " + usage};
        const std::string key = words[1], want = words[3];
        return [key, want, line](Session& s) {
            const std::string found = StoredValue(s, key);
            if (found != want) throw ScriptError{line, "expected store " + key + " = " + want + ", found " + found};
        };
    }
    if (kind == "state") {
        // Claims start after the word "state".
        const Fields claims = ParseFieldClaims(words, 1, kStateFields, "state", line);
        return [claims, line](Session& s) { CheckClaims("state ", claims, StateFields(s, line), line); };
    }
    if (kind == "fighter") {
        // Checked here because Fighter would take any other word for the agent. The size is tested
        // first, so that words[1] exists.
        if (words.size() < 2 || (words[1] != "player" && words[1] != "agent"))
            throw ScriptError{line, "expect fighter: the fighter is player or agent"};
        const std::string fighter = words[1];
        // Claims start after the kind and the fighter's name.
        const Fields claims = ParseFieldClaims(words, 2, kFighterFields, "fighter", line);
        return [fighter, claims, line](Session&) {
            CheckClaims("fighter " + fighter + " ", claims, FighterFields(fighter, line), line);
        };
    }
    throw ScriptError{line, usage + ", found '" + c.rest + "'"};
}

}  // namespace

// Builds a new table at each call and returns it by value, so a host can add commands to its own
// copy. In each entry the outer lambda checks the words during Parse and the inner one is the
// action. Actions capture by value: the Command lives only until its line is parsed, while the
// action runs later.
CommandTable SessionCommands() {
    CommandTable t;

    // Time.
    t.Add("frames", 1, 1, [](const Command& c) -> Action {
        const long long n = ParseCount(c, 0, "the frame count");
        // A count of 0 is allowed and steps nothing.
        return [n](Session& s) { s.StepFrames(n); };
    });
    t.Add("wait", 1, 1, [](const Command& c) -> Action {
        // Turned into frames while parsing. Part of a frame counts as a whole one: 0.5 seconds is
        // 30 frames, and 0.01 seconds is one.
        const int64_t frames = FramesOf(ParseSeconds(c, 0, "the wait"));
        return [frames](Session& s) { s.StepFrames(frames); };
    });
    t.Add("until", 1, 2, [](const Command& c) -> Action {
        const std::string event = c.args[0];
        // The default of 120 seconds is 7200 frames.
        const double seconds = c.args.size() > 1 ? ParseSeconds(c, 1, "the time limit") : 120.0;
        return [event, seconds, line = c.line](Session& s) {
            // Only an event broadcast after this command starts can end the wait; one that came
            // before it does not count. A wait that runs out is an error and ends the script.
            if (!s.StepUntilEvent(event, seconds))
                throw ScriptError{line,
                                  "the UI event '" + event + "' did not come within " + Fixed3(seconds) + " seconds"};
        };
    });
    // The script goes on in the new app: actions hold names and numbers, not pointers into the
    // game, and Session::Run makes the session's present app current before each step.
    t.Add("restart", 0, 0, [](const Command&) -> Action { return [](Session& s) { s.Restart(); }; });

    // Game input.
    t.Add("ui", 1, 2, [](const Command& c) -> Action {
        // The operations that take a scene name; those in the next set take none. The names go to
        // CallOperation as spelled here, UprgradePower included, so changing a spelling would ask
        // for a different operation.
        static const std::set<std::string> withScene = {"LoadLevel", "OnPlayerRevive"};
        static const std::set<std::string> plain = {
            "StartGame",      "AnimateRewardCoins", "UpgradeHealth",    "UprgradePower",
            "SetSfxSettings", "SetVibrateSettings", "SetMusicSettings", "Claim"};
        const std::string op = c.args[0];
        const bool needsScene = withScene.count(op) > 0;
        // An unknown name is reported before the argument count, since the right count depends on
        // the operation. The table's bounds of 1 to 2 words cannot express that, so the next two
        // checks do.
        if (!needsScene && !plain.count(op)) throw ScriptError{c.line, "ui: unknown operation '" + op + "'"};
        if (needsScene && c.args.size() != 2) throw ScriptError{c.line, "ui " + op + " needs a scene name"};
        if (!needsScene && c.args.size() != 1) throw ScriptError{c.line, "ui " + op + " takes no argument"};
        const std::string argument = needsScene ? c.args[1] : std::string();
        return [op, argument, line = c.line](Session& s) { CallUiOperation(s, op, argument, line); };
    });
    t.Add("shop", 2, 2, [](const Command& c) -> Action {
        const std::string kind = c.args[0];
        if (kind != "skin" && kind != "weapon")
            throw ScriptError{c.line, "shop: the kind is skin or weapon, found '" + kind + "'"};
        char* end = nullptr;
        const long index = std::strtol(c.args[1].c_str(), &end, 10);
        // A number too large for long comes back clamped to the largest long, passes here, and is
        // then refused by the size check in the action.
        if (c.args[1].empty() || *end != '\0' || index < 0)
            throw ScriptError{c.line, "shop: the index must be a whole number of 0 or more, found '" + c.args[1] + "'"};
        return [kind, index, line = c.line](Session& s) {
            Torvane::GameManager& gm = Controller(line);
            const auto& entries = kind == "skin" ? gm.SkinShopItems() : gm.WeaponShopItems();
            // Checked in the command's turn because the entries belong to the running scene. The
            // size is tested before the slot is read, and an empty slot counts as no entry.
            if (static_cast<size_t>(index) >= entries.size() || !entries[static_cast<size_t>(index)])
                throw ScriptError{line, "shop: there is no " + kind + " entry " + std::to_string(index) + " (" +
                                            std::to_string(entries.size()) + " entries)"};
            // Placed after the checks, so a command that is refused leaves the recording exact.
            s.NoteDirectChange();
            s.app().world().CallOperation(*entries[static_cast<size_t>(index)], "Select");
        };
    });
    t.Add("tap", 1, 1, [](const Command& c) -> Action {
        return [path = c.args[0], line = c.line](Session& s) {
            platform::GameObject* object = s.app().world().Find(path);
            // A path that finds nothing and an object without a Button give the same error.
            platform::Button* control = object ? object->GetComponent<platform::Button>() : nullptr;
            if (!control) throw ScriptError{line, "tap: there is no control '" + path + "'"};
            // Refuses what a player could not press; TapControlFor applies the same two
            // conditions.
            if (!control->isActiveAndEnabled() || !control->interactable())
                throw ScriptError{line, "tap: '" + path + "' is not on the screen"};
            // Goes through Session::Tap, which records the input. Unlike the ui and shop commands,
            // a tap can therefore be part of a replay.
            s.Tap(*control);
        };
    });
    t.Add("swipe", 1, 1, [](const Command& c) -> Action {
        const auto direction = platform::DirectionFromName(c.args[0]);
        if (!direction)
            throw ScriptError{c.line, "swipe: the direction is one of N NE E SE S SW W NW, found '" + c.args[0] + "'"};
        return [d = *direction, line = c.line](Session& s) {
            // Called only for its error: a swipe needs a running match scene.
            Controller(line);
            s.Swipe(d);
        };
    });
    t.Add("bot", 1, 2, [](const Command& c) -> Action {
        auto config = sim::ParseBotConfig(c.args[0]);
        // The parse result holds either a configuration or the text of a problem. After this line
        // it is the configuration, so the std::get below cannot throw.
        if (auto* problem = std::get_if<std::string>(&config)) throw ScriptError{c.line, "bot: " + *problem};
        const double seconds = c.args.size() > 1 ? ParseSeconds(c, 1, "the time limit") : 120.0;
        return [config = std::get<sim::BotConfig>(config), seconds](Session& s) {
            // Each run of the command makes its own bot from the session's seed, so nothing is
            // carried over from an earlier bot command.
            auto bot = sim::MakeBot(config, s.options().seed);
            // The result is not used: running out of time is a normal end here, while for until it
            // is an error.
            s.PlayBot(*bot, seconds);
        };
    });
    // Pause and resume change the application's state without stepping a frame, and a recording
    // keeps both as inputs.
    t.Add("pause", 0, 0, [](const Command&) -> Action { return [](Session& s) { s.SetApplicationPaused(true); }; });
    t.Add("resume", 0, 0, [](const Command&) -> Action { return [](Session& s) { s.SetApplicationPaused(false); }; });
    t.Add("save", 3, 3, [](const Command& c) -> Action {
        return [key = c.args[0], type = c.args[1], value = c.args[2], line = c.line](Session& s) {
            SaveValue(s, key, type, value, line);
        };
    });

    // Inspection: each prints one line; expect checks what they print and ends the run when it differs.
    t.Add("store", 1, 1, [](const Command& c) -> Action {
        // Prints the same text that `expect store` compares, "absent" included.
        return [key = c.args[0]](Session& s) { s.Print("store " + key + " = " + StoredValue(s, key)); };
    });
    t.Add("text", 1, 1, [](const Command& c) -> Action {
        // Must come before the action is made, because LabelText assumes a known label.
        CheckLabelName(c.args[0], c.line);
        return [field = c.args[0], line = c.line](Session& s) {
            s.Print("text " + field + " = " + LabelText(field, line));
        };
    });
    t.Add("state", 0, 0, [](const Command& c) -> Action {
        return [line = c.line](Session& s) { s.Print("state " + Joined(StateFields(s, line))); };
    });
    t.Add("fighter", 1, 1, [](const Command& c) -> Action {
        // Needed before the action is made, since FighterFields would show the agent for any
        // unknown name.
        CheckFighterName(c, 0);
        return [fighter = c.args[0], line = c.line](Session& s) {
            s.Print("fighter " + fighter + " " + Joined(FighterFields(fighter, line)));
        };
    });
    t.Add("bone", 2, 2, [](const Command& c) -> Action {
        CheckFighterName(c, 0);
        // Finds the bone while parsing, so a wrong name stops the script early; the name itself is
        // kept for the printed line.
        const platform::HumanBodyBones bone = ParseBone(c, 1);
        return [fighter = c.args[0], name = c.args[1], bone, line = c.line](Session& s) {
            platform::Animator* anim = Fighter(fighter, line).Anim();
            // A fighter without a model is treated like a model without this bone: both leave the
            // pointer null and give the error below.
            platform::Transform* t = anim ? anim->GetBoneTransform(bone) : nullptr;
            if (!t) throw ScriptError{line, "bone: the " + fighter + "'s model has no bone " + name};
            const platform::Vector3 p = t->position();
            s.Print("bone " + fighter + " " + name + " " + Fixed3(p.x) + " " + Fixed3(p.y) + " " + Fixed3(p.z));
        };
    });
    // Registered raw because splitting would drop the quotes and repeated blanks that a label's
    // text may hold.
    t.AddRaw("expect", ParseExpect);
    return t;
}

}  // namespace session
