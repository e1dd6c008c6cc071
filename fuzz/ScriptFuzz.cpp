// libFuzzer target for the script parser with the sessions' command table: any text parses into steps or a
// ScriptError naming its line; anything else (another exception, undefined behaviour) is a crash.
#include <cstddef>
#include <cstdint>
#include <string>

#include "Script.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    static const session::CommandTable commands = session::SessionCommands();
    try {
        for (const session::ScriptStep& step : commands.Parse(text)) {
            if (step.line < 1 || !step.run) __builtin_trap();
        }
    } catch (const session::ScriptError& e) {
        if (e.line < 1 || e.message.empty()) __builtin_trap();
    }
    return 0;
}
