// The vibration motor per host: the browser's Vibration API, nothing elsewhere.
#include "platform/input/Vibration.h"

#include <algorithm>

#ifdef __EMSCRIPTEN__
#include <emscripten/emscripten.h>

// The Vibration API where the host has one: a phone's browser buzzes; desktop Safari, iOS and node (the
// simulator) have none, and a missed buzz is harmless. The body is JavaScript, which clang-format would split
// into C++ tokens (`!= =`), so it stays as written.
// clang-format off
EM_JS(void, torvane_vibrate, (int milliseconds), {
    if (typeof navigator !== 'undefined' && typeof navigator.vibrate === 'function') navigator.vibrate(milliseconds);
});
// clang-format on
#endif

namespace platform {

void Vibration::Pulse(int milliseconds) {
    milliseconds = std::clamp(milliseconds, 1, 1000);
    ++pulses_;
    lastMilliseconds_ = milliseconds;
#ifdef __EMSCRIPTEN__
    torvane_vibrate(milliseconds);
#endif
}

}  // namespace platform
