// The simulator's script: one command a line, parsed and checked before anything runs.
#pragma once

#include <string>
#include <vector>

#include "platform/animation/Animator.h"

namespace sim {

struct Command {
    int line = 0;  // 1-based line in the script
    std::string name;
    std::vector<std::string> args;  // words; a double-quoted argument may hold blanks
};

// Thrown for a bad script: printed as "script:LINE: MESSAGE".
struct ScriptError {
    int line;
    std::string message;
};

// Splits a line into words; double quotes group words. Throws ScriptError on an unclosed quote.
std::vector<std::string> SplitWords(const std::string& text, int line);

// Parses and checks every line: command names, argument counts and argument forms.
std::vector<Command> ParseScript(const std::string& text);

// Numeric argument forms; each throws ScriptError naming the argument.
long long ParseCount(const Command& c, size_t index, const char* what);  // a whole number >= 0
double ParseSeconds(const Command& c, size_t index, const char* what);   // a number from 0 to kMaxScriptSeconds
void CheckFighterName(const Command& c, size_t index);                   // player or agent
platform::HumanBodyBones ParseBone(const Command& c, size_t index);      // a humanoid bone's name

// The longest wait a script may ask for: about 32 years of game time, far beyond any run, and small enough that
// its frame count (6e10) is exact in the frame counters and the clock still resolves single frames.
inline constexpr double kMaxScriptSeconds = 1e9;

}  // namespace sim
