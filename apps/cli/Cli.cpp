#include "Cli.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <iostream>

namespace cli {
namespace {

std::string Join(const std::vector<std::string>& words, const char* last) {
    std::string text;
    for (size_t i = 0; i < words.size(); ++i)
        text += (i == 0 ? "" : i + 1 == words.size() ? std::string(" ") + last + " " : std::string(", ")) + words[i];
    return text;
}

std::string NumberText(double v) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%g", v);
    return buffer;
}

}  // namespace

CLI::App MakeApp(const std::string& program, const std::string& description, const std::string& footer) {
    CLI::App app(description, program);
    app.footer(footer);
    app.get_formatter()->column_width(30);
    app.get_formatter()->label("OPTIONS", "options");
    return app;
}

std::optional<int> Parse(CLI::App& app, int argc, char** argv) {
    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp&) {
        std::cout << app.help();
        return 0;
    } catch (const CLI::CallForAllHelp&) {
        std::cout << app.help("", CLI::AppFormatMode::All);
        return 0;
    } catch (const CLI::ParseError& e) {
        return BadUsage(app, e.what());
    }
    return std::nullopt;
}

int BadUsage(const CLI::App& app, const std::string& message) {
    std::cout.flush();
    std::cerr << app.get_name() << ": " << message << "\nRun '" << app.get_name() << " --help' for the options.\n";
    return kBadUsage;
}

CLI::Validator WholeNumber(long long min, long long max) {
    std::string want = min == 0 && max == LLONG_MAX ? "a whole number"
                       : max == LLONG_MAX           ? "a whole number of " + std::to_string(min) + " or more"
                                                    : "a whole number from " + std::to_string(min) + " to " +
                                                          std::to_string(max);
    return CLI::Validator(
        [min, max, want](std::string& text) -> std::string {
            errno = 0;
            char* end = nullptr;
            const long long v = text.empty() || text[0] < '0' || text[0] > '9' ? -1 : std::strtoll(text.c_str(), &end, 10);
            if (v < 0 || !end || *end != '\0' || errno == ERANGE || v < min || v > max)
                return "needs " + want + ", found '" + text + "'";
            return {};
        },
        "", "WholeNumber");
}

CLI::Validator Number(double min, double max) {
    const std::string want = "a number from " + NumberText(min) + " to " + NumberText(max);
    return CLI::Validator(
        [min, max, want](std::string& text) -> std::string {
            char* end = nullptr;
            const double v = std::strtod(text.c_str(), &end);
            if (text.empty() || *end != '\0' || !std::isfinite(v) || v < min || v > max)
                return "needs " + want + ", found '" + text + "'";
            return {};
        },
        "", "Number");
}

CLI::Validator OneOf(std::vector<std::string> choices) {
    const std::string want = Join(choices, "or");
    return CLI::Validator(
        [choices, want](std::string& text) -> std::string {
            for (const auto& c : choices)
                if (text == c) return {};
            return "takes " + want + ", found '" + text + "'";
        },
        "", "OneOf");
}

}  // namespace cli
