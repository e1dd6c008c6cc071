// libFuzzer target for the replay parser, a replay being untrusted input (a file, a shared link): any text is a
// replay or a refusal with a message, and a replay read from it writes the same replay again, so nothing it
// holds lies outside the bounds it was read with; anything else (another exception, undefined behaviour) is a
// crash. The base is a small one of its own, with the fingerprint the seeds carry (fuzz/replay-seeds).
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <variant>

#include "Replay.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const session::ReplayBase base{0x0123456789abcdefull,
                                          {{"A_Key", "int", 0},
                                           {"B_Key", "bool", 1},
                                           {"C_Key", "UnlockType", 0},
                                           {"D_Key", "int", 100},
                                           {"E_Key", "int", -1},
                                           {"F_Key", "bool", 0}}};
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto read = session::DecodeReplay(text, base);
    if (const auto* refused = std::get_if<session::ReplayRefusal>(&read)) {
        if (refused->message.empty()) __builtin_trap();
        return 0;
    }
    const session::Replay& replay = std::get<session::Replay>(read);
    const auto again = session::DecodeReplay(session::EncodeReplay(replay), base);
    if (!std::holds_alternative<session::Replay>(again) || !(std::get<session::Replay>(again) == replay))
        __builtin_trap();
    return 0;
}
