// The programs' one way to read a command line: options declared with CLI11, --help generated from the
// declarations, and one form for bad usage in every program: "PROGRAM: MESSAGE" and a pointer to --help on
// standard error, exit code 2.
#pragma once

#include <CLI/CLI.hpp>
#include <climits>
#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace cli {

constexpr int kBadUsage = 2;

// A parser named after the program, with -h/--help. Its help reads: `usage` (one or more lines after
// "usage: "), `description`, the options with their value names, and `footer` (notes, exit codes).
std::unique_ptr<CLI::App> MakeApp(const std::string& program, const std::string& usage, const std::string& description,
                                  const std::string& footer);

// Parses the command line into the app's declarations. Returns nullopt to go on, or the exit code to end with:
// 0 after --help (printed on standard output), kBadUsage after a bad flag (the error form on standard error).
std::optional<int> Parse(CLI::App& app, int argc, char** argv);

// The error form for a problem found after parsing (options that do not go together, a bad combination).
int BadUsage(const CLI::App& app, const std::string& message);
int BadUsage(const std::string& program, const std::string& message);

// Validators that say what they want in the programs' own words.
CLI::Validator WholeNumber(long long min = 0, long long max = LLONG_MAX);  // digits only, no sign
CLI::Validator Number(double min = -HUGE_VAL, double max = HUGE_VAL);      // a finite decimal number
CLI::Validator PositiveNumber();                                           // a finite number above 0
CLI::Validator OneOf(std::vector<std::string> choices);

}  // namespace cli
