// The programs' outermost frame: whatever escapes a program's body becomes one named line and a documented exit
// code, never std::terminate.
#include <gtest/gtest.h>

#include <iostream>
#include <sstream>
#include <stdexcept>

#include "platform/app/ProgramMain.h"
#include "platform/content/ContentError.h"

namespace {

TEST(ProgramMainTest, WhatEscapesTheBodyIsNamedInOneLineWithItsExitCode) {
    struct Case {
        std::function<int()> body;
        int code;
        std::string line;
    };
    const Case cases[] = {
        {[] { return 7; }, 7, ""},
        {[]() -> int { throw platform::ContentError("resources.json", "/coins", "too many"); }, 3,
         "torvane-test: content error: resources.json: /coins: too many\n"},
        {[]() -> int { throw std::out_of_range("index 8 is outside the levels"); }, 4,
         "torvane-test: unexpected error (std::out_of_range): index 8 is outside the levels\n"},
        {[]() -> int { throw 42; }, 4, "torvane-test: unexpected error: an exception of type int\n"},
    };
    for (const Case& c : cases) {
        // The stream itself is captured, not file descriptor 2: under node (the web build's tests) standard
        // error is no descriptor that can be redirected.
        std::ostringstream captured;
        std::streambuf* const cerr = std::cerr.rdbuf(captured.rdbuf());
        const int code = platform::RunProgram("torvane-test", c.body);
        std::cerr.rdbuf(cerr);
        EXPECT_EQ(captured.str(), c.line);
        EXPECT_EQ(code, c.code);
    }
}

#if GTEST_HAS_DEATH_TEST
void Throws() { throw std::runtime_error("thrown where nothing can catch it"); }
void ThrowsThroughNoexcept() noexcept { Throws(); }

TEST(ProgramMainDeathTest, AnExceptionThatCanOnlyTerminateStillEndsWithTheLineAndExitFour) {
    EXPECT_EXIT(platform::RunProgram("torvane-test",
                                     [] {
                                         ThrowsThroughNoexcept();
                                         return 0;
                                     }),
                testing::ExitedWithCode(platform::kExitUnexpectedError),
                "torvane-test: unexpected error \\(std::runtime_error\\): thrown where nothing can catch it");
}
#endif

}  // namespace
