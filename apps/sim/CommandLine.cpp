#include "CommandLine.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>

#include "Script.h"
#include "platform/content/ContentError.h"

namespace sim {

bool ParseWholeNumber(const char* text, long long& out) {
    char* end = nullptr;
    out = std::strtoll(text, &end, 10);
    return *text != '\0' && *end == '\0' && out >= 0;
}

bool ParseSharedOption(const std::string& arg, const std::function<const char*()>& value, SimOptions& options,
                       std::string& problem, const std::vector<std::string>& traceKinds) {
    if (arg != "--script" && arg != "--save" && arg != "--content" && arg != "--seed" && arg != "--trace") return false;
    problem.clear();
    const char* v = value();
    if (!v) {
        problem = arg + " needs a value";
    } else if (arg == "--script") {
        options.script = v;
    } else if (arg == "--save") {
        options.savePath = v;
    } else if (arg == "--content") {
        options.contentDir = v;
    } else if (arg == "--trace") {
        std::stringstream kinds(v);
        std::string kind;
        while (std::getline(kinds, kind, ',')) {
            if (std::find(traceKinds.begin(), traceKinds.end(), kind) == traceKinds.end()) {
                std::string known;  // "sfx, fx and anim"
                for (size_t i = 0; i < traceKinds.size(); ++i)
                    known += (i == 0 ? "" : i + 1 == traceKinds.size() ? " and " : ", ") + traceKinds[i];
                problem = "--trace takes " + known + ", found '" + kind + "'";
                break;
            }
            options.traces.insert(kind);
        }
    } else {
        long long seed = 0;
        if (ParseWholeNumber(v, seed))
            options.seed = static_cast<uint64_t>(seed);
        else
            problem = "--seed needs a whole number, found '" + std::string(v) + "'";
    }
    return true;
}

std::optional<std::string> ReadScriptText(const std::string& path) {
    std::stringstream buffer;
    if (path == "-") {
        buffer << std::cin.rdbuf();
    } else {
        std::ifstream in(path, std::ios::binary);
        if (!in) return std::nullopt;
        buffer << in.rdbuf();
    }
    return buffer.str();
}

int ExitCodeOf(const std::function<int()>& run) {
    try {
        return run();
    } catch (const ScriptError& e) {
        std::cout.flush();
        std::cerr << "script:" << e.line << ": " << e.message << '\n';
        return 2;
    } catch (const platform::ContentError& e) {
        std::cout.flush();
        std::cerr << "content error: " << e.what() << '\n';
        return 3;
    }
}

}  // namespace sim
