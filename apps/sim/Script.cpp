// Script parsing with errors by line; the runner can trust every command it gets.
#include "Script.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <map>
#include <sstream>

namespace sim {
namespace {

// Both bounds are inclusive: {1, 2} accepts one or two arguments, and {0, 0} accepts the bare
// command only. The command's own name is not counted.
struct Shape {
    size_t minArgs;
    size_t maxArgs;
};

// Every command the simulator knows, with how many arguments it takes.
const std::map<std::string, Shape>& Commands() {
    static const std::map<std::string, Shape> commands = {
        {"frames", {1, 1}}, {"wait", {1, 1}},    {"until", {1, 2}},   {"ui", {1, 2}},
        {"shop", {2, 2}},   {"swipe", {1, 1}},   {"bot", {1, 2}},     {"pause", {0, 0}},
        {"resume", {0, 0}}, {"restart", {0, 0}}, {"save", {3, 3}},    {"store", {1, 1}},
        {"text", {1, 1}},   {"state", {0, 0}},   {"fighter", {1, 1}}, {"bone", {2, 2}},
    };
    return commands;
}

}  // namespace

// Scans left to right, one word per pass. A quote groups only where a word starts, so `ui "Main
// Menu" 2` gives ui, Main Menu and 2, while a quote inside a word stays an ordinary character.
// There are no escapes, and `""` yields an empty word.
std::vector<std::string> SplitWords(const std::string& text, int line) {
    std::vector<std::string> words;
    size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\r')) ++i;
        // Trailing blanks end here; without this check a line ending in a blank would index past
        // the text.
        if (i >= text.size()) break;
        std::string word;
        if (text[i] == '"') {
            const size_t close = text.find('"', i + 1);
            if (close == std::string::npos) throw ScriptError{line, "a double quote is not closed"};
            word = text.substr(i + 1, close - i - 1);
            // Scanning resumes right after the closing quote, so `"a"b` gives two words, a and b.
            i = close + 1;
        } else {
            while (i < text.size() && text[i] != ' ' && text[i] != '\t' && text[i] != '\r') word += text[i++];
        }
        words.push_back(std::move(word));
    }
    return words;
}

// Checks the lines in order and throws at the first bad one, so a caller gets the complete list or
// nothing.
std::vector<Command> ParseScript(const std::string& text) {
    std::vector<Command> commands;
    std::istringstream in(text);
    std::string raw;
    int line = 0;
    while (std::getline(in, raw)) {
        // Blank and comment lines are counted too, which keeps the reported number equal to the
        // line in the script.
        ++line;
        const size_t first = raw.find_first_not_of(" \t\r");
        // A # marks a comment only as the first non-blank character; further along it is part of a
        // word. The skip also guarantees that SplitWords returns at least one word for front()
        // below.
        if (first == std::string::npos || raw[first] == '#') continue;
        auto words = SplitWords(raw, line);
        Command c;
        c.line = line;
        c.name = words.front();
        c.args.assign(words.begin() + 1, words.end());
        const auto shape = Commands().find(c.name);
        if (shape == Commands().end()) throw ScriptError{line, "unknown command '" + c.name + "'"};
        const auto [minArgs, maxArgs] = shape->second;
        if (c.args.size() < minArgs || c.args.size() > maxArgs) {
            std::string expected = minArgs == maxArgs ? std::to_string(minArgs)
                                                      : std::to_string(minArgs) + " to " + std::to_string(maxArgs);
            throw ScriptError{line, "'" + c.name + "' takes " + expected + " argument" +
                                        (maxArgs == 1 && minArgs == 1 ? "" : "s") + ", found " +
                                        std::to_string(c.args.size())};
        }
        // The parsed values are dropped: these calls only validate, and the command keeps its
        // arguments as text.
        if (c.name == "frames") ParseCount(c, 0, "the frame count");
        if (c.name == "wait") ParseSeconds(c, 0, "the wait");
        if ((c.name == "until" || c.name == "bot") && c.args.size() == 2) ParseSeconds(c, 1, "the time limit");
        if (c.name == "fighter" || c.name == "bone") CheckFighterName(c, 0);
        if (c.name == "bone") ParseBone(c, 1);
        commands.push_back(std::move(c));
    }
    return commands;
}

void CheckFighterName(const Command& c, size_t index) {
    const std::string& s = c.args.at(index);
    if (s != "player" && s != "agent")
        throw ScriptError{c.line, c.name + ": the fighter is player or agent, found '" + s + "'"};
}

// Compares the exact spelling, case included, against each bone's name; LastBone is the loop's end
// and is never returned.
platform::HumanBodyBones ParseBone(const Command& c, size_t index) {
    const std::string& s = c.args.at(index);
    for (int i = 0; i < static_cast<int>(platform::HumanBodyBones::LastBone); ++i) {
        const auto bone = static_cast<platform::HumanBodyBones>(i);
        if (s == platform::HumanBodyBoneName(bone)) return bone;
    }
    throw ScriptError{c.line, c.name + ": '" + s + "' is not a bone name (such as Hips, Head, RightHand)"};
}

long long ParseCount(const Command& c, size_t index, const char* what) {
    const std::string& s = c.args.at(index);
    char* end = nullptr;
    // strtoll sets errno on overflow but does not clear it on success, so an older error would
    // otherwise reject a good number.
    errno = 0;
    const long long value = std::strtoll(s.c_str(), &end, 10);
    // The end pointer catches trailing characters: "12x" stops at x. Empty text needs its own
    // test, since there the end pointer already sits on the terminator.
    if (s.empty() || *end != '\0' || errno != 0 || value < 0)
        throw ScriptError{c.line, std::string(what) + " must be a whole number of 0 or more, found '" + s + "'"};
    return value;
}

double ParseSeconds(const Command& c, size_t index, const char* what) {
    const std::string& s = c.args.at(index);
    char* end = nullptr;
    errno = 0;
    const double value = std::strtod(s.c_str(), &end);
    // strtod also reads "inf" and "nan". A NaN would pass value < 0, so isfinite has to refuse it.
    if (s.empty() || *end != '\0' || errno != 0 || !std::isfinite(value) || value < 0)
        throw ScriptError{c.line, std::string(what) + " must be a number of seconds of 0 or more, found '" + s + "'"};
    if (value > kMaxScriptSeconds)
        throw ScriptError{c.line, std::string(what) + " must be at most 1e9 seconds, found '" + s + "'"};
    return value;
}

}  // namespace sim
