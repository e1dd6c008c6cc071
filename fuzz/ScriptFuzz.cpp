// libFuzzer target for the simulator's script parser: any text parses into commands or a ScriptError naming
// its line; anything else (another exception, undefined behaviour) is a crash.
#include <cstddef>
#include <cstdint>
#include <string>

#include "Script.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    try {
        for (const sim::Command& c : sim::ParseScript(text)) {
            if (c.line < 1) __builtin_trap();
        }
    } catch (const sim::ScriptError& e) {
        if (e.line < 1 || e.message.empty()) __builtin_trap();
    }
    return 0;
}
