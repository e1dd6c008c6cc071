// The outermost frame of every program: what escapes a program's body ends the run with a flushed output, one
// line on standard error naming what failed, and a documented exit code, never with std::terminate.
#pragma once

#include <functional>
#include <string_view>

namespace platform {

inline constexpr int kExitContentError = 3;     // a ContentError escaped: broken content, named by file and path
inline constexpr int kExitUnexpectedError = 4;  // anything else escaped (or std::terminate was reached)

// Runs `body` and returns its exit code. A ContentError that escapes it prints "PROGRAM: content error: ..."
// and gives 3; any other exception prints "PROGRAM: unexpected error (TYPE): WHAT" and gives 4. Standard
// output is flushed before the line, so a redirected output keeps everything printed up to the failure.
// Also installs a terminate handler that does the same and exits with 4, for exceptions that leave a noexcept
// function or a destructor. `program` must outlive the call (a string literal).
int RunProgram(std::string_view program, const std::function<int()>& body);

// The name RunProgram was given ("torvane-sim"), which begins every line a program prints about its own failure.
std::string_view ProgramName();

// Reports the exception being handled exactly as RunProgram does and returns its exit code, for a catch block
// that runs outside RunProgram's frame (a browser's per-frame callback, which runs after main has returned).
// Call only inside a catch block.
int ReportEscapedException();

}  // namespace platform
