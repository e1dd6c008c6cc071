// Scripts: one command a line, each looked up in a table of commands (name, argument parser, action) and
// checked before anything runs. The simulator and the window share the table; the window adds its own.
#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/animation/Animator.h"

namespace session {

class Session;

struct Command {
    int line = 0;  // 1-based line in the script
    std::string name;
    std::vector<std::string> args;  // words; a double-quoted argument may hold blanks
    std::string rest;               // the line after the name as written, without its outer blanks
};

// Thrown for a bad script: printed as "script:LINE: MESSAGE".
struct ScriptError {
    int line;
    std::string message;
};

// What a checked command does when its turn comes.
using Action = std::function<void(Session&)>;

// One command of a parsed script.
struct ScriptStep {
    int line = 0;
    std::string name;
    Action run;
};

class CommandTable {
public:
    // Checks a command's arguments (throwing ScriptError) and returns what it does.
    using Parser = std::function<Action(const Command&)>;

    // A command of minArgs to maxArgs words.
    void Add(const std::string& name, size_t minArgs, size_t maxArgs, Parser parse);
    // A command that reads the rest of its line itself (Command::rest); its words are not split.
    void AddRaw(const std::string& name, Parser parse);

    // Parses and checks every line: command names, argument counts and argument forms. Blank lines and lines
    // whose first non-blank character is '#' are skipped.
    std::vector<ScriptStep> Parse(const std::string& text) const;

private:
    struct Entry {
        size_t minArgs = 0, maxArgs = 0;
        bool raw = false;
        Parser parse;
    };
    std::map<std::string, Entry> commands_;
};

// The commands every session knows: time, game input, the store, inspection and expect (SessionCommands.cpp).
CommandTable SessionCommands();

// Splits a line into words; double quotes group words. Throws ScriptError on an unclosed quote.
std::vector<std::string> SplitWords(const std::string& text, int line);

// Argument forms; each throws ScriptError naming the argument.
long long ParseCount(const Command& c, size_t index, const char* what);  // a whole number >= 0
double ParseSeconds(const Command& c, size_t index, const char* what);   // a number from 0 to kMaxScriptSeconds
void CheckFighterName(const Command& c, size_t index);                   // player or agent
platform::HumanBodyBones ParseBone(const Command& c, size_t index);      // a humanoid bone's name

// The longest wait a script may ask for: about 32 years of game time, far beyond any run, and small enough that
// its frame count (6e10) is exact in the frame counters and the clock still resolves single frames.
inline constexpr double kMaxScriptSeconds = 1e9;

}  // namespace session
