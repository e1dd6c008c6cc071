/*
 * Wraps CLI11 so that programs share one help layout, one error form and one set of value checks.
 * MakeApp builds a parser whose HelpFormatter writes the help; the caller then declares its
 * options and hands the parser to Parse, which turns CLI11's exceptions into an exit code or
 * nullopt. The validator factories return closures that CLI11 runs during that parse, and the text
 * they return on a bad value comes out through BadUsage, as do the problems a program finds by
 * itself afterwards.
 */
#include "Cli.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <iostream>
#include <sstream>

namespace cli {
namespace {

// Puts `last` before the final word: {"a", "b", "c"} with "or" gives "a, b or c". A single word
// comes back alone, since the test for the first word comes first.
std::string Join(const std::vector<std::string>& words, const char* last) {
    std::string text;
    for (size_t i = 0; i < words.size(); ++i)
        text += (i == 0 ? "" : i + 1 == words.size() ? std::string(" ") + last + " " : std::string(", ")) + words[i];
    return text;
}

// %g drops trailing zeros, so a limit of 1.0 reads "1" in a message and 0.5 reads "0.5".
std::string NumberText(double v) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%g", v);
    return buffer;
}

}  // namespace

// The help in the programs' own layout: our usage lines instead of the generated one, and each option with
// its value name only (which options go together is said in the descriptions and checked at parse time).
class HelpFormatter : public CLI::Formatter {
public:
    explicit HelpFormatter(std::string usage) : usage_(std::move(usage)) { column_width(30); }

    std::string make_help(const CLI::App* app, std::string, CLI::AppFormatMode mode) const override {
        std::string out = "usage: " + usage_ + "\n";
        if (!app->get_description().empty()) out += "\n" + app->get_description() + "\n";
        out += make_groups(app, mode);
        if (!app->get_footer().empty()) out += "\n" + app->get_footer() + "\n";
        return out;
    }

    // Descriptions wrap at the words to fit 110 columns beside the option names.
    std::string make_option_desc(const CLI::Option* opt) const override {
        // With the column width of 30 set in the constructor this is 80 characters. Reading word
        // by word also folds line breaks in the source text into single spaces, and a word longer
        // than the width stays whole on its line.
        const size_t width = 110 - get_column_width();
        std::string out, line;
        std::istringstream words(opt->get_description());
        for (std::string word; words >> word;) {
            if (!line.empty() && line.size() + 1 + word.size() > width) {
                out += line + "\n";
                line.clear();
            }
            line += (line.empty() ? "" : " ") + word;
        }
        return out + line;
    }

    std::string make_option_opts(const CLI::Option* opt) const override {
        // An explicit option text wins over the type name. Flags take no value, so their type size
        // is 0 and nothing follows their name.
        if (!opt->get_option_text().empty()) return " " + opt->get_option_text();
        if (opt->get_type_size() == 0 || opt->get_type_name().empty()) return {};
        return " " + opt->get_type_name();
    }

private:
    std::string usage_;
};

std::unique_ptr<CLI::App> MakeApp(const std::string& program, const std::string& usage, const std::string& description,
                                  const std::string& footer) {
    auto app = std::make_unique<CLI::App>(description, program);
    app->footer(footer);
    app->formatter(std::make_shared<HelpFormatter>(usage));
    app->set_help_flag("-h,--help", "this text");
    return app;
}

std::optional<int> Parse(CLI::App& app, int argc, char** argv) {
    try {
        // CLI11 reports a help request as an exception that also derives from ParseError, so both
        // help handlers must stand before the general one, or --help would end as bad usage.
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

int BadUsage(const CLI::App& app, const std::string& message) { return BadUsage(app.get_name(), message); }

int BadUsage(const std::string& program, const std::string& message) {
    // Flushed first so that output already printed appears before the error when both streams go
    // to one place.
    std::cout.flush();
    std::cerr << program << ": " << message << "\nRun '" << program << " --help' for the options.\n";
    return kBadUsage;
}

CLI::Validator WholeNumber(long long min, long long max) {
    // WholeNumber(1) asks for "a whole number of 1 or more", WholeNumber(0, 9) for "a whole number
    // from 0 to 9".
    std::string want = min == 0 && max == LLONG_MAX ? "a whole number"
                       : max == LLONG_MAX           ? "a whole number of " + std::to_string(min) + " or more"
                                          : "a whole number from " + std::to_string(min) + " to " + std::to_string(max);
    return CLI::Validator(
        [min, max, want](std::string& text) -> std::string {
            // strtoll sets errno on overflow but does not clear it on success, so an old ERANGE
            // would refuse a good number.
            errno = 0;
            char* end = nullptr;
            // Text that does not start with a digit becomes -1, which the next test refuses; this
            // shuts out signs and leading spaces. "12x" passes here but stops at the 'x' and is
            // refused there.
            const long long v =
                text.empty() || text[0] < '0' || text[0] > '9' ? -1 : std::strtoll(text.c_str(), &end, 10);
            if (v < 0 || !end || *end != '\0' || errno == ERANGE || v < min || v > max)
                return "needs " + want + ", found '" + text + "'";
            return {};
        },
        "", "WholeNumber");
}

CLI::Validator Number(double min, double max) {
    // The range is named only when both ends are finite; a single finite limit is still enforced
    // below.
    const std::string want = std::isfinite(min) && std::isfinite(max)
                                 ? "a number from " + NumberText(min) + " to " + NumberText(max)
                                 : std::string("a number");
    return CLI::Validator(
        [min, max, want](std::string& text) -> std::string {
            char* end = nullptr;
            const double v = std::strtod(text.c_str(), &end);
            // An empty text needs its own test: strtod stops at once on the terminator and returns
            // 0, which would look like a valid number.
            if (text.empty() || *end != '\0' || !std::isfinite(v) || v < min || v > max)
                return "needs " + want + ", found '" + text + "'";
            return {};
        },
        "", "Number");
}

CLI::Validator PositiveNumber() {
    return CLI::Validator(
        [](std::string& text) -> std::string {
            char* end = nullptr;
            const double v = std::strtod(text.c_str(), &end);
            if (text.empty() || *end != '\0' || !std::isfinite(v) || v <= 0)
                return "needs a number above 0, found '" + text + "'";
            return {};
        },
        "", "PositiveNumber");
}

CLI::Validator OneOf(std::vector<std::string> choices) {
    const std::string want = Join(choices, "or");
    // The lambda holds its own copies, because the validator lives on in the option after this
    // function has returned. The match is exact, including case.
    return CLI::Validator(
        [choices, want](std::string& text) -> std::string {
            for (const auto& c : choices)
                if (text == c) return {};
            return "takes " + want + ", found '" + text + "'";
        },
        "", "OneOf");
}

}  // namespace cli
