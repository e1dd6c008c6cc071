// The frame loop per host: a plain loop on the desktop, the page's animation frames in a browser.
#include "FrameLoop.h"

#include <iostream>
#include <memory>
#include <utility>

#ifdef __EMSCRIPTEN__
#include <emscripten/emscripten.h>

#include "platform/app/ProgramMain.h"
#endif

namespace torvane_window {

#ifdef __EMSCRIPTEN__

namespace {

void OnePass(void* arg) {
    auto* pass = static_cast<std::function<bool()>*>(arg);
    bool more = false;
    try {
        more = (*pass)();
    } catch (...) {
        platform::ReportEscapedException();  // main, and RunProgram's frame around it, returned long ago
    }
    if (more) return;
    std::cout.flush();
    emscripten_cancel_main_loop();
    delete pass;
}

}  // namespace

bool RunFrameLoop(std::function<bool()> pass) {
    // Frame rate 0: the browser's animation frames. No simulated infinite loop: that would unwind main's stack
    // through a JavaScript exception; main returns instead, and the pass keeps what it needs alive.
    emscripten_set_main_loop_arg(OnePass, new std::function<bool()>(std::move(pass)), 0, 0);
    return false;
}

bool PresentsShowAtOnce() { return false; }

#else

bool RunFrameLoop(std::function<bool()> pass) {
    while (pass()) {
    }
    return true;
}

bool PresentsShowAtOnce() { return true; }

#endif

}  // namespace torvane_window
