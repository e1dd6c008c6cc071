// Script parsing with errors by line: the table checks every command before the run starts, so an action can
// trust the arguments it was made from.
#include "Script.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <sstream>

namespace session {

// A quote opens a quoted word only where a word starts, and its closing quote ends the word even
// with no blank after it: `"a b"c` gives `a b` and `c`, while `x"y z` gives `x"y` and `z`. There
// is no escape, so a quoted word cannot hold a double quote. `""` gives an empty word, which still
// counts as an argument.
std::vector<std::string> SplitWords(const std::string& text, int line) {
    std::vector<std::string> words;
    size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\r')) ++i;
        if (i >= text.size()) break;
        std::string word;
        if (text[i] == '"') {
            const size_t close = text.find('"', i + 1);
            if (close == std::string::npos) throw ScriptError{line, "a double quote is not closed"};
            word = text.substr(i + 1, close - i - 1);
            i = close + 1;
        } else {
            while (i < text.size() && text[i] != ' ' && text[i] != '\t' && text[i] != '\r') word += text[i++];
        }
        words.push_back(std::move(word));
    }
    return words;
}

// Adding a name again replaces its entry, so the last registration decides what the command does.
void CommandTable::Add(const std::string& name, size_t minArgs, size_t maxArgs, Parser parse) {
    commands_[name] = Entry{minArgs, maxArgs, false, std::move(parse)};
}

// The zero bounds are never compared: Parse skips both splitting and counting for a raw entry.
// Command::args stays empty there, so a raw parser must work from Command::rest.
void CommandTable::AddRaw(const std::string& name, Parser parse) {
    commands_[name] = Entry{0, 0, true, std::move(parse)};
}

// The first bad line throws and no steps are returned, so a script with an error at its end runs
// nothing at all.
std::vector<ScriptStep> CommandTable::Parse(const std::string& text) const {
    std::vector<ScriptStep> steps;
    std::istringstream in(text);
    std::string raw;
    int line = 0;
    constexpr const char* kBlanks = " \t\r";
    while (std::getline(in, raw)) {
        ++line;
        const size_t first = raw.find_first_not_of(kBlanks);
        // Only a '#' that starts the line makes a comment; a later one belongs to the arguments.
        if (first == std::string::npos || raw[first] == '#') continue;
        Command c;
        c.line = line;
        // A name that ends the line finds no blank after it, so the end is clamped to the line's
        // size and the rest stays empty. For "wait  2 " the name ends at 4, the rest starts at 6
        // and is the one character "2".
        const size_t nameEnd = std::min(raw.find_first_of(kBlanks, first), raw.size());
        c.name = raw.substr(first, nameEnd - first);
        const size_t restStart = raw.find_first_not_of(kBlanks, nameEnd);
        if (restStart != std::string::npos)
            c.rest = raw.substr(restStart, raw.find_last_not_of(kBlanks) + 1 - restStart);
        const auto found = commands_.find(c.name);
        if (found == commands_.end()) throw ScriptError{line, "unknown command '" + c.name + "'"};
        const Entry& entry = found->second;
        if (!entry.raw) {
            c.args = SplitWords(c.rest, line);
            // Once this passes, a parser may index the first minArgs words freely, but must test
            // the size before it reads an optional one.
            if (c.args.size() < entry.minArgs || c.args.size() > entry.maxArgs) {
                const std::string expected = entry.minArgs == entry.maxArgs ? std::to_string(entry.minArgs)
                                                                            : std::to_string(entry.minArgs) + " to " +
                                                                                  std::to_string(entry.maxArgs);
                throw ScriptError{line, "'" + c.name + "' takes " + expected + " argument" +
                                            (entry.maxArgs == 1 && entry.minArgs == 1 ? "" : "s") + ", found " +
                                            std::to_string(c.args.size())};
            }
        }
        // The parser runs here and checks the argument forms; the action it returns is only
        // stored.
        steps.push_back({line, c.name, entry.parse(c)});
    }
    return steps;
}

void CheckFighterName(const Command& c, size_t index) {
    const std::string& s = c.args.at(index);
    if (s != "player" && s != "agent")
        throw ScriptError{c.line, c.name + ": the fighter is player or agent, found '" + s + "'"};
}

// Tries the enumeration's values in order up to LastBone, which marks the end and is not itself
// accepted. The match is exact, case included.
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
    // strtoll sets errno on overflow but does not clear it, so an old error would otherwise refuse
    // a good number.
    errno = 0;
    const long long value = std::strtoll(s.c_str(), &end, 10);
    // "12x" stops at the x, so *end is not the terminator. An empty word would pass that test,
    // hence the separate check. A number beyond long long comes back clamped, and only errno
    // tells.
    if (s.empty() || *end != '\0' || errno != 0 || value < 0)
        throw ScriptError{c.line, std::string(what) + " must be a whole number of 0 or more, found '" + s + "'"};
    return value;
}

double ParseSeconds(const Command& c, size_t index, const char* what) {
    const std::string& s = c.args.at(index);
    char* end = nullptr;
    errno = 0;
    const double value = std::strtod(s.c_str(), &end);
    // strtod also reads "inf" and "nan". A NaN is not below 0 and would pass the sign test, so
    // isfinite has to refuse it.
    if (s.empty() || *end != '\0' || errno != 0 || !std::isfinite(value) || value < 0)
        throw ScriptError{c.line, std::string(what) + " must be a number of seconds of 0 or more, found '" + s + "'"};
    // FramesOf casts the frame count to int64_t, which is undefined for a double out of that
    // range; the limit keeps it far inside.
    if (value > kMaxScriptSeconds)
        throw ScriptError{c.line, std::string(what) + " must be at most 1e9 seconds, found '" + s + "'"};
    return value;
}

}  // namespace session
