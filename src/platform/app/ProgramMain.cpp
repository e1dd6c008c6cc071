// What escapes a program ends as one line on standard error, after its output is flushed, with a documented
// exit code; the terminate handler does the same for exceptions that nothing can catch.
#include "platform/app/ProgramMain.h"

#include <cxxabi.h>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <iostream>
#include <memory>
#include <string>

#include "platform/content/ContentError.h"

namespace platform {
namespace {

std::string_view programName = "torvane";

// The dynamic type of the exception being handled, readable ("std::out_of_range").
std::string CurrentExceptionType() {
    const std::type_info* type = abi::__cxa_current_exception_type();
    if (!type) return "unknown";
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> name(abi::__cxa_demangle(type->name(), nullptr, nullptr, &status),
                                                std::free);
    return status == 0 && name ? name.get() : type->name();
}

// Maps the exception being handled to its line and exit code. Called inside a catch block or with a
// current exception.
int Report() {
    std::cout.flush();
    std::fflush(stdout);
    std::string line;
    int code = kExitUnexpectedError;
    try {
        throw;
    } catch (const ContentError& e) {
        line = "content error: " + std::string(e.what());
        code = kExitContentError;
    } catch (const std::bad_alloc&) {
        line = "unexpected error: out of memory";
    } catch (const std::exception& e) {
        line = "unexpected error (" + CurrentExceptionType() + "): " + e.what();
    } catch (...) {
        line = "unexpected error: an exception of type " + CurrentExceptionType();
    }
    std::cerr << programName << ": " << line << std::endl;
    return code;
}

[[noreturn]] void OnTerminate() {
    int code = kExitUnexpectedError;
    if (std::current_exception()) {
        code = Report();
    } else {
        std::cout.flush();
        std::fflush(stdout);
        std::cerr << programName << ": unexpected error: the program was terminated" << std::endl;
    }
    std::_Exit(code);
}

}  // namespace

int RunProgram(std::string_view program, const std::function<int()>& body) {
    programName = program;
    std::set_terminate(OnTerminate);
    try {
        return body();
    } catch (...) {
        return Report();
    }
}

int ReportEscapedException() { return Report(); }

std::string_view ProgramName() { return programName; }

}  // namespace platform
